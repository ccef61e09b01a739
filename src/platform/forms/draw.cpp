// Drawing forms, controls, menus and the drive drop-down into the text screen.
#include <algorithm>

#include "platform/forms/internal.h"

namespace forms::detail {

namespace {

using screen::makeAttr;
using screen::TextScreen;

constexpr uint8_t kBullet = 0x07, kTick = 0xFB;
constexpr uint8_t kUpArrow = 0x18, kDownArrow = 0x19, kTrack = 0xB0, kThumb = 0xDB;
constexpr uint8_t kOpenMark = 0x1F, kClosedMark = 0x10;
constexpr uint8_t kFocusLeft = 0x10, kFocusRight = 0x11;

struct BoxChars { uint8_t tl, tr, bl, br, h, v; };
constexpr BoxChars kSingle{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr BoxChars kDouble{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

// A colour that stands out against fg: bright white, or yellow on bright white text.
int standOut(int fg) { return fg == 15 ? 14 : 15; }
int greyed(int bg) { return bg == 8 ? 7 : 8; }

void drawBox(TextScreen& s, int x, int y, int w, int h, uint8_t attr, const BoxChars& b = kSingle) {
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

// A one-cell shadow right of and below a box, as DOS menus and dialogs cast it:
// the characters beneath stay, their colours go dark. Only the cells on the
// screen are touched.
void drawShadow(TextScreen& s, const Box& b) {
  constexpr uint8_t kShadowAttr = 0x08;
  auto darken = [&](int col, int row) {
    if (col < 0 || col >= screen::kCols || row < 0 || row >= screen::kRows) return;
    s.set(col, row, {s.at(col, row).ch, kShadowAttr});
  };
  for (int row = b.top + 1; row <= b.top + b.height; ++row) darken(b.left + b.width, row);
  for (int col = b.left + 1; col < b.left + b.width; ++col) darken(col, b.top + b.height);
}

// Text cut to width, the hot letter in its own colour. Returns the hot letter's column.
int drawHot(TextScreen& s, int x, int y, const HotText& t, int width, uint8_t attr, uint8_t hotAttr) {
  int n = std::min(static_cast<int>(t.text.size()), std::max(width, 0));
  for (int i = 0; i < n; ++i)
    s.set(x + i, y, {static_cast<uint8_t>(t.text[static_cast<size_t>(i)]), i == t.hot ? hotAttr : attr});
  return t.hot >= 0 && t.hot < n ? x + t.hot : x;
}

int alignedStart(int x, int width, int len, Align a) {
  if (a == Align::Right) return x + std::max(0, width - len);
  if (a == Align::Center) return x + std::max(0, (width - len) / 2);
  return x;
}

struct Look {
  uint8_t text, hot;
};

// The colours of a caption: greyed when disabled, brighter when focused.
Look captionLook(const Control& c, bool focused) {
  if (!effectivelyEnabled(c)) {
    uint8_t a = makeAttr(greyed(c.BackColor()), c.BackColor());
    return {a, a};
  }
  int fg = focused ? standOut(c.ForeColor()) : c.ForeColor();
  return {makeAttr(fg, c.BackColor()), makeAttr(standOut(fg), c.BackColor())};
}

void drawButton(TextScreen& s, const CommandButton& b, bool focused) {
  int x = screenLeft(b), y = screenTop(b), w = b.Width(), h = std::max(b.Height(), 1);
  uint8_t attr = makeAttr(effectivelyEnabled(b) ? b.ForeColor() : greyed(b.BackColor()), b.BackColor());
  s.fill(x, y, w, h, ' ', attr);
  HotText t = parseCaption(b.Caption());
  Look look = captionLook(b, focused);
  int row = y, inner = w - 2;
  if (h >= 3) {
    drawBox(s, x, y, w, h, focused ? look.text : attr, focused ? kDouble : kSingle);
    row = y + h / 2;
  } else {
    s.set(x, y, {focused ? kFocusLeft : static_cast<uint8_t>('<'), attr});
    s.set(x + w - 1, y, {focused ? kFocusRight : static_cast<uint8_t>('>'), attr});
  }
  int len = std::min(static_cast<int>(t.text.size()), inner);
  drawHot(s, x + 1 + (inner - len) / 2, row, t, inner, look.text, look.hot);
}

void drawMarked(TextScreen& s, const Control& c, bool focused, char open, uint8_t mark, char close) {
  int x = screenLeft(c), y = screenTop(c);
  uint8_t attr = makeAttr(effectivelyEnabled(c) ? c.ForeColor() : greyed(c.BackColor()), c.BackColor());
  s.fill(x, y, c.Width(), std::max(c.Height(), 1), ' ', attr);
  s.set(x, y, {static_cast<uint8_t>(open), attr});
  s.set(x + 1, y, {mark, attr});
  s.set(x + 2, y, {static_cast<uint8_t>(close), attr});
  Look look = captionLook(c, focused);
  drawHot(s, x + 4, y, parseCaption(c.Caption()), c.Width() - 4, look.text, look.hot);
}

void drawLabel(TextScreen& s, const Label& l) {
  int x = screenLeft(l), y = screenTop(l), h = std::max(l.Height(), 1);
  s.fill(x, y, l.Width(), h, ' ', makeAttr(l.ForeColor(), l.BackColor()));
  HotText t = parseCaption(l.Caption());
  Look look = captionLook(l, false);
  // Longer captions run on to the label's further rows: broken at blanks, or
  // (Wrap::Chars) filling every row to its end, blanks and all.
  const bool words = l.WrapMode() == Wrap::Words;
  size_t pos = 0;
  for (int row = 0; row < h && pos < t.text.size(); ++row) {
    size_t take = std::min(t.text.size() - pos, static_cast<size_t>(std::max(l.Width(), 0)));
    if (take == 0) break;
    if (words && row + 1 < h && pos + take < t.text.size()) {
      size_t blank = t.text.rfind(' ', pos + take);
      if (blank != std::string::npos && blank > pos) take = blank - pos;
    }
    HotText part{t.text.substr(pos, take), t.hot - static_cast<int>(pos)};
    if (part.hot >= static_cast<int>(take)) part.hot = -1;
    int start = alignedStart(x, l.Width(), static_cast<int>(take), l.Alignment());
    drawHot(s, start, y + row, part, l.Width(), look.text, look.hot);
    pos += take;
    while (words && pos < t.text.size() && t.text[pos] == ' ') ++pos;
  }
}

void drawFrame(TextScreen& s, const Frame& f) {
  int x = screenLeft(f), y = screenTop(f);
  uint8_t attr = makeAttr(f.ForeColor(), f.BackColor());
  s.fill(x, y, f.Width(), f.Height(), ' ', attr);
  drawBox(s, x, y, f.Width(), f.Height(), attr);
  HotText t = parseCaption(f.Caption());
  if (t.text.empty()) return;
  Look look = captionLook(f, false);
  HotText padded{" " + t.text + " ", t.hot >= 0 ? t.hot + 1 : -1};
  drawHot(s, x + 1, y, padded, f.Width() - 2, look.text, look.hot);
}

void drawScrollBar(TextScreen& s, int x, int y, int rows, int count, int top, uint8_t attr) {
  s.set(x, y, {kUpArrow, attr});
  if (rows < 2) return;
  s.set(x, y + rows - 1, {kDownArrow, attr});
  int track = rows - 2;
  for (int r = 0; r < track; ++r) s.set(x, y + 1 + r, {kTrack, attr});
  if (track <= 0) return;
  int maxTop = std::max(1, count - rows);
  int thumb = std::clamp(top * (track - 1) / maxTop, 0, track - 1);
  s.set(x, y + 1 + thumb, {kThumb, attr});
}

// Rows of text with a highlight bar in inverse colours and a scroll bar when needed.
template <class LineFn>
void drawRows(TextScreen& s, const Control& c, int count, int top, int selected, LineFn line) {
  int fg = effectivelyEnabled(c) ? c.ForeColor() : greyed(c.BackColor());
  uint8_t attr = makeAttr(fg, c.BackColor()), bar = makeAttr(c.BackColor(), fg);
  Box a = listArea(c);
  bool border = listHasBorder(c);
  s.fill(screenLeft(c), screenTop(c), c.Width(), std::max(c.Height(), 1), ' ', attr);
  if (border) drawBox(s, screenLeft(c), screenTop(c), c.Width(), c.Height(), attr);
  bool scroll = needsScrollBar(count, a.height);
  // A bordered list carries its scroll bar in its right border, as classic lists do.
  int textWidth = a.width - (scroll && !border ? 1 : 0);
  for (int r = 0; r < a.height && top + r < count; ++r) {
    int i = top + r;
    uint8_t rowAttr = i == selected ? bar : attr;
    s.fill(a.left, a.top + r, textWidth, 1, ' ', rowAttr);
    std::string text = line(i);
    s.putText(a.left, a.top + r, std::string_view(text).substr(0, static_cast<size_t>(std::max(textWidth, 0))),
              rowAttr);
  }
  if (scroll) drawScrollBar(s, screenLeft(c) + c.Width() - 1, a.top, a.height, count, top, attr);
}

void drawList(TextScreen& s, ListBox& l) {
  drawRows(s, l, l.ListCount(), l.TopIndex(), l.ListIndex(), [&](int i) { return l.List(i); });
}

void drawDir(TextScreen& s, DirList& d) {
  drawRows(s, d, d.ListCount(), d.TopIndex(), d.ListIndex(), [&](int i) {
    const DirList::Entry& e = d.entry(i);
    return std::string(static_cast<size_t>(e.depth), ' ') +
           static_cast<char>(e.open ? kOpenMark : kClosedMark) + e.name;
  });
}

void drawDrive(TextScreen& s, const DriveList& d) {
  int x = screenLeft(d), y = screenTop(d);
  int fg = effectivelyEnabled(d) ? d.ForeColor() : greyed(d.BackColor());
  uint8_t attr = makeAttr(fg, d.BackColor());
  s.fill(x, y, d.Width(), 1, ' ', attr);
  s.putText(x + 1, y, d.Drive(), attr);
  s.set(x + d.Width() - 1, y, {kDownArrow, makeAttr(d.BackColor(), fg)});
}

// The inner field of a text box: the whole row, or inside its border when it has one.
Box textField(const TextBox& t) {
  int x = screenLeft(t), y = screenTop(t);
  if (t.Height() >= 3) return {x + 1, y + 1, t.Width() - 2, 1};
  return {x, y, t.Width(), 1};
}

void drawTextBox(TextScreen& s, TextBox& t) {
  int x = screenLeft(t), y = screenTop(t);
  int fg = effectivelyEnabled(t) ? t.ForeColor() : greyed(t.BackColor());
  uint8_t attr = makeAttr(fg, t.BackColor());
  s.fill(x, y, t.Width(), std::max(t.Height(), 1), ' ', attr);
  if (t.Height() >= 3) drawBox(s, x, y, t.Width(), t.Height(), attr);
  Box field = textField(t);
  int first = std::clamp(Access::scroll(t), 0, static_cast<int>(t.Text().size()));
  s.putText(field.left, field.top,
            std::string_view(t.Text()).substr(static_cast<size_t>(first), static_cast<size_t>(std::max(field.width, 0))),
            attr);
}

void drawControl(TextScreen& s, Control& c) {
  if (!effectivelyVisible(c)) return;
  bool focused = c.hasFocus() && c.form().shown();
  switch (c.kind()) {
    case Kind::CommandButton: drawButton(s, static_cast<CommandButton&>(c), focused); break;
    case Kind::OptionButton:
      drawMarked(s, c, focused, '(', static_cast<OptionButton&>(c).Value() ? kBullet : ' ', ')');
      break;
    case Kind::CheckBox:
      drawMarked(s, c, focused, '[', static_cast<CheckBox&>(c).Value() ? kTick : ' ', ']');
      break;
    case Kind::ListBox: drawList(s, static_cast<ListBox&>(c)); break;
    case Kind::DriveList: drawDrive(s, static_cast<DriveList&>(c)); break;
    case Kind::DirList: drawDir(s, static_cast<DirList&>(c)); break;
    case Kind::Frame: drawFrame(s, static_cast<Frame&>(c)); break;
    case Kind::Label: drawLabel(s, static_cast<Label&>(c)); break;
    case Kind::TextBox: drawTextBox(s, static_cast<TextBox&>(c)); break;
  }
}

uint8_t menuAttr() {
  const Colors& c = Engine::instance().colors;
  return makeAttr(c.menuFg, c.menuBg);
}

uint8_t menuHotAttr() {
  const Colors& c = Engine::instance().colors;
  return makeAttr(standOut(c.menuFg), c.menuBg);
}

uint8_t selectedAttr() {
  const Colors& c = Engine::instance().colors;
  return makeAttr(c.menuSelectedFg, c.menuSelectedBg);
}

int menuBarRow(const Form& f) { return f.Top() + (hasBorder(f) ? 1 : 0); }

void drawMenuBar(TextScreen& s, Form& f) {
  s.fill(f.clientLeft(), menuBarRow(f), clientWidth(f), 1, ' ', menuAttr());
  auto& titles = Access::menu(f);
  for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
    HotText t = parseCaption(titles[static_cast<size_t>(i)].caption);
    drawHot(s, menuTitleCol(f, i) + 1, menuBarRow(f), t, static_cast<int>(t.text.size()), menuAttr(),
            menuHotAttr());
  }
}

void drawTitle(TextScreen& s, const Form& f, bool active) {
  const Colors& c = Engine::instance().colors;
  uint8_t attr = active ? makeAttr(c.titleFg, c.titleBg) : makeAttr(f.ForeColor(), f.BackColor());
  int inner = f.Width() - 2;
  s.fill(f.Left() + 1, f.Top(), inner, 1, ' ', attr);
  std::string caption = f.Caption().substr(0, static_cast<size_t>(std::max(inner - 2, 0)));
  s.putText(f.Left() + 1 + (inner - static_cast<int>(caption.size())) / 2, f.Top(), caption, attr);
}

}  // namespace

bool listHasBorder(const Control& c) { return c.Height() >= 3 && c.Width() >= 3; }

Box listArea(const Control& c) {
  int x = screenLeft(c), y = screenTop(c);
  if (listHasBorder(c)) return {x + 1, y + 1, c.Width() - 2, c.Height() - 2};
  return {x, y, c.Width(), std::max(c.Height(), 1)};
}

int listRows(const Control& c) { return listArea(c).height; }
bool needsScrollBar(int count, int rows) { return count > rows; }

int menuTitleCol(const Form& f, int title) {
  int col = f.clientLeft();
  auto& titles = Access::menu(const_cast<Form&>(f));
  for (int i = 0; i < title && i < static_cast<int>(titles.size()); ++i)
    col += static_cast<int>(parseCaption(titles[static_cast<size_t>(i)].caption).text.size()) + 2;
  return col;
}

Box menuBox(const Form& f, int title) {
  const MenuItem& t = Access::menu(const_cast<Form&>(f))[static_cast<size_t>(title)];
  int width = 0;
  for (const MenuItem& item : t.items) {
    int w = static_cast<int>(parseCaption(item.caption).text.size());
    if (!item.shortcut.empty()) w += 3 + static_cast<int>(item.shortcut.size());
    width = std::max(width, w);
  }
  width += 4;
  int height = static_cast<int>(t.items.size()) + 2;
  int left = std::clamp(menuTitleCol(f, title), 0, std::max(0, screen::kCols - width));
  return {left, menuBarRow(f) + 1, width, height};
}

Box dropBox(const DriveList& d, int count) {
  int top = screenTop(d) + 1;
  if (top + count > screen::kRows) top = std::max(0, screenTop(d) - count);
  return {screenLeft(d), top, d.Width(), count};
}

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
  for (const auto& c : f.controls()) drawControl(s, *c);
}

void drawMenuView(TextScreen& s) {
  const MenuView& m = state().menu;
  if (!m.form || m.title < 0) return;
  Form& f = *m.form;
  const MenuItem& title = Access::menu(f)[static_cast<size_t>(m.title)];
  HotText t = parseCaption(title.caption);
  int col = menuTitleCol(f, m.title);
  HotText padded{" " + t.text + " ", t.hot >= 0 ? t.hot + 1 : -1};
  drawHot(s, col, menuBarRow(f), padded, static_cast<int>(padded.text.size()), selectedAttr(),
          selectedAttr());
  if (!m.dropped) return;
  Box b = menuBox(f, m.title);
  drawShadow(s, b);
  s.fill(b.left, b.top, b.width, b.height, ' ', menuAttr());
  drawBox(s, b.left, b.top, b.width, b.height, menuAttr());
  for (int i = 0; i < static_cast<int>(title.items.size()); ++i) {
    const MenuItem& item = title.items[static_cast<size_t>(i)];
    int row = b.top + 1 + i;
    if (item.caption == "-") {
      s.set(b.left, row, {0xC3, menuAttr()});
      s.fill(b.left + 1, row, b.width - 2, 1, 0xC4, menuAttr());
      s.set(b.left + b.width - 1, row, {0xB4, menuAttr()});
      continue;
    }
    bool chosen = i == m.item;
    uint8_t a = chosen ? selectedAttr() : menuAttr();
    uint8_t hot = chosen ? selectedAttr() : menuHotAttr();
    if (!item.Enabled) a = hot = makeAttr(greyed(Engine::instance().colors.menuBg), Engine::instance().colors.menuBg);
    s.fill(b.left + 1, row, b.width - 2, 1, ' ', a);
    drawHot(s, b.left + 2, row, parseCaption(item.caption), b.width - 4, a, hot);
    if (!item.shortcut.empty())
      s.putText(b.left + b.width - 2 - static_cast<int>(item.shortcut.size()), row, item.shortcut, a);
  }
}

void drawDropView(TextScreen& s) {
  const DropView& d = state().drop;
  if (!d.list) return;
  const DriveList& l = *d.list;
  int n = static_cast<int>(d.drives.size());
  Box b = dropBox(l, n);
  drawShadow(s, b);
  uint8_t attr = makeAttr(l.ForeColor(), l.BackColor()), bar = makeAttr(l.BackColor(), l.ForeColor());
  for (int i = 0; i < n; ++i) {
    uint8_t a = i == d.index ? bar : attr;
    s.fill(b.left, b.top + i, b.width, 1, ' ', a);
    char name[3] = {static_cast<char>(d.drives[static_cast<size_t>(i)] - 'A' + 'a'), ':', 0};
    s.putText(b.left + 1, b.top + i, name, a);
  }
}

// The text cursor sits on the focused control: on its hot letter or caption,
// on the highlighted list line, at the insertion point of a text box.
void placeCursor(TextScreen& s, Form* active) {
  Control* c = active ? active->focused() : nullptr;
  if (!c || state().menu.title >= 0 || state().drop.list || !effectivelyVisible(*c)) {
    s.showCursor(false);
    return;
  }
  int x = screenLeft(*c), y = screenTop(*c);
  switch (c->kind()) {
    case Kind::CommandButton: {
      HotText t = parseCaption(c->Caption());
      int inner = c->Width() - 2, len = std::min(static_cast<int>(t.text.size()), inner);
      int row = c->Height() >= 3 ? y + c->Height() / 2 : y;
      s.locate(x + 1 + (inner - len) / 2 + std::max(t.hot, 0), row);
      break;
    }
    case Kind::OptionButton:
    case Kind::CheckBox: s.locate(x + 1, y); break;
    case Kind::ListBox: {
      auto& l = static_cast<ListBox&>(*c);
      Box lines = listArea(l);  // inside the border, where a bordered list draws its lines
      s.locate(lines.left, lines.top + std::max(l.ListIndex() - l.TopIndex(), 0));
      break;
    }
    case Kind::DirList: {
      auto& d = static_cast<DirList&>(*c);
      Box lines = listArea(d);
      s.locate(lines.left, lines.top + std::max(d.ListIndex() - d.TopIndex(), 0));
      break;
    }
    case Kind::DriveList: s.locate(x + 1, y); break;
    case Kind::TextBox: {
      auto& t = static_cast<TextBox&>(*c);
      Box field = textField(t);
      s.locate(field.left + std::clamp(t.SelStart() - Access::scroll(t), 0, std::max(field.width - 1, 0)), field.top);
      break;
    }
    default: break;
  }
  s.showCursor(true);
}

}  // namespace forms::detail
