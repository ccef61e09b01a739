/*
 * Keeps a grid of character and attribute cells with a cursor that printed text follows. Text
 * output goes through print, which calls newLine when a row is full, and newLine calls scrollUp on
 * the bottom row. The drawing and copying methods write cells directly and leave the cursor alone.
 * The two private helpers leave version_ to their public callers.
 */
#include "platform/screen/text_screen.h"

#include <algorithm>

namespace screen {

namespace {
// at returns a reference, so the blank for outside coordinates must outlive the call.
const Cell kBlank{};
constexpr size_t kScreenBytes = static_cast<size_t>(kCols) * kRows * 2;
}  // namespace

TextScreen::TextScreen() = default;

const Cell& TextScreen::at(int col, int row) const {
  if (col < 0 || col >= kCols || row < 0 || row >= kRows) return kBlank;
  return cells_[row][col];
}

void TextScreen::set(int col, int row, Cell cell) {
  if (col < 0 || col >= kCols || row < 0 || row >= kRows) return;
  cells_[row][col] = cell;
  ++version_;
}

void TextScreen::copyBytes(const uint8_t* data, size_t n) {
  // Clamping keeps an oversized image from writing past the last cell.
  n = std::min(n, kScreenBytes);
  Cell* flat = &cells_[0][0];
  for (size_t i = 0; i + 1 < n; i += 2) flat[i / 2] = Cell{data[i], data[i + 1]};
  if (n % 2 == 1) flat[n / 2].ch = data[n - 1];  // a lone character byte keeps the cell's colour
  ++version_;
}

// Cells already on the screen keep their colours; a later clear, print or scroll uses the new
// ones.
void TextScreen::setColor(int fg, int bg) { attr_ = makeAttr(fg, bg); }

void TextScreen::clear() {
  for (auto& row : cells_)
    for (auto& cell : row) cell = Cell{' ', attr_};
  cursorCol_ = 0;
  cursorRow_ = 0;
  ++version_;
}

void TextScreen::locate(int col, int row) {
  cursorCol_ = std::clamp(col, 0, kCols - 1);
  cursorRow_ = std::clamp(row, 0, kRows - 1);
  ++version_;
}

void TextScreen::showCursor(bool visible) {
  cursorVisible_ = visible;
  ++version_;
}

// Control bytes are stored as characters, so a line feed in text does not move the cursor.
void TextScreen::print(std::string_view text) {
  for (char c : text) {
    if (cursorCol_ >= kCols) newLine();  // wrap before the character that no longer fits
    cells_[cursorRow_][cursorCol_] = Cell{static_cast<uint8_t>(c), attr_};
    ++cursorCol_;
  }
  // A full line leaves the cursor parked past the last column until the next
  // character, as BASIC does, so 80 characters and a line end make one line.
  ++version_;
}

void TextScreen::printLine(std::string_view text) {
  print(text);
  newLine();
  ++version_;
}

void TextScreen::nextZone() {
  // From column 20 this gives 28; from column 70 or beyond it gives 84, which starts a new line.
  int next = (cursorCol_ / kZoneWidth + 1) * kZoneWidth;
  if (next >= kCols) {
    newLine();
  } else {
    cursorCol_ = next;
  }
  ++version_;
}

// Clipped by set at the screen edges, with no wrapping.
void TextScreen::putText(int col, int row, std::string_view text, uint8_t attr) {
  for (char c : text) {
    set(col, row, Cell{static_cast<uint8_t>(c), attr});
    ++col;
  }
}

void TextScreen::fill(int col, int row, int width, int height, uint8_t ch, uint8_t attr) {
  // Column -2 with width 5 fills columns 0 to 2.
  int c0 = std::max(col, 0), c1 = std::min(col + width, kCols);
  int r0 = std::max(row, 0), r1 = std::min(row + height, kRows);
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) cells_[r][c] = Cell{ch, attr};
  ++version_;
}

void TextScreen::copyCellsFrom(const TextScreen& other) {
  std::copy(&other.cells_[0][0], &other.cells_[0][0] + kRows * kCols, &cells_[0][0]);
  ++version_;
}

std::string TextScreen::rowText(int row) const {
  std::string text;
  if (row < 0 || row >= kRows) return text;
  text.reserve(kCols);
  for (const Cell& cell : cells_[row]) text.push_back(static_cast<char>(cell.ch));
  return text;
}

void TextScreen::newLine() {
  cursorCol_ = 0;
  if (cursorRow_ + 1 < kRows) {
    ++cursorRow_;
  } else {
    scrollUp();
  }
}

void TextScreen::scrollUp() {
  // The ranges overlap; a forward copy is right because the destination starts first.
  std::copy(&cells_[1][0], &cells_[0][0] + kRows * kCols, &cells_[0][0]);
  for (auto& cell : cells_[kRows - 1]) cell = Cell{' ', attr_};
}

}  // namespace screen
