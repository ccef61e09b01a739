#pragma once
// A text screen as an SVG picture: 80 x 25 cells in the PC's sixteen colours,
// the characters shown through code page 437, so a README can show the real
// screen without any image library.
#include <string>

#include "platform/screen/text_screen.h"

namespace screenshot {

std::string ToSvg(const screen::TextScreen& screen, const std::string& title);

}  // namespace screenshot
