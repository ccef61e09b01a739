#pragma once
// Turns a drawing (UTF-8 text, 25 lines of up to 80 characters) and a colour
// layout (a legend, then one letter per cell) into a ScreenImage file, and
// renders such a file back to text for checking by eye.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mkscreen {

constexpr int kCols = 80;
constexpr int kRows = 25;
constexpr int kCells = kCols * kRows;
constexpr size_t kHeaderSize = 7;
constexpr size_t kImageSize = kHeaderSize + 2 * kCells;  // 4007

// One fault in an input file; line and column are 1-based (column in characters).
struct Problem {
  int line = 0;
  int column = 0;
  std::string message;
};

using CharGrid = std::array<uint8_t, kCells>;  // CP437 codes, row by row
using AttrGrid = std::array<uint8_t, kCells>;  // PC text attributes

// The drawing: missing lines and the ends of short lines are blanks.
// Returns false (with every fault listed) on a character CP437 cannot show,
// bad UTF-8, a tab, a line longer than 80 characters or more than 25 lines.
bool parseDrawing(std::string_view utf8, CharGrid& chars, std::vector<Problem>& problems);

// The colour layout: legend lines "<letter> <fg> <bg> [description]" (colours
// 0 to 15; blank lines and "#" lines are skipped), a line "---", then up to 25
// lines of up to 80 letters. Cells the grid leaves out take the legend's first
// entry.
bool parseLayout(std::string_view text, AttrGrid& attrs, std::vector<Problem>& problems);

// The ScreenImage bytes: 0xFD, segment B800h, offset 0, n = 4000, the cells.
std::vector<uint8_t> encodeImage(const CharGrid& chars, const AttrGrid& attrs);

// Reads a full-screen image back; false with the fault named otherwise.
bool decodeImage(std::string_view bytes, CharGrid& chars, AttrGrid& attrs, std::string& fault);

// The drawing as UTF-8 text, 25 lines (trailing blanks kept).
std::string renderText(const CharGrid& chars);
// The same with 16-colour SGR sequences, for a look in a terminal.
std::string renderAnsi(const CharGrid& chars, const AttrGrid& attrs);

}  // namespace mkscreen
