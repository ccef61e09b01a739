#pragma once
// The PC's code page 437 on a Unicode terminal: one 256-entry table for output
// (the control range shows the PC's glyphs, 0 shows as a blank) and its reverse
// for typed and pasted text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace term {

// The code point a CP437 byte is shown as.
char32_t cp437ToUnicode(uint8_t c);
// The same as UTF-8 bytes (1 to 3 of them).
std::string_view cp437ToUtf8(uint8_t c);

// The CP437 byte for a code point: ASCII as itself (controls included), the rest
// through the table; nothing when the page has no such character.
std::optional<uint8_t> unicodeToCp437(char32_t cp);
// Whole UTF-8 text to CP437; characters the page lacks (and broken bytes) become
// `unknown`.
std::string utf8ToCp437(std::string_view utf8, char unknown = '?');

// Decodes one UTF-8 character at the start of `text`: returns its length, 0 when
// the text ends inside it, -1 when the bytes are not valid UTF-8.
int decodeUtf8(std::string_view text, char32_t& cp);
void appendUtf8(std::string& out, char32_t cp);

}  // namespace term
