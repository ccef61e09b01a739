#pragma once
// The characters a terminal can show: UTF-8; UTF-8 within what the Linux
// console's fonts hold; or, where the locale's character set is not UTF-8,
// ASCII with the DEC line-drawing set (switched in by ESC ( 0
// and out by ESC ( B, as nearly every terminal since the VT100 has it), or
// plain ASCII where the terminal has no line drawing. Each CP437 byte is one
// cell in every set, so the layout stays cell for cell.
#include <cstdint>
#include <string_view>

namespace term {

enum class Charset { kUtf8,
                     kLinuxConsole,
                     kLineDrawing,
                     kAscii };

// From QORM_CHARSET ("utf8", "linux", "line" or "ascii") when set; else from
// the locale (LC_ALL, LC_CTYPE, LANG, the first that is set): UTF-8 when it
// names UTF-8 or none is set (nothing says the terminal is older), the Linux
// console's glyphs instead for TERM=linux, line drawing otherwise; and ASCII
// for TERM=dumb.
Charset charsetFromEnvironment();

// Sent as UTF-8 (the other sets are ASCII).
inline bool sendsUtf8(Charset c) { return c == Charset::kUtf8 || c == Charset::kLinuxConsole; }

// A CP437 byte as UTF-8 in the set: the page's own glyph, or on the Linux
// console, where Debian's fonts lack it (the Lat15 and Uni sets hold no
// half blocks, card suits, notes or pointers), the nearest they hold: a
// like glyph (► as ▶, ◄ as ◀) or the ASCII look-alike.
std::string_view utf8Glyph(uint8_t cp437, Charset c);

// A CP437 byte on a terminal without UTF-8: ch is an ASCII character, taken
// from the line-drawing set when lineDrawing is true (lines, corners, shades,
// bullet, degree...). With useLineDrawing false, lineDrawing is always false.
struct NarrowGlyph {
  char ch;
  bool lineDrawing;
};
NarrowGlyph narrowGlyph(uint8_t cp437, bool useLineDrawing);

}  // namespace term
