#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/terminal/cp437.h"

namespace term {
namespace {

using screen::Cell;
using screen::kCols;
using screen::kRows;
using screen::makeAttr;

// A small terminal that understands what the renderer sends (cursor moves, SGR
// colours, clear, UTF-8 text, no autowrap), so tests can check what ends up on
// the screen rather than the exact bytes.
class MiniTerminal {
 public:
  MiniTerminal(int cols = kCols, int rows = kRows)
      : cols_(cols), rows_(rows), cells_(static_cast<size_t>(cols * rows)), fromLineDrawing_(static_cast<size_t>(cols * rows)) {}

  void feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b' && i + 2 < bytes.size() && bytes[i + 1] == '(') {
        ASSERT_TRUE(bytes[i + 2] == '0' || bytes[i + 2] == 'B') << "only the line-drawing set or ASCII";
        lineDrawing_ = bytes[i + 2] == '0';
        i += 3;
        continue;
      }
      if (bytes[i] == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
        size_t j = i + 2;
        while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) ++j;
        ASSERT_LT(j, bytes.size());
        csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
        continue;
      }
      char32_t cp = 0;
      int n = decodeUtf8(std::string_view(bytes).substr(i), cp);
      ASSERT_GT(n, 0) << "broken UTF-8 at " << i;
      auto c = unicodeToCp437(cp);
      ASSERT_TRUE(c) << "code point outside the page";
      if (col_ < cols_ && row_ < rows_) {
        cells_[static_cast<size_t>(row_ * cols_ + col_)] = {*c, attr()};
        fromLineDrawing_[static_cast<size_t>(row_ * cols_ + col_)] = lineDrawing_;
        ++writes_;
      }
      if (col_ < cols_ - 1) ++col_;
      i += static_cast<size_t>(n);
    }
  }

  Cell at(int col, int row) const { return cells_[static_cast<size_t>(row * cols_ + col)]; }
  bool cursorShown() const { return cursorShown_; }
  int col() const { return col_; }
  int row() const { return row_; }
  int writes() const { return writes_; }
  bool lineDrawing() const { return lineDrawing_; }
  std::string rowText(int row) const {
    std::string text;
    for (int c = 0; c < cols_; ++c) text += static_cast<char>(at(c, row).ch);
    return text;
  }

  // On a terminal without UTF-8: each cell holds the frame's character as the
  // charset shows it, from the line-drawing set exactly where it should be.
  void expectShowsNarrow(const Frame& f, bool useLineDrawing) const {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        NarrowGlyph want = narrowGlyph(f.cells[r][c].ch, useLineDrawing);
        ASSERT_EQ(at(c, r), (Cell{static_cast<uint8_t>(want.ch), f.cells[r][c].attr})) << "cell " << c << "," << r;
        ASSERT_EQ(fromLineDrawing_[static_cast<size_t>(r * cols_ + c)], want.lineDrawing) << "cell " << c << "," << r;
      }
  }

  // Compares with a frame, reading the blank 0 as the blank it is shown as:
  // the rows the view shows, where it puts them.
  void expectShows(const Frame& f, const Viewport& v = {}) const {
    for (int r = v.firstRow; r < v.firstRow + v.rows; ++r)
      for (int c = 0; c < kCols; ++c) {
        Cell want = f.cells[r][c];
        if (want.ch == 0) want.ch = ' ';
        ASSERT_EQ(at(v.col + c, v.row + r - v.firstRow), want) << "cell " << c << "," << r;
      }
    ASSERT_EQ(cursorShown_, f.cursorVisible);
    if (f.cursorVisible) {
      ASSERT_EQ(col_, v.col + f.cursorCol);
      ASSERT_EQ(row_, v.row + f.cursorRow - v.firstRow);
    }
  }

 private:
  std::vector<int> numbers(const std::string& params) {
    std::vector<int> out(1, 0);
    for (char ch : params) {
      if (ch == ';') out.push_back(0);
      else if (ch >= '0' && ch <= '9') out.back() = out.back() * 10 + (ch - '0');
    }
    return out;
  }

  void csi(const std::string& params, char final) {
    if (!params.empty() && params[0] == '?') {
      if (params == "?25" && final == 'h') cursorShown_ = true;
      if (params == "?25" && final == 'l') cursorShown_ = false;
      return;  // ?2026 and the like do not change the cells
    }
    std::vector<int> n = numbers(params);
    if (final == 'H') {
      row_ = (n[0] ? n[0] : 1) - 1;
      col_ = (n.size() > 1 && n[1] ? n[1] : 1) - 1;
    } else if (final == 'J' && n[0] == 2) {
      for (Cell& c : cells_) c = {' ', attr()};  // in the colours set (0xFF: the terminal's own)
    } else if (final == 'X') {
      for (int c = col_; c < std::min(cols_, col_ + std::max(n[0], 1)); ++c)
        cells_[static_cast<size_t>(row_ * cols_ + c)] = {' ', attr()};
    } else if (final == 'm') {
      for (int code : n) sgr(code);
    } else {
      FAIL() << "unexpected CSI " << params << final;
    }
  }

  void sgr(int code) {
    if (code == 0) fg_ = bg_ = -1, bold_ = false;
    else if (code == 1) bold_ = true;
    else if (code == 22) bold_ = false;
    else if (code >= 30 && code <= 37) fg_ = code - 30;
    else if (code >= 90 && code <= 97) fg_ = code - 90 + 8;
    else if (code >= 40 && code <= 47) bg_ = code - 40;
    else if (code >= 100 && code <= 107) bg_ = code - 100 + 8;
    else ADD_FAILURE() << "unexpected SGR " << code;
  }

  uint8_t attr() const {
    if (fg_ < 0 || bg_ < 0) return 0xFF;             // not set since a reset: a fault in a frame
    int fg = pcToAnsiColour(fg_ | (bold_ ? 8 : 0));  // the swap is its own inverse
    return makeAttr(fg, pcToAnsiColour(bg_));
  }

  int cols_, rows_;
  std::vector<Cell> cells_;
  std::vector<bool> fromLineDrawing_;  // per cell: written while the line-drawing set was on
  bool lineDrawing_ = false;
  int col_ = 0, row_ = 0;
  int fg_ = -1, bg_ = -1;
  bool bold_ = false;
  bool cursorShown_ = true;
  int writes_ = 0;
};

// A file list as the program draws it: a desktop, a window and a column of
// 16-character entries, one of them highlighted.
Frame listScreen(int highlighted) {
  Frame f;
  const uint8_t desktop = makeAttr(7, 1), window = makeAttr(0, 7), entry = makeAttr(0, 3),
                bar = makeAttr(15, 1);
  for (auto& row : f.cells)
    for (Cell& c : row) c = {0xB1, desktop};
  for (int r = 2; r < 23; ++r)
    for (int c = 5; c < 75; ++c) f.cells[r][c] = {' ', window};
  for (int c = 5; c < 75; ++c) f.cells[2][c] = f.cells[22][c] = {0xCD, window};
  for (int r = 4; r < 20; ++r) {
    std::string name = "MODULE" + std::to_string(r) + ".MOD";
    name.resize(16, ' ');
    for (int c = 0; c < 16; ++c)
      f.cells[r][10 + c] = {static_cast<uint8_t>(name[c]), r == highlighted ? bar : entry};
  }
  return f;
}

TEST(Renderer, MovingAListHighlightSendsOnlyTheTwoRows) {
  Renderer r;
  MiniTerminal t;
  std::string full = r.render(listScreen(6));
  t.feed(full);
  std::string step = r.render(listScreen(7));
  t.feed(step);
  t.expectShows(listScreen(7));
  EXPECT_GT(full.size(), 3000u);
  EXPECT_LT(step.size(), 300u);
  EXPECT_LT(step.size() * 10, full.size());
  RecordProperty("full_bytes", static_cast<int>(full.size()));
  RecordProperty("step_bytes", static_cast<int>(step.size()));
  EXPECT_EQ(r.render(listScreen(7)), "") << "an unchanged frame sends nothing";
}

// Clearing the screen (before a program runs) is one erase in the blank's
// colours, from a full screen and as the very first frame.
TEST(Renderer, BlankFrameIsOneErase) {
  Frame blank;
  for (auto& row : blank.cells)
    for (Cell& c : row) c = {' ', makeAttr(7, 0)};
  blank.cells[3][4].ch = 0;  // shown as a blank too
  for (bool first : {false, true}) {
    SCOPED_TRACE(first ? "first frame" : "after a full screen");
    Renderer r;
    MiniTerminal t;
    if (!first) t.feed(r.render(listScreen(6)));
    std::string bytes = r.render(blank);
    t.feed(bytes);
    t.expectShows(blank);
    EXPECT_LT(bytes.size(), 40u) << bytes.size() << " bytes";
    EXPECT_EQ(r.render(blank), "");
    t.feed(r.render(listScreen(6)));
    t.expectShows(listScreen(6));
  }
  Frame almost = blank;
  almost.cells[24][79] = {'x', makeAttr(7, 0)};
  Renderer r;
  MiniTerminal t;
  t.feed(r.render(listScreen(6)));
  t.feed(r.render(almost));
  t.expectShows(almost);
}

TEST(Renderer, FramesInARowLeaveTheTerminalShowingTheLast) {
  // Random edits of every kind (runs, lone cells, colours, cursor), checked on the
  // mini terminal after each frame.
  std::mt19937 rng(7);
  Renderer r;
  MiniTerminal t;
  Frame f = listScreen(5);
  for (int frame = 0; frame < 200; ++frame) {
    int edits = static_cast<int>(rng() % 40);
    for (int e = 0; e < edits; ++e) {
      int row = static_cast<int>(rng() % kRows), col = static_cast<int>(rng() % kCols);
      int len = static_cast<int>(rng() % 12) + 1;
      Cell cell{static_cast<uint8_t>(rng() % 256), static_cast<uint8_t>(rng() % 256)};
      for (int c = col; c < col + len && c < kCols; ++c) f.cells[row][c] = cell;
    }
    f.cursorVisible = rng() % 2;
    f.cursorCol = static_cast<int>(rng() % kCols);
    f.cursorRow = static_cast<int>(rng() % kRows);
    t.feed(r.render(f));
    t.expectShows(f);
    if (HasFatalFailure()) FAIL() << "after frame " << frame;
  }
}

TEST(Renderer, ResizeAndResumeRepaintEverything) {
  Renderer r;
  Frame f = listScreen(4);
  r.render(f);
  r.setTerminalSize(100, 30);
  std::string afterResize = r.render(f);
  EXPECT_NE(afterResize.find("\x1b[2J"), std::string::npos);
  MiniTerminal big(100, 30);
  big.feed(afterResize);
  const Viewport centred{10, 2, 0, kRows};
  big.expectShows(f, centred);
  EXPECT_EQ(big.at(95, 28), (Cell{' ', 0x00})) << "the border is black";

  r.invalidate();  // a child program ran
  MiniTerminal again(100, 30);
  again.feed(r.render(f));
  again.expectShows(f, centred);
  EXPECT_EQ(again.writes(), kCols * kRows);
}

// Where the screen goes: centred on a larger terminal; on 24 rows without the
// bottom one, unless the cursor or the rows the frame wants are there.
TEST(Renderer, ViewportFollowsTheTerminalAndWhatMustBeSeen) {
  struct Case {
    const char* what;
    int cols, rows;
    int wantedTop, wantedBottom, cursorRow;  // -1: none
    Viewport view;
    // clang-format off
  } cases[] = {
      {"80 x 25 shows all", 80, 25, -1, -1, -1, {0, 0, 0, 25}},
      {"80 x 24 leaves out the bottom row", 80, 24, -1, -1, -1, {0, 0, 0, 24}},
      {"a focused control on the bottom row", 80, 24, 22, 24, -1, {0, 0, 1, 24}},
      {"the cursor on the bottom row", 80, 24, -1, -1, 24, {0, 0, 1, 24}},
      {"a wanted span of all 25 rows keeps its top", 80, 24, 0, 24, -1, {0, 0, 0, 24}},
      {"a dialog above the bottom row", 80, 24, 3, 20, 23, {0, 0, 0, 24}},
      {"120 x 40 centres", 120, 40, -1, -1, -1, {20, 7, 0, 25}},
      {"121 x 24 centres the columns", 121, 24, 24, 24, -1, {20, 0, 1, 24}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame f = listScreen(5);
    for (int col = 0; col < kCols; ++col) f.cells[24][col] = {'_', makeAttr(14, 4)};  // tells the bottom row apart
    f.wantedTop = c.wantedTop;
    f.wantedBottom = c.wantedBottom;
    f.cursorVisible = c.cursorRow >= 0;
    f.cursorRow = std::max(c.cursorRow, 0);
    f.cursorCol = 7;
    Renderer r;
    r.setTerminalSize(c.cols, c.rows);
    MiniTerminal t(c.cols, c.rows);
    t.feed(r.render(f));
    EXPECT_EQ(r.viewport(), c.view);
    t.expectShows(f, c.view);
    if (c.view.col > 0) {
      EXPECT_EQ(t.at(c.view.col - 1, c.view.row), (Cell{' ', 0x00})) << "black border";
    }
    // A mouse report lands on the cell shown under it, and on none on the border.
    int col = -1, row = -1;
    EXPECT_TRUE(r.screenCellAt(c.view.col + 3, c.view.row + 2, col, row));
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, c.view.firstRow + 2);
    EXPECT_EQ(r.screenCellAt(c.view.col - 1, c.view.row, col, row), false);
    EXPECT_EQ(r.screenCellAt(c.view.col, c.view.row + c.view.rows, col, row), false);
  }
}

// The view moves to the bottom row while it is wanted, and back; each move
// repaints the whole screen in its new place, later frames send only changes.
TEST(Renderer, ViewMovesAndComesBackOn24Rows) {
  Renderer r;
  r.setTerminalSize(80, 24);
  MiniTerminal t(80, 24);
  Frame f = listScreen(5);
  t.feed(r.render(f));
  t.expectShows(f, {0, 0, 0, 24});
  Frame low = listScreen(6);
  low.wantedTop = 23;
  low.wantedBottom = 24;
  t.feed(r.render(low));
  t.expectShows(low, {0, 0, 1, 24});
  Frame back = listScreen(7);
  t.feed(r.render(back));
  t.expectShows(back, {0, 0, 0, 24});
  const int before = t.writes();
  t.feed(r.render(listScreen(8)));
  EXPECT_EQ(t.writes() - before, 2 * 16) << "two rows of the list change";
}

// A blank frame on a larger terminal: the screen's colour stays inside it.
TEST(Renderer, BlankFrameOnALargerTerminalKeepsTheBorderBlack) {
  Renderer r;
  r.setTerminalSize(100, 30);
  Frame f;
  for (auto& row : f.cells)
    for (Cell& c : row) c = {' ', makeAttr(0, 3)};
  MiniTerminal t(100, 30);
  t.feed(r.render(f));
  t.expectShows(f, {10, 2, 0, kRows});
  EXPECT_EQ(t.at(5, 5), (Cell{' ', 0x00}));
  EXPECT_EQ(t.at(10, 1), (Cell{' ', 0x00}));
}

TEST(Renderer, SmallTerminalShowsOneLineUntilResized) {
  Renderer r;
  r.setTerminalSize(79, 24);
  EXPECT_NE(r.render(listScreen(4)).find("QORM needs 80 x 24 or more; this terminal is 79 x 24. Esc quits."),
            std::string::npos);
  r.setTerminalSize(80, 23);
  EXPECT_NE(r.render(listScreen(4)).find("this terminal is 80 x 23."), std::string::npos);
  r.setTerminalSize(60, 20);
  std::string notice = r.render(listScreen(4));
  EXPECT_NE(notice.find("80 x 24"), std::string::npos);
  EXPECT_NE(notice.find("60 x 20"), std::string::npos);
  EXPECT_EQ(r.render(listScreen(5)), "") << "the notice is not repeated";
  r.setTerminalSize(80, 25);
  MiniTerminal t;
  t.feed(r.render(listScreen(6)));
  t.expectShows(listScreen(6));
  // A narrow terminal gets the notice wrapped at blanks, the size it asks for whole.
  for (int cols : {40, 12}) {
    r.setTerminalSize(cols, 10);
    MiniTerminal narrow(cols, 10);
    narrow.feed(r.render(listScreen(6)));
    std::string shown;
    for (int row = 0; row < 10; ++row) {
      std::string line = narrow.rowText(row);
      line.erase(line.find_last_not_of(' ') + 1);
      if (!line.empty()) shown += (shown.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(shown, "QORM needs 80 x 24 or more; this terminal is " + std::to_string(cols) + " x 10. Esc quits.");
  }
}

TEST(Renderer, WithoutUtf8EveryCellIsOneAsciiCharacterInItsPlace) {
  Frame f;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      f.cells[r][c] = {static_cast<uint8_t>(r * kCols + c), static_cast<uint8_t>(0x07 + (c & 0x30))};
  for (Charset charset : {Charset::kLineDrawing, Charset::kAscii}) {
    Renderer::Options options;
    options.charset = charset;
    Renderer r(options);
    std::string out = r.render(f);
    for (unsigned char byte : out) ASSERT_LT(byte, 0x80);
    MiniTerminal t;
    t.feed(out);
    t.expectShowsNarrow(f, charset == Charset::kLineDrawing);
    EXPECT_FALSE(t.lineDrawing()) << "a frame ends in ASCII, for whatever is written next";
    // A changed cell in the middle of a line switches the set just for itself.
    Frame g = f;
    g.cells[3][5].ch = 0xC4;
    g.cells[3][6].ch = 'A';
    t.feed(r.render(g));
    t.expectShowsNarrow(g, charset == Charset::kLineDrawing);
    EXPECT_FALSE(t.lineDrawing());
  }
  EXPECT_EQ(narrowGlyph(0xC9, true).ch, 'l');
  EXPECT_EQ(narrowGlyph(0xCD, true).ch, 'q');
  EXPECT_EQ(narrowGlyph(0xC9, false).ch, '+');
  EXPECT_EQ(narrowGlyph(0x82, true).ch, 'e');
  EXPECT_FALSE(narrowGlyph(0x82, true).lineDrawing);
}

TEST(Renderer, Cp437ComesOutAsUtf8) {
  struct Glyph {
    uint8_t ch;
    const char* utf8;
  };
  // clang-format off
  const Glyph glyphs[] = {
      {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xBA, "\u2551"}, {0xBC, "\u255D"}, {0xC4, "\u2500"},
      {0xB3, "\u2502"}, {0xDA, "\u250C"}, {0xFB, "\u221A"}, {0xB1, "\u2592"}, {0xDB, "\u2588"},
      {0x00, " "},      {0x01, "\u263A"}, {0x0D, "\u266A"}, {0x1B, "\u2190"}, {0x7F, "\u2302"},
      {0x82, "\u00E9"}, {0xE1, "\u00DF"}, {0xFF, "\u00A0"}, {'A', "A"},
  };
  // clang-format on
  for (const Glyph& g : glyphs) {
    Frame f;
    f.cells[0][0] = {g.ch, 0x07};
    f.cells[24][79] = {'x', 0x07};  // not a blank frame, which is one erase
    Renderer r;
    std::string out = r.render(f);
    // The first cell follows the clear and the first colour change.
    size_t at = out.find('m', out.find("\x1b[2J")) + 1;
    std::string firstCell = out.substr(at, std::string(g.utf8).size());
    EXPECT_EQ(firstCell, g.utf8) << "CP437 " << int(g.ch);
  }
  for (int c = 1; c < 256; ++c)
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(c))), c) << "round trip " << c;
  EXPECT_EQ(utf8ToCp437("a\xe2\x94\x80\xe2\x82\xac\xff"), "a\xC4??");
}

TEST(Renderer, PcColoursSwapRedAndBlue) {
  struct Colour {
    uint8_t attr;
    bool eight;
    const char* sgr;
  };
  // clang-format off
  const Colour colours[] = {
      {makeAttr(1, 0), false, "\x1b[0;34;40m"},   // blue
      {makeAttr(4, 0), false, "\x1b[0;31;40m"},   // red
      {makeAttr(6, 3), false, "\x1b[0;33;46m"},   // brown on cyan
      {makeAttr(15, 4), false, "\x1b[0;97;41m"},  // bright white on red
      {makeAttr(9, 12), false, "\x1b[0;94;101m"}, // bright blue on bright red (bit 7)
      {makeAttr(7, 8), false, "\x1b[0;37;100m"},  // dark grey background
      {makeAttr(14, 1), true, "\x1b[0;1;33;44m"}, // eight colours: yellow is bold brown
      {makeAttr(4, 9), true, "\x1b[0;31;44m"},    // and no bright backgrounds
      {makeAttr(0, 8), true, "\x1b[0;1;30;40m"},  // black on dark grey: bold, not black on black
      {makeAttr(7, 15), true, "\x1b[0;1;37;47m"}, // light grey on white: bold, not grey on grey
      {makeAttr(4, 4), true, "\x1b[0;31;41m"},    // the same colour both ways stays so
  };
  // clang-format on
  for (const Colour& c : colours) {
    Frame f;
    for (auto& row : f.cells)
      for (Cell& cell : row) cell = {'x', c.attr};
    Renderer::Options o;
    o.eightColours = c.eight;
    Renderer r(o);
    std::string out = r.render(f);
    EXPECT_NE(out.find(c.sgr), std::string::npos) << int(c.attr) << (c.eight ? " (8)" : "");
  }
}

TEST(Renderer, CursorAndSynchronizedOutput) {
  Renderer::Options o;
  o.synchronizedOutput = true;
  Renderer r(o);
  Frame f = listScreen(4);
  f.cursorVisible = true;
  f.cursorCol = 12;
  f.cursorRow = 3;
  std::string out = r.render(f);
  EXPECT_EQ(out.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_TRUE(out.ends_with("\x1b[4;13H\x1b[?25h\x1b[?2026l"));
  f.cursorVisible = false;
  EXPECT_EQ(r.render(f), "\x1b[?2026h\x1b[?25l\x1b[?2026l");
}

}  // namespace
}  // namespace term

namespace term {
namespace {

// The code points Debian's console fonts hold (a fixture read from the fonts).
std::set<char32_t> ConsoleFontGlyphs() {
  std::set<char32_t> glyphs;
  std::ifstream in(CONSOLE_FONT_GLYPHS);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') glyphs.insert(static_cast<char32_t>(std::stoul(line, nullptr, 16)));
  return glyphs;
}

// On the Linux console every cell is one glyph its fonts hold: a frame of all
// 256 bytes comes out as one code point a cell, each one the fonts have.
TEST(Renderer, LinuxConsoleSendsOnlyGlyphsItsFontsHoldCellForCell) {
  const std::set<char32_t> fonts = ConsoleFontGlyphs();
  ASSERT_GT(fonts.size(), 200u);
  Frame f;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) f.cells[r][c] = {static_cast<uint8_t>(r * kCols + c), 0x07};
  Renderer::Options options;
  options.charset = Charset::kLinuxConsole;
  const std::string out = Renderer(options).render(f);
  int cells = 0;
  for (size_t i = 0; i < out.size();) {
    if (out[i] == '\x1b') {  // CSI ... final
      ASSERT_EQ(out[i + 1], '[');
      i += 2;
      while (i < out.size() && (out[i] < 0x40 || out[i] > 0x7E)) ++i;
      ++i;
      continue;
    }
    char32_t cp = 0;
    const int n = decodeUtf8(std::string_view(out).substr(i), cp);
    ASSERT_GT(n, 0);
    EXPECT_TRUE(fonts.count(cp)) << "U+" << std::hex << static_cast<uint32_t>(cp) << " is not in the fonts";
    ++cells;
    i += static_cast<size_t>(n);
  }
  EXPECT_EQ(cells, kRows * kCols);

  const struct {
    uint8_t cp437;
    const char* shown;
    // clang-format off
  } glyphs[] = {
      {0x10, "\xE2\x96\xB6"}, {0x11, "\xE2\x97\x80"},  // the focus pointers and closed folders as triangles
      {0xDF, "-"},            {0x0E, "d"},             // half block, notes: ASCII look-alikes
      {0xC4, "\xE2\x94\x80"}, {'A', "A"},              // lines and letters as they are
  };
  // clang-format on
  for (const auto& g : glyphs) {
    EXPECT_EQ(utf8Glyph(g.cp437, Charset::kLinuxConsole), g.shown) << int(g.cp437);
    EXPECT_EQ(utf8Glyph(g.cp437, Charset::kUtf8), cp437ToUtf8(g.cp437));
  }
}

// Which set the environment picks.
TEST(Charset, ChosenByQormCharsetElseTermAndLocale) {
  const struct {
    const char* qormCharset;
    const char* term;
    const char* lang;
    Charset expected;
    // clang-format off
  } cases[] = {
      {nullptr, "xterm-256color", "C.UTF-8", Charset::kUtf8},
      {nullptr, "linux", "C.UTF-8", Charset::kLinuxConsole},
      {nullptr, "linux", nullptr, Charset::kLinuxConsole},
      {nullptr, "linux", "C", Charset::kLineDrawing},
      {nullptr, "dumb", "C.UTF-8", Charset::kAscii},
      {"linux", "xterm", "C.UTF-8", Charset::kLinuxConsole},
      {"utf8", "linux", "C.UTF-8", Charset::kUtf8},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + (c.lang ? c.lang : "-") + " " + (c.qormCharset ? c.qormCharset : "-"));
    auto set = [](const char* name, const char* v) { v ? ::setenv(name, v, 1) : ::unsetenv(name); };
    set("QORM_CHARSET", c.qormCharset);
    set("TERM", c.term);
    set("LANG", c.lang);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_CTYPE");
    EXPECT_EQ(charsetFromEnvironment(), c.expected);
  }
  ::unsetenv("QORM_CHARSET");
}

}  // namespace
}  // namespace term
