#pragma once
// Turns 80 x 25 text frames into terminal output: the first frame (and the one
// after a resize or a child program) is a full repaint, later ones send only the
// cells that changed, with cursor moves and colour changes only where needed.
// A larger terminal shows the screen centred with a black border; an 80 x 24
// one shows 24 of its rows: all but the bottom one, unless the frame wants that
// row seen (its cursor, or the rows it names), then all but the top one.
// Pure: bytes out, no I/O.
#include <cstdint>
#include <string>

#include "platform/screen/text_screen.h"
#include "platform/terminal/charset.h"

namespace term {

struct Frame {
  screen::Cell cells[screen::kRows][screen::kCols];
  int cursorCol = 0;
  int cursorRow = 0;
  bool cursorVisible = false;
  // Rows the user must see (an open menu, a dialog, the focused control);
  // -1 when none.
  int wantedTop = -1;
  int wantedBottom = -1;

  static Frame of(const screen::TextScreen& s);
  bool operator==(const Frame&) const = default;
};

// The attribute every cell of a blank frame has, or -1 when some cell shows
// something (the NUL character shows as a blank too).
int blankAttr(const Frame& frame);

// PC colour numbers (0 black, 1 blue, 4 red ...) as ANSI colour numbers, which
// have red and blue the other way round.
int pcToAnsiColour(int pc);

// Where the text screen is on the terminal: screen cell (c, r) is at terminal
// column col + c and row row + r - firstRow, for the rows firstRow to
// firstRow + rows - 1.
struct Viewport {
  int col = 0;
  int row = 0;
  int firstRow = 0;
  int rows = screen::kRows;
  bool operator==(const Viewport&) const = default;
};

// The fewest rows QORM shows its screen on.
constexpr int kMinRows = screen::kRows - 1;

class Renderer {
 public:
  struct Options {
    bool synchronizedOutput = false;   // wrap frames in CSI ?2026h / l
    bool eightColours = false;         // bright foregrounds as bold, no bright backgrounds
    Charset charset = Charset::kUtf8;  // what the cells are sent as (one character each)
  };

  Renderer();
  explicit Renderer(Options options);

  void setOptions(Options options);
  const Options& options() const { return options_; }

  // The terminal's size; any change repaints everything at the next frame.
  void setTerminalSize(int cols, int rows);
  bool terminalTooSmall() const;
  // How many of the screen's rows the terminal shows.
  int shownRows() const;

  // Where the last frame went; the text cell a terminal cell shows, if any.
  const Viewport& viewport() const { return view_; }
  bool screenCellAt(int termCol, int termRow, int& col, int& row) const;

  // The terminal's contents are unknown (after a child program or a resume).
  void invalidate();

  // The bytes that bring the terminal from the last frame to this one; empty when
  // nothing changed.
  std::string render(const Frame& frame);

  // The last frame rendered (what the terminal shows once the bytes are written).
  const Frame& lastFrame() const { return last_; }

 private:
  void startOver(std::string& out);
  void fullRepaint(const Frame& frame, std::string& out);
  void clearTo(uint8_t attr, std::string& out);
  void diffRow(const Frame& frame, int row, std::string& out);
  void writeCell(int col, int row, screen::Cell cell, std::string& out);
  void moveTo(int col, int row, std::string& out);
  void setAttr(uint8_t attr, std::string& out);
  void placeCursor(const Frame& frame, std::string& out);
  Viewport viewFor(const Frame& frame) const;
  bool fillsTerminal() const;
  bool shown(int row) const { return row >= view_.firstRow && row < view_.firstRow + view_.rows; }
  void tooSmallNotice(std::string& out);
  void writeNarrow(uint8_t ch, std::string& out);

  Options options_;
  Frame last_{};
  bool needFull_ = true;
  bool showingNotice_ = false;
  int termCols_ = screen::kCols;
  int termRows_ = screen::kRows;
  Viewport view_;
  // What the terminal is known to have now; -1 when unknown.
  int curCol_ = -1;
  int curRow_ = -1;
  int attr_ = -1;
  int cursorShown_ = -1;
  bool lineDrawingOn_ = false;  // within a frame only: each frame ends in ASCII
};

}  // namespace term
