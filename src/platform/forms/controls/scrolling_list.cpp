#include "platform/forms/controls/scrolling_list.h"

#include <algorithm>

#include "platform/forms/paint.h"

namespace forms {

using namespace detail;

namespace {

constexpr int kNotAMove = -2;

bool needsScrollBar(int count, int rows) { return count > rows; }

}  // namespace

bool ScrollingList::hasBorder() const { return Height() >= 3 && Width() >= 3; }

Box ScrollingList::linesArea() const {
  int x = screenLeft(), y = screenTop();
  if (hasBorder()) return {x + 1, y + 1, Width() - 2, Height() - 2};
  return {x, y, Width(), std::max(Height(), 1)};
}

void ScrollingList::showLine(int i) {
  int count = lineCount(), n = rows();
  int& top = top_.now;
  if (i >= 0) {
    if (i < top) top = i;
    if (i >= top + n) top = i - n + 1;
  }
  top = std::clamp(top, 0, std::max(0, count - n));
}

void ScrollingList::drawLines(screen::TextScreen& s, const Box& a, bool border, int selected, bool focused) const {
  int fg = effectivelyEnabled() ? ForeColor() : greyed(BackColor());
  uint8_t attr = screen::makeAttr(fg, BackColor());
  uint8_t bar = focused ? focusAttr() : screen::makeAttr(BackColor(), fg);
  int count = lineCount(), top = TopIndex();
  bool scrollBar = needsScrollBar(count, a.height);
  // A bordered list carries its scroll bar in its right border, as classic lists do.
  int textWidth = a.width - (scrollBar && !border ? 1 : 0);
  for (int r = 0; r < a.height && top + r < count; ++r) {
    int i = top + r;
    uint8_t rowAttr = i == selected ? bar : attr;
    s.fill(a.left, a.top + r, textWidth, 1, ' ', rowAttr);
    std::string text = lineText(i);
    s.putText(a.left, a.top + r, std::string_view(text).substr(0, static_cast<size_t>(std::max(textWidth, 0))),
              rowAttr);
  }
  if (scrollBar) drawScrollBar(s, a.left + a.width - (border ? 0 : 1), a.top, a.height, count, top, attr);
}

void ScrollingList::draw(screen::TextScreen& s, bool focused) const {
  uint8_t attr = plainAttr();
  s.fill(screenLeft(), screenTop(), Width(), std::max(Height(), 1), ' ', attr);
  if (hasBorder()) drawBox(s, screenLeft(), screenTop(), Width(), Height(), attr, focused ? kDouble : kSingle);
  drawLines(s, linesArea(), hasBorder(), highlighted(), focused);
}

CursorPos ScrollingList::cursor() const {
  Box lines = linesArea();
  return {lines.left, lines.top + std::max(highlighted() - TopIndex(), 0)};
}

int ScrollingList::lineForKey(const term::KeyEvent& k) const {
  int current = highlighted(), count = lineCount(), page = rows();
  switch (k.keyCode) {
    case term::kKeyUp: return std::max(current - 1, 0);
    case term::kKeyDown: return std::min(current + 1, count - 1);
    case term::kKeyPageUp: return std::max(current - page, 0);
    case term::kKeyPageDown: return std::min(std::max(current, 0) + page, count - 1);
    case term::kKeyHome: return 0;
    case term::kKeyEnd: return count - 1;
    default: break;
  }
  bool plain = (k.shift & (term::kCtrl | term::kAlt)) == 0;
  if (!plain || k.ch < 33 || k.ch == 127) return kNotAMove;
  // The next line after the highlight whose first letter is the key's, round and round.
  for (int step = 1; step <= count; ++step) {
    int i = (std::max(current, -1) + step + count) % count;
    const std::string text = searchText(i);
    size_t p = text.find_first_not_of(' ');
    if (p != std::string::npos && upper(static_cast<unsigned char>(text[p])) == upper(k.ch)) return i;
  }
  return kNotAMove;
}

bool ScrollingList::key(const term::KeyEvent& k) {
  if (lineCount() == 0) return false;
  int to = lineForKey(k);
  if (to == kNotAMove) return false;
  moveTo(to, true);
  return true;
}

void ScrollingList::scroll(int delta) {
  top_.now = std::clamp(TopIndex() + delta, 0, std::max(0, lineCount() - rows()));
}

int ScrollingList::lineAt(const term::MouseEvent& m) const {
  Box a = linesArea();
  if (m.row < a.top || m.row >= a.top + a.height || m.col < a.left || m.col >= a.left + a.width) return -1;
  int i = TopIndex() + (m.row - a.top);
  return i < lineCount() ? i : -1;
}

int ScrollingList::scrollBarStep(int row, const Box& a) {
  if (row == a.top) return -1;
  if (row == a.top + a.height - 1) return 1;
  return row - a.top < a.height / 2 ? -a.height : a.height;
}

// The scroll bar scrolls (its arrows by a line, its track by a page), a line
// is highlighted on the press; a second quick press on the same line is a
// double click, which is the list's own once the button is released over that
// line (so the release does not reach a program the double click starts).
void ScrollingList::press(const term::MouseEvent& m) {
  Box a = linesArea();
  int n = a.height, count = lineCount();
  SetFocus();
  doublePressed_ = -1;
  draggingThumb_ = false;
  if (m.row < a.top || m.row >= a.top + n) return;  // on the border
  if (needsScrollBar(count, n) && m.col == screenLeft() + Width() - 1) {
    if (n > 3 && m.row == a.top + 1 + scrollThumbRow(n, count, TopIndex())) draggingThumb_ = true;
    else scroll(scrollBarStep(m.row, a));
    return;
  }
  int i = lineAt(m);
  if (i < 0) return;
  const auto& before = state().pressBefore;
  const bool again = m.doubleClick && before.control == this && before.entry == i;
  state().lastPress.entry = i;
  moveTo(i, true);
  if (again) doublePressed_ = i;
}

// The thumb, dragged along the scroll bar's track, takes the list with it.
void ScrollingList::drag(const term::MouseEvent& m) {
  if (!draggingThumb_) return;
  if (m.kind == term::MouseEvent::kRelease) {
    draggingThumb_ = false;
    return;
  }
  const Box a = linesArea();
  const int track = a.height - 2, maxTop = std::max(0, lineCount() - rows());
  const int r = std::clamp(m.row - (a.top + 1), 0, track - 1);
  // The smallest top line whose thumb is on row r.
  top_.now = std::clamp((r * maxTop + track - 2) / (track - 1), 0, maxTop);
}

void ScrollingList::release(const term::MouseEvent& m) {
  const int pressedTwice = doublePressed_;
  doublePressed_ = -1;
  if (pressedTwice >= 0 && lineAt(m) == pressedTwice) lineDoubleClicked();
}

}  // namespace forms
