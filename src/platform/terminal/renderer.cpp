#include "platform/terminal/renderer.h"

#include <vector>

#include "platform/terminal/cp437.h"

namespace term {

namespace {

using screen::kCols;
using screen::kRows;

// Unchanged cells between two changes are rewritten rather than jumped over when
// there are at most this many: a cursor move costs about as much as three cells.
constexpr int kMaxBridge = 3;

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

// Text in lines of at most width characters, broken at blanks where it can be.
std::vector<std::string> wrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  const size_t w = width > 0 ? static_cast<size_t>(width) : text.size();
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (!line.empty() && line.size() + 1 + word.size() > w) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    while (line.size() > w) {  // a word longer than the terminal is wide
      lines.push_back(line.substr(0, w));
      line.erase(0, w);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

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

// The attribute every cell of a blank frame has, or -1 when some cell shows
// something (the NUL character shows as a blank too).
int blankAttr(const Frame& frame) {
  const uint8_t attr = frame.cells[0][0].attr;
  for (const auto& row : frame.cells)
    for (const screen::Cell& c : row)
      if ((c.ch != ' ' && c.ch != 0) || c.attr != attr) return -1;
  return attr;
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
  return f;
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

bool Renderer::terminalTooSmall() const { return termCols_ < kCols || termRows_ < kRows; }

void Renderer::invalidate() {
  needFull_ = true;
  showingNotice_ = false;
  curCol_ = curRow_ = -1;
  attr_ = -1;
  cursorShown_ = -1;
}

std::string Renderer::render(const Frame& frame) {
  std::string out;
  if (terminalTooSmall()) {
    if (!showingNotice_) tooSmallNotice(out);
    last_ = frame;
  } else if (int blank = blankAttr(frame); blank >= 0 && (needFull_ || !sameCells(frame, last_))) {
    clearTo(static_cast<uint8_t>(blank), out);
  } else if (needFull_) {
    fullRepaint(frame, out);
  } else {
    for (int row = 0; row < kRows; ++row) diffRow(frame, row, out);
  }
  if (lineDrawingOn_) {
    out += kLineDrawingOff;
    lineDrawingOn_ = false;
  }
  if (!terminalTooSmall()) {
    // Keep the cursor out of sight while cells change when the terminal cannot
    // show the frame at once.
    if (!out.empty() && !options_.synchronizedOutput && cursorShown_ != 0) {
      out.insert(0, "\x1b[?25l");
      cursorShown_ = 0;
    }
    last_ = frame;
    placeCursor(frame, out);
  }
  if (!out.empty() && options_.synchronizedOutput)
    out = "\x1b[?2026h" + out + "\x1b[?2026l";
  return out;
}

void Renderer::fullRepaint(const Frame& frame, std::string& out) {
  out.reserve(out.size() + kRows * kCols * 2 + 512);
  out += "\x1b[0m\x1b[H\x1b[2J";
  attr_ = -1;
  curCol_ = curRow_ = 0;
  for (int row = 0; row < kRows; ++row) {
    moveTo(0, row, out);
    for (int col = 0; col < kCols; ++col) writeCell(col, row, frame.cells[row][col], out);
  }
  needFull_ = false;
}

// A frame of blanks in one colour: the terminal erases in the background
// colour set, so one erase does what 2,000 blank cells would.
void Renderer::clearTo(uint8_t attr, std::string& out) {
  if (needFull_) {
    out += "\x1b[0m\x1b[H";
    attr_ = -1;
    curCol_ = curRow_ = 0;
  }
  setAttr(attr, out);
  out += "\x1b[2J";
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
  if (options_.charset == Charset::kUtf8)
    out += cp437ToUtf8(cell.ch);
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
    out += glyph.lineDrawing ? kLineDrawingOn : kLineDrawingOff;
    lineDrawingOn_ = glyph.lineDrawing;
  }
  out += glyph.ch;
}

void Renderer::moveTo(int col, int row, std::string& out) {
  if (curCol_ == col && curRow_ == row) return;
  out += "\x1b[";
  appendNumber(out, row + 1);
  if (col > 0) {
    out += ';';
    appendNumber(out, col + 1);
  }
  out += 'H';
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
  out += "\x1b[";
  out += codes;
  out += 'm';
}

void Renderer::placeCursor(const Frame& frame, std::string& out) {
  if (!frame.cursorVisible) {
    if (cursorShown_ != 0) out += "\x1b[?25l";
    cursorShown_ = 0;
    return;
  }
  int col = frame.cursorCol < 0 ? 0 : (frame.cursorCol >= kCols ? kCols - 1 : frame.cursorCol);
  int row = frame.cursorRow < 0 ? 0 : (frame.cursorRow >= kRows ? kRows - 1 : frame.cursorRow);
  moveTo(col, row, out);
  if (cursorShown_ != 1) out += "\x1b[?25h";
  cursorShown_ = 1;
}

void Renderer::tooSmallNotice(std::string& out) {
  std::string text = "QORM needs 80 x 25 or more; this terminal is " +
                     std::to_string(termCols_) + " x " + std::to_string(termRows_) + ".";
  out += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
  int row = 0;
  for (const std::string& line : wrapWords(text, termCols_)) {
    if (termRows_ > 0 && row >= termRows_) break;
    out += "\x1b[";
    appendNumber(out, ++row);
    out += "H";
    out += line;
  }
  showingNotice_ = true;
  needFull_ = true;
  curCol_ = curRow_ = -1;
  attr_ = -1;
  cursorShown_ = 0;
}

}  // namespace term
