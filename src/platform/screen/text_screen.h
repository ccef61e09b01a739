#pragma once
// The 80 x 25 colour text screen: the memory that screen images are copied into
// and that forms are drawn into. Characters are CP437 codes; attributes are the
// PC's (bits 0-3 foreground, 4-6 background, bit 7 bright background here).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

constexpr int kCols = 80;
constexpr int kRows = 25;
constexpr int kZoneWidth = 14;  // print zones, as BASIC's PRINT with a comma

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

constexpr uint8_t makeAttr(int fg, int bg) {
  return static_cast<uint8_t>((fg & 0x0F) | ((bg & 0x0F) << 4));
}

class TextScreen {
 public:
  TextScreen();

  // Cell access; out-of-range coordinates are ignored on write, blank on read.
  const Cell& at(int col, int row) const;
  void set(int col, int row, Cell cell);

  // Copies n bytes of (character, attribute) pairs to the start of the screen:
  // the first n / 2 cells are replaced, the rest stays; the cursor does not move.
  void copyBytes(const uint8_t* data, size_t n);

  // BASIC-style text output.
  void setColor(int fg, int bg);  // colours for clear and print
  void clear();                   // fill with blanks, cursor to top left
  void locate(int col, int row);  // 0-based
  void showCursor(bool visible);
  void print(std::string_view text);      // stays on the line; wraps past column 79
  void printLine(std::string_view text);  // then ends the line (scrolls at the bottom)
  void nextZone();                        // move to the next 14-column print zone

  // Drawing helpers for forms.
  void putText(int col, int row, std::string_view text, uint8_t attr);
  void fill(int col, int row, int width, int height, uint8_t ch, uint8_t attr);
  // Takes every cell of another screen (the cursor stays as it is).
  void copyCellsFrom(const TextScreen& other);

  // The rows the user must see now (an open menu, a dialog, the focused
  // control), for a terminal that shows fewer rows than the screen has; -1
  // for none. Set by the forms engine as it draws.
  void setWantedRows(int top, int bottom) {
    wantedTop_ = top;
    wantedBottom_ = bottom;
  }
  int wantedTop() const { return wantedTop_; }
  int wantedBottom() const { return wantedBottom_; }

  int cursorCol() const { return cursorCol_ < kCols ? cursorCol_ : kCols - 1; }
  int cursorRow() const { return cursorRow_; }
  bool cursorVisible() const { return cursorVisible_; }
  uint8_t currentAttr() const { return attr_; }

  // The characters of a row as CP437 bytes (for tests and diagnostics).
  std::string rowText(int row) const;

  // Bumped on every change, so a renderer can skip unchanged frames cheaply.
  uint64_t version() const { return version_; }

 private:
  void newLine();
  void scrollUp();

  Cell cells_[kRows][kCols];
  int cursorCol_ = 0;
  int cursorRow_ = 0;
  bool cursorVisible_ = false;
  uint8_t attr_ = 0x07;
  uint64_t version_ = 0;
  int wantedTop_ = -1;
  int wantedBottom_ = -1;
};

}  // namespace screen
