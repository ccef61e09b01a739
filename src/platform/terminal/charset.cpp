#include "platform/terminal/charset.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/terminal/cp437.h"

namespace term {
namespace {

// ASCII look-alikes for the whole page: the PC's glyphs of the control range,
// ASCII itself, then the upper half (letters without accents, lines as + - |
// and =, shades as #).
constexpr char kControls[] =
    " oo******oooodd*"
    "><|!PS-|^v><L-^v";
constexpr char kUpperHalf[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"  // 0x80
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_||-"  // 0xB0
    "aBGpSsutFTOd8fen"
    "=+><()/=o..Vn2# ";  // 0xE0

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
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xDB: return 'a';  // shades, full block
    case 0xB3:
    case 0xBA: return 'x';  // verticals
    case 0xC4:
    case 0xCD: return 'q';  // horizontals
    case 0xDA:
    case 0xC9:
    case 0xD5:
    case 0xD6: return 'l';  // top left
    case 0xBF:
    case 0xBB:
    case 0xB7:
    case 0xB8: return 'k';  // top right
    case 0xC0:
    case 0xC8:
    case 0xD3:
    case 0xD4: return 'm';  // bottom left
    case 0xD9:
    case 0xBC:
    case 0xBD:
    case 0xBE: return 'j';  // bottom right
    case 0xC3:
    case 0xCC:
    case 0xC6:
    case 0xC7: return 't';  // tee right
    case 0xB4:
    case 0xB9:
    case 0xB5:
    case 0xB6: return 'u';  // tee left
    case 0xC2:
    case 0xCB:
    case 0xD1:
    case 0xD2: return 'w';  // tee down
    case 0xC1:
    case 0xCA:
    case 0xCF:
    case 0xD0: return 'v';  // tee up
    case 0xC5:
    case 0xCE:
    case 0xD7:
    case 0xD8: return 'n';  // cross
    case 0x04: return '`';  // diamond
    case 0x07:
    case 0xF9:
    case 0xFA: return '~';  // bullets
    case 0xF8: return 'f';  // degree
    case 0xF1: return 'g';  // plus-minus
    case 0xF3: return 'y';  // less or equal
    case 0xF2: return 'z';  // greater or equal
    case 0xE3: return '{';  // pi
    case 0x9C: return '}';  // pound
    default: return 0;
  }
}

// What the Linux console shows for a byte whose glyph its fonts lack: a like
// glyph they hold, or 0 for the ASCII look-alike. Bytes not listed show as
// the page's own.
constexpr std::string_view kNoConsoleGlyph =
    "\x01\x02\x03\x05\x06\x09\x0A\x0B\x0C\x0D\x0E\x0F\x12\x17\x1D\x7F\x9E\xA9\xDC\xDD\xDE\xDF"
    "\xE0\xE2\xE4\xE5\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF0\xF4\xF5\xFB\xFC";

char32_t consoleLikeGlyph(uint8_t c) {
  switch (c) {
    case 0x10: return 0x25B6;  // pointers as triangles
    case 0x11: return 0x25C0;
    case 0x08: return 0x2588;  // inverse bullet as a full block
    case 0x16: return 0x25A0;  // thick bar as a square
    case 0x1C: return 0x2514;  // right angle as a corner
    case 0xB2: return 0x2592;  // dark shade as the medium one
    case 0xF9: return 0x00B7;  // bullet operator as a middle dot
    default: return 0;
  }
}

std::string consoleGlyph(uint8_t c) {
  std::string out;
  if (char32_t like = consoleLikeGlyph(c)) {
    appendUtf8(out, like);
  } else if (kNoConsoleGlyph.find(static_cast<char>(c)) != std::string_view::npos) {
    out = asciiLookAlike(c);
  } else {
    out = cp437ToUtf8(c);
  }
  return out;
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
    if (f == "linux") return Charset::kLinuxConsole;
    if (f == "line") return Charset::kLineDrawing;
    if (f == "ascii") return Charset::kAscii;
  }
  const char* t = std::getenv("TERM");
  if (t != nullptr && std::string(t) == "dumb") return Charset::kAscii;
  const char* locale = firstSet({"LC_ALL", "LC_CTYPE", "LANG"});
  if (locale != nullptr && !namesUtf8(locale)) return Charset::kLineDrawing;
  return t != nullptr && std::string(t) == "linux" ? Charset::kLinuxConsole : Charset::kUtf8;
}

std::string_view utf8Glyph(uint8_t cp437, Charset c) {
  if (c != Charset::kLinuxConsole) return cp437ToUtf8(cp437);
  static const std::array<std::string, 256> console = [] {
    std::array<std::string, 256> t;
    for (int b = 0; b < 256; ++b) t[static_cast<size_t>(b)] = consoleGlyph(static_cast<uint8_t>(b));
    return t;
  }();
  return console[cp437];
}

NarrowGlyph narrowGlyph(uint8_t cp437, bool useLineDrawing) {
  if (useLineDrawing)
    if (char dec = lineDrawing(cp437)) return {dec, true};
  return {asciiLookAlike(cp437), false};
}

}  // namespace term
