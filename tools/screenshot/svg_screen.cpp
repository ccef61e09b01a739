/*
 * Turns a text screen into one SVG string, built up by appending. ToSvg makes two passes over the
 * rows, first the background rectangles and then the text, because SVG paints later elements over
 * earlier ones. Both passes merge neighbouring cells of one colour into runs and place them on the
 * same fixed cell grid.
 */
#include "screenshot/svg_screen.h"

#include <array>
#include <string_view>

#include "platform/terminal/cp437.h"

namespace screenshot {
namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 18;
constexpr int kFontSize = 15;
constexpr int kBaseline = 14;  // from the cell's top

// The VGA text palette.
// clang-format off
constexpr std::array<const char*, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

int foreground(uint8_t attr) { return attr & 0x0F; }
// Keeps all four high bits, so backgrounds can be bright too: 0x1F gives background 1 and
// foreground 15. The mask keeps the kPalette index within 0 to 15.
int background(uint8_t attr) { return (attr >> 4) & 0x0F; }

// Works byte by byte, which is sound for UTF-8 since bytes of multi-byte characters never equal
// these ASCII ones. Quotes pass through unchanged, so the result suits element content, not
// attribute values.
void appendEscaped(std::string& out, std::string_view utf8) {
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}
// clang-format on

bool isBlank(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 0xFF; }

// Runs of one background colour along a row, as one rectangle each.
void appendBackgrounds(std::string& out, const screen::TextScreen& s, int row) {
  for (int col = 0; col < screen::kCols;) {
    const int bg = background(s.at(col, row).attr);
    int end = col + 1;
    while (end < screen::kCols && background(s.at(end, row).attr) == bg) ++end;
    out += "<rect x=\"" + std::to_string(col * kCellWidth) + "\" y=\"" + std::to_string(row * kCellHeight) +
           "\" width=\"" + std::to_string((end - col) * kCellWidth) + "\" height=\"" +
           std::to_string(kCellHeight) + "\" fill=\"" + kPalette[bg] + "\"/>\n";
    col = end;
  }
}

// Runs of one foreground colour, each pinned to its cells' width so every
// character stays in its column whatever font the viewer has.
void appendTexts(std::string& out, const screen::TextScreen& s, int row) {
  for (int col = 0; col < screen::kCols;) {
    if (isBlank(s.at(col, row).ch)) {
      ++col;
      continue;
    }
    const int fg = foreground(s.at(col, row).attr);
    int end = col + 1;
    // A single blank between characters stays in the run if its foreground matches; two blanks, or
    // one in the last column, end it. "AB CD  E" in one colour gives a run of columns 0 to 4, 45
    // units wide, and another at column 7.
    while (end < screen::kCols && foreground(s.at(end, row).attr) == fg &&
           !(isBlank(s.at(end, row).ch) && (end + 1 >= screen::kCols || isBlank(s.at(end + 1, row).ch))))
      ++end;
    out += "<text x=\"" + std::to_string(col * kCellWidth) + "\" y=\"" +
           std::to_string(row * kCellHeight + kBaseline) + "\" textLength=\"" +
           std::to_string((end - col) * kCellWidth) + "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" +
           kPalette[fg] + "\">";
    for (int c = col; c < end; ++c) {
      const uint8_t ch = s.at(c, row).ch;
      // Blanks inside a run still need a glyph, or the stretched text would slide out of its
      // columns.
      appendEscaped(out, isBlank(ch) ? std::string_view("\u00a0") : term::cp437ToUtf8(ch));
    }
    out += "</text>\n";
    col = end;
  }
}

}  // namespace

std::string ToSvg(const screen::TextScreen& screen, const std::string& title) {
  // 80 x 25 cells give 720 x 450 units.
  const int width = screen::kCols * kCellWidth, height = screen::kRows * kCellHeight;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) + "\">\n<title>";
  appendEscaped(out, title);
  out += "</title>\n<g shape-rendering=\"crispEdges\">\n";
  for (int row = 0; row < screen::kRows; ++row) appendBackgrounds(out, screen, row);
  out += "</g>\n<g font-family=\"DejaVu Sans Mono, Consolas, Menlo, monospace\" font-size=\"" +
         std::to_string(kFontSize) + "\" xml:space=\"preserve\">\n";
  for (int row = 0; row < screen::kRows; ++row) appendTexts(out, screen, row);
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace screenshot
