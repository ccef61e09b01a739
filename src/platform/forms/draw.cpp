// Drawing forms, their menus and the pieces every control draws with into the
// text screen; each control draws itself.
#include <algorithm>

#include "platform/forms/internal.h"
#include "platform/forms/paint.h"

namespace forms::detail {

using screen::makeAttr;
using screen::TextScreen;

// Bright white, unless the text already has that colour, when the hot letter would be lost in it:
// 7 gives 15, 15 gives 14.
int standOut(int fg) { return fg == 15 ? 14 : 15; }
// Colour 8 on a background of 8 could not be seen, so that one background gets 7 instead.
int greyed(int bg) { return bg == 8 ? 7 : 8; }
// Swaps the foreground (low four bits) with the background (high four): 0x1F becomes 0xF1. Applied
// twice it gives the first value back.
uint8_t inverted(uint8_t attr) { return static_cast<uint8_t>(((attr & 0x0F) << 4) | ((attr >> 4) & 0x0F)); }

uint8_t focusAttr() {
  const Colors& c = Engine::instance().colors;
  return makeAttr(c.menuSelectedFg, c.menuSelectedBg);
}

// Draws the outline alone and leaves the inside as it is, so callers fill the area first. Below 2
// by 2 the corners would fall on each other, and nothing is drawn.
void drawBox(TextScreen& s, int x, int y, int w, int h, uint8_t attr, const BoxChars& b) {
  if (w < 2 || h < 2) return;
  s.set(x, y, {b.tl, attr});
  s.set(x + w - 1, y, {b.tr, attr});
  s.set(x, y + h - 1, {b.bl, attr});
  s.set(x + w - 1, y + h - 1, {b.br, attr});
  for (int c = x + 1; c < x + w - 1; ++c) {
    s.set(c, y, {b.h, attr});
    s.set(c, y + h - 1, {b.h, attr});
  }
  for (int r = y + 1; r < y + h - 1; ++r) {
    s.set(x, r, {b.v, attr});
    s.set(x + w - 1, r, {b.v, attr});
  }
}

// As DOS menus and dialogs cast it; only the cells on the screen are touched.
void drawShadow(TextScreen& s, const Box& b) {
  constexpr uint8_t kShadowAttr = 0x08;
  auto darken = [&](int col, int row) {
    if (col < 0 || col >= screen::kCols || row < 0 || row >= screen::kRows) return;
    // Keeps the character and replaces only its colours, so what lies under the shadow can still
    // be read. It must therefore be there before the shadow is cast.
    s.set(col, row, {s.at(col, row).ch, kShadowAttr});
  };
  // The shadow lies one cell right and one down. A box at column 10, row 5, 20 wide and 4 high
  // darkens column 30 on rows 6 to 9, then row 9 from column 11 to 29; the shared corner belongs
  // to the first loop.
  for (int row = b.top + 1; row <= b.top + b.height; ++row) darken(b.left + b.width, row);
  for (int col = b.left + 1; col < b.left + b.width; ++col) darken(col, b.top + b.height);
}

// Text beyond the width is cut off, and a negative width draws nothing. The result is the hot
// letter's column, or x when there is none or it was cut off.
int drawHot(TextScreen& s, int x, int y, const HotText& t, int width, uint8_t attr, uint8_t hotAttr) {
  int n = std::min(static_cast<int>(t.text.size()), std::max(width, 0));
  for (int i = 0; i < n; ++i)
    s.set(x + i, y, {static_cast<uint8_t>(t.text[static_cast<size_t>(i)]), i == t.hot ? hotAttr : attr});
  return t.hot >= 0 && t.hot < n ? x + t.hot : x;
}

// Text longer than the width starts at x whatever the alignment, so it loses its end and not its
// start. Centred, an odd blank goes to the right: 5 characters in 10 columns start at x + 2.
int alignedStart(int x, int width, int len, Align a) {
  if (a == Align::Right) return x + std::max(0, width - len);
  if (a == Align::Center) return x + std::max(0, (width - len) / 2);
  return x;
}

void drawScrollBar(TextScreen& s, int x, int y, int rows, int count, int top, uint8_t attr) {
  constexpr uint8_t kUpArrow = 0x18, kTrack = 0xB0, kThumb = 0xDB;
  s.set(x, y, {kUpArrow, attr});
  // A single row has space for the up arrow only; two rows hold both arrows and no track.
  if (rows < 2) return;
  s.set(x, y + rows - 1, {kDownArrow, attr});
  int track = rows - 2;
  for (int r = 0; r < track; ++r) s.set(x, y + 1 + r, {kTrack, attr});
  if (track <= 0) return;
  s.set(x, y + 1 + scrollThumbRow(rows, count, top), {kThumb, attr});
}

// Counts from the first track row, below the up arrow. With 10 rows and 30 lines the track has 8
// rows and top runs to 20: top 0 gives 0, 10 gives 3, 20 gives 7. The lower limit of 1 on maxTop
// prevents a division by zero when all the lines fit.
int scrollThumbRow(int rows, int count, int top) {
  const int track = rows - 2, maxTop = std::max(1, count - rows);
  return std::clamp(top * (track - 1) / maxTop, 0, std::max(track - 1, 0));
}

namespace {

uint8_t menuAttr() {
  const Colors& c = Engine::instance().colors;
  return makeAttr(c.menuFg, c.menuBg);
}

uint8_t menuHotAttr() {
  const Colors& c = Engine::instance().colors;
  return makeAttr(standOut(c.menuFg), c.menuBg);
}

void drawMenuBar(TextScreen& s, const Form& f) {
  s.fill(f.clientLeft(), menuBarRow(f), clientWidth(f), 1, ' ', menuAttr());
  const auto& titles = f.menu();
  for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
    HotText t = parseCaption(titles[static_cast<size_t>(i)].caption);
    // One column in, past the blank that menuTitleWidth counts before the text.
    drawHot(s, menuTitleCol(f, i) + 1, menuBarRow(f), t, static_cast<int>(t.text.size()), menuAttr(),
            menuHotAttr());
  }
}

void drawTitle(TextScreen& s, const Form& f, bool active) {
  const Colors& c = Engine::instance().colors;
  uint8_t attr = active ? makeAttr(c.titleFg, c.titleBg) : makeAttr(f.ForeColor(), f.BackColor());
  int inner = f.Width() - 2;
  s.fill(f.Left() + 1, f.Top(), inner, 1, ' ', attr);
  // Leaves at least one blank on either side. The limit at 0 matters on a very narrow form: a
  // negative length cast to size_t would be huge and cut nothing.
  std::string caption = f.Caption().substr(0, static_cast<size_t>(std::max(inner - 2, 0)));
  s.putText(f.Left() + 1 + (inner - static_cast<int>(caption.size())) / 2, f.Top(), caption, attr);
}

// A control held down with the mouse: its colours the other way round.
void drawPressed(TextScreen& s, const Box& b) {
  for (int row = b.top; row < b.top + b.height; ++row)
    for (int col = b.left; col < b.left + b.width; ++col) {
      if (col < 0 || row < 0 || col >= screen::kCols || row >= screen::kRows) continue;
      screen::Cell cell = s.at(col, row);
      // Turns round the colours already on the screen, so the control must have been drawn first
      // in the same frame; a second call would undo the effect.
      cell.attr = inverted(cell.attr);
      s.set(col, row, cell);
    }
}

}  // namespace

int menuBarRow(const Form& f) { return f.Top() + (hasBorder(f) ? 1 : 0); }

// A title takes its text and a blank on either side.
static int menuTitleWidth(const MenuItem& title) { return static_cast<int>(parseCaption(title.caption).text.size()) + 2; }

// Adds up the widths of the titles before this one. With the client area at column 1, "&File"
// takes 6 columns (the & is not shown), so the next title starts at 7.
int menuTitleCol(const Form& f, int title) {
  int col = f.clientLeft();
  auto& titles = f.menu();
  for (int i = 0; i < title && i < static_cast<int>(titles.size()); ++i) col += menuTitleWidth(titles[static_cast<size_t>(i)]);
  return col;
}

// The blanks round a title belong to it, so neighbouring titles leave no gap between them. Gives
// -1 off the bar's row or past the last title.
int menuTitleAt(const Form& f, int col, int row) {
  if (!hasMenu(f) || row != menuBarRow(f)) return -1;
  const auto& titles = f.menu();
  for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
    int x = menuTitleCol(f, i);
    if (col >= x && col < x + menuTitleWidth(titles[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

// The title must be a valid index into the form's menu; it is not checked here.
Box menuBox(const Form& f, int title) {
  const MenuItem& t = f.menu()[static_cast<size_t>(title)];
  int width = 0;
  for (const MenuItem& item : t.items) {
    int w = static_cast<int>(parseCaption(item.caption).text.size());
    // At least three blanks keep a shortcut apart from its caption: "Open" with "Ctrl+O" needs 4 +
    // 3 + 6 = 13 columns, and 17 with the border and a blank on each side.
    if (!item.shortcut.empty()) w += 3 + static_cast<int>(item.shortcut.size());
    width = std::max(width, w);
  }
  width += 4;
  int height = static_cast<int>(t.items.size()) + 2;
  // A menu that would run off the right edge moves left until it fits; one wider than the screen
  // starts at column 0.
  int left = std::clamp(menuTitleCol(f, title), 0, std::max(0, screen::kCols - width));
  return {left, menuBarRow(f) + 1, width, height};
}

// Each step paints over the one before: the fill would wipe out a border drawn earlier, and the
// title replaces part of the border's top line.
void drawForm(TextScreen& s, Form& f, bool active) {
  if (f.Shadow()) drawShadow(s, {f.Left(), f.Top(), f.Width(), f.Height()});
  uint8_t attr = makeAttr(f.ForeColor(), f.BackColor());
  s.fill(f.Left(), f.Top(), f.Width(), f.Height(), ' ', attr);
  if (hasBorder(f)) {
    const Colors& c = Engine::instance().colors;
    drawBox(s, f.Left(), f.Top(), f.Width(), f.Height(), active ? makeAttr(c.activeBorderFg, c.activeBorderBg) : attr);
    if (f.TitleBar()) drawTitle(s, f, active);
  }
  if (hasMenu(f)) drawMenuBar(s, f);
  for (const auto& c : f.controls()) {
    if (!c->effectivelyVisible()) continue;
    c->draw(s, active && c->hasFocus() && f.shown());  // only where the keys go
    if (c->actsOnRelease() && c->held()) drawPressed(s, c->screenBox());
  }
}

void drawMenuView(TextScreen& s) {
  const MenuView& m = state().menu;
  if (!m.form || m.title < 0) return;
  Form& f = *m.form;
  const MenuItem& title = f.menu()[static_cast<size_t>(m.title)];
  HotText t = parseCaption(title.caption);
  int col = menuTitleCol(f, m.title);
  // The added blanks make the highlight cover the title's full width, and move the hot letter one
  // place on.
  HotText padded{" " + t.text + " ", t.hot >= 0 ? t.hot + 1 : -1};
  drawHot(s, col, menuBarRow(f), padded, static_cast<int>(padded.text.size()), focusAttr(),
          focusAttr());
  if (!m.dropped) return;
  Box b = menuBox(f, m.title);
  drawShadow(s, b);
  s.fill(b.left, b.top, b.width, b.height, ' ', menuAttr());
  drawBox(s, b.left, b.top, b.width, b.height, menuAttr());
  for (int i = 0; i < static_cast<int>(title.items.size()); ++i) {
    const MenuItem& item = title.items[static_cast<size_t>(i)];
    int row = b.top + 1 + i;
    if (item.caption == "-") {
      // The separator's ends replace the border cells on this row, so the box must be drawn before
      // the items.
      s.set(b.left, row, {0xC3, menuAttr()});
      s.fill(b.left + 1, row, b.width - 2, 1, 0xC4, menuAttr());
      s.set(b.left + b.width - 1, row, {0xB4, menuAttr()});
      continue;
    }
    bool chosen = i == m.item;
    uint8_t a = chosen ? focusAttr() : menuAttr();
    uint8_t hot = chosen ? focusAttr() : menuHotAttr();
    // Set after the chosen colours, so a disabled item looks the same whether or not it is the
    // current one.
    if (!item.Enabled) a = hot = makeAttr(greyed(Engine::instance().colors.menuBg), Engine::instance().colors.menuBg);
    s.fill(b.left + 1, row, b.width - 2, 1, ' ', a);
    drawHot(s, b.left + 2, row, parseCaption(item.caption), b.width - 4, a, hot);
    if (!item.shortcut.empty())
      s.putText(b.left + b.width - 2 - static_cast<int>(item.shortcut.size()), row, item.shortcut, a);
  }
}

void drawDropDown(TextScreen& s) {
  if (const DriveList* d = state().dropped) d->drawDropDown(s);
}

// The text cursor sits where the focused control puts it: on its hot letter or
// caption, on the highlighted list line, at the insertion point of a text box.
void placeCursor(TextScreen& s, Form* active) {
  Control* c = active ? active->focused() : nullptr;
  // An open menu or drop-down hides the cursor even though the control underneath keeps the focus.
  if (!c || state().menu.title >= 0 || state().dropped || !c->effectivelyVisible()) {
    s.showCursor(false);
    return;
  }
  CursorPos at = c->cursor();
  s.locate(at.col, at.row);
  s.showCursor(true);
}

namespace {

// A top of -1 means no rows yet. The bottom is inclusive: a box at row 3, 4 high, gives 3 to 6.
// Empty boxes change nothing.
void addRows(int& top, int& bottom, const Box& b) {
  if (b.height <= 0) return;
  top = top < 0 ? b.top : std::min(top, b.top);
  bottom = std::max(bottom, b.top + b.height - 1);
}

}  // namespace

// What is open on top decides: a drop-down, else a menu, else the active form. With none of them
// both ends stay -1.
void markWantedRows(TextScreen& s, Form* active) {
  int top = -1, bottom = -1;
  const MenuView& m = state().menu;
  if (const DriveList* d = state().dropped) {
    addRows(top, bottom, d->dropBox());
  } else if (m.form && m.title >= 0) {
    // Only the rows count here; the column and width are fillers.
    addRows(top, bottom, {0, menuBarRow(*m.form), 1, 1});
    if (m.dropped) addRows(top, bottom, menuBox(*m.form, m.title));
  } else if (active) {
    // A form taller than the rows the terminal shows is not asked for whole; the focused control's
    // rows are then the only ones wanted.
    if (active->Height() <= Engine::instance().ScreenHeight())
      addRows(top, bottom, {active->Left(), active->Top(), active->Width(), active->Height()});
    if (Control* c = active->focused(); c && c->effectivelyVisible()) addRows(top, bottom, c->screenBox());
  }
  s.setWantedRows(top, bottom);
}

namespace {

// One character in one colour across the row: nothing on it to read.
bool plainRow(const TextScreen& s, int row) {
  for (int col = 1; col < screen::kCols; ++col)
    if (!(s.at(col, row) == s.at(0, row))) return false;
  return true;
}

}  // namespace

void markWantedRowsOfBareScreen(TextScreen& s) {
  // With nothing to read on the first row but something on the last, the first is the one to give
  // up. In any other case no rows are preferred.
  if (plainRow(s, 0) && !plainRow(s, screen::kRows - 1)) s.setWantedRows(1, screen::kRows - 1);
  else s.setWantedRows(-1, -1);
}

}  // namespace forms::detail
