#include "platform/terminal/renderer.h"

#include <vector>

#include <algorithm>

#include "platform/screen/text_lines.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/sequences.h"

namespace term {

namespace {

using screen::kCols;
using screen::kRows;

// Unchanged cells between two changes are rewritten rather than jumped over when
// there are at most this many: a cursor move costs about as much as three cells.
constexpr int kMaxBridge = 3;

// Around the screen on a larger terminal: black, as a PC monitor's border.
constexpr uint8_t kBorderAttr = 0x00;

struct SgrColours {
  int fg;
  int bg;
  bool bold;
};

SgrColours sgrFor(uint8_t attr, bool eightColours) {
  int fg = pcToAnsiColour(attr & 0x0F);
  int bg = pcToAnsiColour((attr >> 4) & 0x0F);
  if (eightColours) {
    // Without bright backgrounds two colours can fall together (black on dark
    // grey, as the settings dialogs' buttons are): bold keeps the text apart.
    const bool fallTogether = (fg & 7) == (bg & 7) && fg != bg;
    return {30 + (fg & 7), 40 + (bg & 7), (fg & 8) != 0 || fallTogether};
  }
  return {fg < 8 ? 30 + fg : 90 + fg - 8, bg < 8 ? 40 + bg : 100 + bg - 8, false};
}

bool sameCells(const Frame& a, const Frame& b) {
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col)
      if (a.cells[row][col] != b.cells[row][col]) return false;
  return true;
}

}  // namespace

Frame Frame::of(const screen::TextScreen& s) {
  Frame f;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col) f.cells[row][col] = s.at(col, row);
  f.cursorCol = s.cursorCol();
  f.cursorRow = s.cursorRow();
  f.cursorVisible = s.cursorVisible();
  f.wantedTop = s.wantedTop();
  f.wantedBottom = s.wantedBottom();
  return f;
}

int blankAttr(const Frame& frame) {
  const uint8_t attr = frame.cells[0][0].attr;
  for (const auto& row : frame.cells)
    for (const screen::Cell& c : row)
      if ((c.ch != ' ' && c.ch != 0) || c.attr != attr) return -1;
  return attr;
}

int pcToAnsiColour(int pc) {
  pc &= 0x0F;
  return (pc & 0x0A) | ((pc & 1) << 2) | ((pc & 4) >> 2);
}

Renderer::Renderer() : Renderer(Options{}) {}
Renderer::Renderer(Options options) : options_(options) {}

void Renderer::setOptions(Options options) {
  if (options.eightColours != options_.eightColours || options.charset != options_.charset) invalidate();
  options_ = options;
}

void Renderer::setTerminalSize(int cols, int rows) {
  termCols_ = cols;
  termRows_ = rows;
  invalidate();
}

bool Renderer::terminalTooSmall() const { return termCols_ < kCols || termRows_ < kMinRows; }

int Renderer::shownRows() const { return std::min(termRows_, kRows); }

Viewport Renderer::viewFor(const Frame& frame) const {
  Viewport v;
  v.rows = shownRows();
  v.col = termCols_ > kCols ? (termCols_ - kCols) / 2 : 0;
  v.row = termRows_ > kRows ? (termRows_ - kRows) / 2 : 0;
  int top = frame.wantedTop, bottom = frame.wantedBottom;
  if (frame.cursorVisible) {
    top = top < 0 ? frame.cursorRow : std::min(top, frame.cursorRow);
    bottom = std::max(bottom, frame.cursorRow);
  }
  // The bottom row is the one left out, unless a wanted row is there.
  if (bottom >= v.rows) v.firstRow = bottom - v.rows + 1;
  if (top >= 0 && top < v.firstRow) v.firstRow = top;
  v.firstRow = std::clamp(v.firstRow, 0, kRows - v.rows);
  return v;
}

bool Renderer::fillsTerminal() const { return termCols_ == kCols && termRows_ == view_.rows; }

bool Renderer::screenCellAt(int termCol, int termRow, int& col, int& row) const {
  col = termCol - view_.col;
  row = termRow - view_.row + view_.firstRow;
  return col >= 0 && col < kCols && shown(row);
}

void Renderer::invalidate() {
  needFull_ = true;
  showingNotice_ = false;
  curCol_ = curRow_ = -1;
  attr_ = -1;
  cursorShown_ = -1;
}

std::string Renderer::render(const Frame& frame) {
  std::string out;
  if (!terminalTooSmall()) {
    const Viewport view = viewFor(frame);
    if (!(view == view_)) {
      view_ = view;
      invalidate();
    }
  }
  if (terminalTooSmall()) {
    if (!showingNotice_) tooSmallNotice(out);
    last_ = frame;
  } else if (int blank = blankAttr(frame); blank >= 0 && (needFull_ || !sameCells(frame, last_))) {
    clearTo(static_cast<uint8_t>(blank), out);
  } else if (needFull_) {
    fullRepaint(frame, out);
  } else {
    for (int row = 0; row < kRows; ++row)
      if (shown(row)) diffRow(frame, row, out);
  }
  if (lineDrawingOn_) {
    out += seq::kLineDrawingOff;
    lineDrawingOn_ = false;
  }
  if (!terminalTooSmall()) {
    // Keep the cursor out of sight while cells change when the terminal cannot
    // show the frame at once.
    if (!out.empty() && !options_.synchronizedOutput && cursorShown_ != 0) {
      out.insert(0, seq::cursorShown(false));
      cursorShown_ = 0;
    }
    last_ = frame;
    placeCursor(frame, out);
  }
  if (!out.empty() && options_.synchronizedOutput)
    out = seq::privateMode(2026, true) + out + seq::privateMode(2026, false);
  return out;
}

// Colours reset and the cursor home: from here the renderer knows both again.
void Renderer::startOver(std::string& out) {
  out += seq::resetColours() + seq::home();
  attr_ = -1;
  curCol_ = curRow_ = -1;
}

void Renderer::fullRepaint(const Frame& frame, std::string& out) {
  out.reserve(out.size() + kRows * kCols * 2 + 512);
  startOver(out);
  if (!fillsTerminal()) setAttr(kBorderAttr, out);
  out += seq::eraseScreen();
  for (int row = 0; row < kRows; ++row) {
    if (!shown(row)) continue;
    moveTo(0, row, out);
    for (int col = 0; col < kCols; ++col) writeCell(col, row, frame.cells[row][col], out);
  }
  needFull_ = false;
}

// A frame of blanks in one colour: the terminal erases in the background
// colour set, so one erase does what 2,000 blank cells would (one a row where
// the screen's colour must not reach the border).
void Renderer::clearTo(uint8_t attr, std::string& out) {
  if (needFull_) startOver(out);
  const bool blackBackground = sgrFor(attr, options_.eightColours).bg == 40;
  if (fillsTerminal() || blackBackground) {
    setAttr(attr, out);
    out += seq::eraseScreen();
  } else {
    if (needFull_) {
      setAttr(kBorderAttr, out);
      out += seq::eraseScreen();
    }
    setAttr(attr, out);
    for (int row = view_.firstRow; row < view_.firstRow + view_.rows; ++row) {
      moveTo(0, row, out);
      out += seq::eraseChars(kCols);
    }
  }
  needFull_ = false;
}

void Renderer::diffRow(const Frame& frame, int row, std::string& out) {
  const screen::Cell* now = frame.cells[row];
  const screen::Cell* was = last_.cells[row];
  int col = 0;
  while (col < kCols) {
    if (now[col] == was[col]) {
      ++col;
      continue;
    }
    moveTo(col, row, out);
    int end = col;  // one past the last changed cell of this run
    while (end < kCols) {
      if (now[end] != was[end]) {
        ++end;
        continue;
      }
      int next = end;
      while (next < kCols && next - end <= kMaxBridge && now[next] == was[next]) ++next;
      if (next < kCols && next - end <= kMaxBridge) {
        end = next;  // bridge the short gap
      } else {
        break;
      }
    }
    for (; col < end; ++col) writeCell(col, row, now[col], out);
  }
}

void Renderer::writeCell(int col, int row, screen::Cell cell, std::string& out) {
  setAttr(cell.attr, out);
  if (sendsUtf8(options_.charset))
    out += utf8Glyph(cell.ch, options_.charset);
  else
    writeNarrow(cell.ch, out);
  curRow_ = row;
  // Without autowrap the cursor stays in the last column; where exactly it sits
  // then differs between terminals, so treat it as unknown.
  curCol_ = col + 1 < kCols ? col + 1 : -1;
}

void Renderer::writeNarrow(uint8_t ch, std::string& out) {
  NarrowGlyph glyph = narrowGlyph(ch, options_.charset == Charset::kLineDrawing);
  if (glyph.lineDrawing != lineDrawingOn_) {
    out += glyph.lineDrawing ? seq::kLineDrawingOn : seq::kLineDrawingOff;
    lineDrawingOn_ = glyph.lineDrawing;
  }
  out += glyph.ch;
}

void Renderer::moveTo(int col, int row, std::string& out) {
  if (curCol_ == col && curRow_ == row) return;
  seq::appendCursorTo(out, view_.col + col, view_.row + row - view_.firstRow);
  curCol_ = col;
  curRow_ = row;
}

void Renderer::setAttr(uint8_t attr, std::string& out) {
  if (attr_ == attr) return;
  SgrColours want = sgrFor(attr, options_.eightColours);
  std::string codes;
  auto add = [&codes](int code) {
    if (!codes.empty()) codes += ';';
    codes += std::to_string(code);
  };
  if (attr_ < 0) {
    add(0);
    if (want.bold) add(1);
    add(want.fg);
    add(want.bg);
  } else {
    SgrColours had = sgrFor(static_cast<uint8_t>(attr_), options_.eightColours);
    if (had.bold != want.bold) add(want.bold ? 1 : 22);
    if (had.fg != want.fg) add(want.fg);
    if (had.bg != want.bg) add(want.bg);
  }
  attr_ = attr;
  if (codes.empty()) return;
  out += seq::sgr(codes);
}

void Renderer::placeCursor(const Frame& frame, std::string& out) {
  const int col = std::clamp(frame.cursorCol, 0, kCols - 1);
  const int row = std::clamp(frame.cursorRow, 0, kRows - 1);
  if (!frame.cursorVisible || !shown(row)) {
    if (cursorShown_ != 0) out += seq::cursorShown(false);
    cursorShown_ = 0;
    return;
  }
  moveTo(col, row, out);
  if (cursorShown_ != 1) out += seq::cursorShown(true);
  cursorShown_ = 1;
}

void Renderer::tooSmallNotice(std::string& out) {
  std::string text = "QORM needs " + std::to_string(kCols) + " x " + std::to_string(kMinRows) +
                     " or more; this terminal is " +
                     std::to_string(termCols_) + " x " + std::to_string(termRows_) + ". Esc quits.";
  out += seq::cursorShown(false);
  startOver(out);
  out += seq::eraseScreen();
  int row = 0;
  for (const screen::LineSpan& line : screen::breakLines(text, static_cast<size_t>(std::max(termCols_, 0)))) {
    if (termRows_ > 0 && row >= termRows_) break;
    seq::appendCursorTo(out, 0, row++);
    out.append(text, line.start, line.length);
  }
  showingNotice_ = true;
  needFull_ = true;
  curCol_ = curRow_ = -1;
  cursorShown_ = 0;
}

}  // namespace term
