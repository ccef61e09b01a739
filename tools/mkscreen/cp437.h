#pragma once
// Code page 437, the PC's display character set, and its Unicode equivalents:
// the glyphs a PC shows for every byte, control range included.
#include <cstdint>
#include <optional>

namespace mkscreen {

// The Unicode code point shown for a CP437 byte (0 for byte 0).
char32_t cp437ToUnicode(uint8_t code);

// The CP437 byte that shows a code point, if there is one. Byte 0 is never
// produced; U+0000 and the C0 controls other than the PC glyphs have no code.
std::optional<uint8_t> unicodeToCp437(char32_t cp);

}  // namespace mkscreen
