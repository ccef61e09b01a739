#include "platform/terminal/charset.h"

#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace term {
namespace {

// ASCII look-alikes for the whole page: the PC's glyphs of the control range,
// ASCII itself, then the upper half (letters without accents, lines as + - |
// and =, shades as #).
constexpr char kControls[] = " oo******oooodd*" "><|!PS-|^v><L-^v";
constexpr char kUpperHalf[] =
    "CueaaaaceeeiiiAA" "EaAooouuyOUcLYPf" "aiounNao?--%%!<>"   // 0x80
    "###|++++++|+++++" "++++-++++++++=++" "+++++++++++#_||-"   // 0xB0
    "aBGpSsutFTOd8fen" "=+><()/=o..Vn2# ";                     // 0xE0

static_assert(sizeof kControls == 33 && sizeof kUpperHalf == 129);

char asciiLookAlike(uint8_t c) {
  if (c < 0x20) return kControls[c];
  if (c < 0x7F) return static_cast<char>(c);
  if (c == 0x7F) return '^';
  return kUpperHalf[c - 0x80];
}

// The DEC special graphics character for a byte, or 0 when the set has none.
// Double lines are drawn single: the set has only one weight.
char lineDrawing(uint8_t c) {
  switch (c) {
    case 0xB0: case 0xB1: case 0xB2: case 0xDB: return 'a';  // shades, full block
    case 0xB3: case 0xBA: return 'x';                        // verticals
    case 0xC4: case 0xCD: return 'q';                        // horizontals
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return 'l';  // top left
    case 0xBF: case 0xBB: case 0xB7: case 0xB8: return 'k';  // top right
    case 0xC0: case 0xC8: case 0xD3: case 0xD4: return 'm';  // bottom left
    case 0xD9: case 0xBC: case 0xBD: case 0xBE: return 'j';  // bottom right
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return 't';  // tee right
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return 'u';  // tee left
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return 'w';  // tee down
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return 'v';  // tee up
    case 0xC5: case 0xCE: case 0xD7: case 0xD8: return 'n';  // cross
    case 0x04: return '`';                                   // diamond
    case 0x07: case 0xF9: case 0xFA: return '~';             // bullets
    case 0xF8: return 'f';                                   // degree
    case 0xF1: return 'g';                                   // plus-minus
    case 0xF3: return 'y';                                   // less or equal
    case 0xF2: return 'z';                                   // greater or equal
    case 0xE3: return '{';                                   // pi
    case 0x9C: return '}';                                   // pound
    default: return 0;
  }
}

bool namesUtf8(std::string locale) {
  for (char& ch : locale) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return locale.find("utf-8") != std::string::npos || locale.find("utf8") != std::string::npos;
}

const char* firstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0') return v;
  }
  return nullptr;
}

}  // namespace

Charset charsetFromEnvironment() {
  if (const char* forced = std::getenv("QORM_CHARSET")) {
    std::string f = forced;
    if (f == "utf8") return Charset::kUtf8;
    if (f == "line") return Charset::kLineDrawing;
    if (f == "ascii") return Charset::kAscii;
  }
  const char* t = std::getenv("TERM");
  if (t != nullptr && std::string(t) == "dumb") return Charset::kAscii;
  const char* locale = firstSet({"LC_ALL", "LC_CTYPE", "LANG"});
  if (locale == nullptr || namesUtf8(locale)) return Charset::kUtf8;
  return Charset::kLineDrawing;
}

NarrowGlyph narrowGlyph(uint8_t cp437, bool useLineDrawing) {
  if (useLineDrawing)
    if (char dec = lineDrawing(cp437)) return {dec, true};
  return {asciiLookAlike(cp437), false};
}

}  // namespace term
