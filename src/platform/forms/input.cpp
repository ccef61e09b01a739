// Keys, mouse and pasted text: how an event finds the part of a form it is for.
//
// Event routing, in this order, always on the active (top-most) form:
//  1. Pre-process keys: Ctrl+letter runs a menu item's shortcut; Alt+letter opens
//     a menu title or acts on the control with that hot key; F10 (or Alt alone)
//     opens the menu bar; Tab and Shift+Tab move through the tab stops.
//  2. The focused control: its KeyDown runs first (a handler that sets the key
//     code to 0 swallows the key), then the control's own keys.
//  3. Post-process: Esc presses the cancel button.
// The mouse goes to the menu bar or to the control under the pointer; clicks
// outside the active form are ignored (a modal form keeps the input). Menus and a
// dropped-down drive list run their own small loops and take every event while open.
#include <algorithm>
#include <cctype>

#include "platform/forms/internal.h"

namespace forms::detail {

namespace {

using term::KeyEvent;
using term::MouseEvent;

constexpr int kKeyF4 = term::kKeyF1 + 3;
constexpr int kWheelStep = 3;

bool isPlain(const KeyEvent& k) { return (k.shift & (term::kCtrl | term::kAlt)) == 0; }
bool isPrintable(uint8_t ch) { return ch >= 32 && ch != 127; }
char upper(int c) { return static_cast<char>(std::toupper(c)); }

// --- Pressing and choosing ------------------------------------------------------

void choose(OptionButton& o) {
  bool changed = o.Value() == 0;
  o.SetFocus();
  o.SetValue(-1);
  if (changed) fire(o.Click);
}

void toggle(CheckBox& c) {
  c.SetFocus();
  c.SetValue(c.Value() ? 0 : 1);
  fire(c.Click);
}

// What Alt+hot key (or a click) does to a control.
void activate(Form& f, Control& c) {
  switch (c.kind()) {
    case Kind::CommandButton:
      c.SetFocus();
      if (c.hasFocus()) fire(c.Click);
      break;
    case Kind::OptionButton: choose(static_cast<OptionButton&>(c)); break;
    case Kind::CheckBox: toggle(static_cast<CheckBox&>(c)); break;
    case Kind::Frame:
      if (Control* inside = firstStopInside(f, c)) inside->SetFocus();
      break;
    case Kind::Label:
      if (Control* next = stopAfter(f, c)) next->SetFocus();
      break;
    default: c.SetFocus(); break;
  }
}

bool hotKeyControl(Form& f, char letter) {
  for (const auto& c : f.controls()) {
    if (!effectivelyVisible(*c) || !effectivelyEnabled(*c)) continue;
    if (parseCaption(c->Caption()).key() == letter) {
      activate(f, *c);
      return true;
    }
  }
  return false;
}

int menuTitleWithHotKey(Form& f, char letter) {
  auto& titles = Access::menu(f);
  for (size_t i = 0; i < titles.size(); ++i)
    if (parseCaption(titles[i].caption).key() == letter) return static_cast<int>(i);
  return -1;
}

bool runShortcut(Form& f, const KeyEvent& k) {
  for (MenuItem& title : Access::menu(f))
    for (MenuItem& item : title.items)
      if (item.Enabled && item.shortcutKey != 0 && upper(item.shortcutKey) == k.keyCode) {
        fire(item.Click);
        return true;
      }
  return false;
}

void tabMove(Form& f, bool back) {
  auto stops = tabStops(f);
  if (stops.empty()) return;
  auto it = std::find(stops.begin(), stops.end(), f.focused());
  int n = static_cast<int>(stops.size());
  int i = it == stops.end() ? (back ? 0 : -1) : static_cast<int>(it - stops.begin());
  stops[static_cast<size_t>((i + (back ? -1 : 1) + n) % n)]->SetFocus();
}

bool pressCancel(Form& f) {
  for (const auto& c : f.controls())
    if (c->kind() == Kind::CommandButton && static_cast<CommandButton&>(*c).Cancel() && canFocus(*c)) {
      fire(c->Click);
      return true;
    }
  return false;
}

// --- Lists ---------------------------------------------------------------------

int navigate(int current, int count, int page, const KeyEvent& k) {
  switch (k.keyCode) {
    case term::kKeyUp: return std::max(current - 1, 0);
    case term::kKeyDown: return std::min(current + 1, count - 1);
    case term::kKeyPageUp: return std::max(current - page, 0);
    case term::kKeyPageDown: return std::min(std::max(current, 0) + page, count - 1);
    case term::kKeyHome: return 0;
    case term::kKeyEnd: return count - 1;
    default: return -2;  // not a moving key
  }
}

// The next entry after current whose first letter is ch, wrapping round.
int byFirstLetter(int current, int count, char ch, const std::function<const std::string&(int)>& text) {
  for (int step = 1; step <= count; ++step) {
    int i = (std::max(current, -1) + step + count) % count;
    const std::string& s = text(i);
    size_t p = s.find_first_not_of(' ');
    if (p != std::string::npos && upper(s[p]) == upper(ch)) return i;
  }
  return -2;
}

bool listKey(ListBox& l, const KeyEvent& k) {
  if (l.ListCount() == 0) return false;
  int to = navigate(l.ListIndex(), l.ListCount(), listRows(l), k);
  if (to == -2 && isPlain(k) && isPrintable(k.ch) && k.ch != ' ')
    to = byFirstLetter(l.ListIndex(), l.ListCount(), static_cast<char>(k.ch), [&](int i) -> const std::string& { return l.List(i); });
  if (to == -2) return false;
  listMoveTo(l, to, true);
  return true;
}

void openDirEntry(DirList& d) {
  if (d.ListIndex() < 0 || d.ListIndex() >= d.ListCount()) return;
  std::string path = d.entry(d.ListIndex()).path;
  d.SetPath(path);
}

bool dirKey(DirList& d, const KeyEvent& k) {
  if (k.keyCode == term::kKeyReturn) {
    openDirEntry(d);
    return true;
  }
  if (d.ListCount() == 0) return false;
  int to = navigate(d.ListIndex(), d.ListCount(), listRows(d), k);
  if (to == -2 && isPlain(k) && isPrintable(k.ch) && k.ch != ' ')
    to = byFirstLetter(d.ListIndex(), d.ListCount(), static_cast<char>(k.ch),
                       [&](int i) -> const std::string& { return d.entry(i).name; });
  if (to == -2) return false;
  dirMoveTo(d, to);
  return true;
}

void pickDrive(DriveList& d, char letter) {
  std::string name = {static_cast<char>(std::tolower(static_cast<unsigned char>(letter))), ':'};
  if (name == d.Drive()) return;
  Access::drive(d) = name;
  fire(d.Change);
}

bool driveKey(DriveList& d, const KeyEvent& k) {
  bool alt = (k.shift & term::kAlt) != 0;
  if (k.keyCode == term::kKeyReturn || k.keyCode == term::kKeySpace || k.keyCode == kKeyF4 ||
      (alt && k.keyCode == term::kKeyDown)) {
    runDropDown(d);
    return true;
  }
  auto drives = Engine::instance().fileSystem.drives();
  // A typed letter picks the drive of that name, as in the drop-down.
  if (isPlain(k) && isPrintable(k.ch) && k.ch != ' ') {
    if (std::find(drives.begin(), drives.end(), upper(k.ch)) == drives.end()) return false;
    pickDrive(d, upper(k.ch));
    return true;
  }
  if (k.keyCode != term::kKeyUp && k.keyCode != term::kKeyDown) return false;
  if (drives.empty()) return true;
  auto it = std::find(drives.begin(), drives.end(), upper(d.Drive()[0]));
  int i = it == drives.end() ? 0 : static_cast<int>(it - drives.begin());
  i = std::clamp(i + (k.keyCode == term::kKeyDown ? 1 : -1), 0, static_cast<int>(drives.size()) - 1);
  pickDrive(d, drives[static_cast<size_t>(i)]);
  return true;
}

// --- Text boxes ------------------------------------------------------------------

int fieldWidth(const TextBox& t) { return std::max(t.Height() >= 3 ? t.Width() - 2 : t.Width(), 1); }

// Keeps the insertion point inside the shown part of the text.
void scrollIntoView(TextBox& t) {
  t.SetSelStart(std::clamp(t.SelStart(), 0, static_cast<int>(t.Text().size())));
  int& first = Access::scroll(t);
  int w = fieldWidth(t);
  if (t.SelStart() < first) first = t.SelStart();
  if (t.SelStart() >= first + w) first = t.SelStart() - w + 1;
  first = std::max(first, 0);
}

void insertText(TextBox& t, std::string_view text) {
  scrollIntoView(t);
  for (char c : text) {
    if (!isPrintable(static_cast<uint8_t>(c))) continue;
    size_t at = static_cast<size_t>(t.SelStart());
    bool overwrite = !state().insertMode && at < t.Text().size();
    if (!overwrite && t.MaxLength() > 0 && static_cast<int>(t.Text().size()) >= t.MaxLength()) break;
    if (overwrite) Access::text(t)[at] = c;
    else Access::text(t).insert(at, 1, c);
    ++Access::selStart(t);
  }
  scrollIntoView(t);
}

bool textKey(TextBox& t, const KeyEvent& k) {
  scrollIntoView(t);
  size_t at = static_cast<size_t>(t.SelStart());
  switch (k.keyCode) {
    case term::kKeyLeft: t.SetSelStart(std::max(t.SelStart() - 1, 0)); break;
    case term::kKeyRight: t.SetSelStart(std::min(t.SelStart() + 1, static_cast<int>(t.Text().size()))); break;
    case term::kKeyHome: t.SetSelStart(0); break;
    case term::kKeyEnd: t.SetSelStart(static_cast<int>(t.Text().size())); break;
    case term::kKeyInsert: state().insertMode = !state().insertMode; break;
    case term::kKeyDelete:
      if (at < t.Text().size()) Access::text(t).erase(at, 1);
      break;
    case term::kKeyBack:
      if (at > 0) {
        Access::text(t).erase(at - 1, 1);
        --Access::selStart(t);
      }
      break;
    default:
      if (!isPlain(k) || !isPrintable(k.ch)) return false;
      insertText(t, std::string(1, static_cast<char>(k.ch)));
      return true;
  }
  scrollIntoView(t);
  return true;
}

bool controlKey(Control& c, const KeyEvent& k) {
  switch (c.kind()) {
    case Kind::CommandButton:
      if (k.keyCode != term::kKeyReturn && k.keyCode != term::kKeySpace) return false;
      fire(c.Click);
      return true;
    case Kind::OptionButton: {
      auto& o = static_cast<OptionButton&>(c);
      if (k.keyCode == term::kKeySpace) {
        choose(o);
        return true;
      }
      int step = (k.keyCode == term::kKeyDown || k.keyCode == term::kKeyRight) ? 1
                 : (k.keyCode == term::kKeyUp || k.keyCode == term::kKeyLeft) ? -1 : 0;
      if (step == 0) return false;
      auto group = optionGroup(o);
      std::erase_if(group, [](OptionButton* b) { return !canFocus(*b); });
      auto it = std::find(group.begin(), group.end(), &o);
      if (it == group.end()) return true;
      int n = static_cast<int>(group.size());
      choose(*group[static_cast<size_t>((it - group.begin() + step + n) % n)]);
      return true;
    }
    case Kind::CheckBox:
      if (k.keyCode != term::kKeySpace) return false;
      toggle(static_cast<CheckBox&>(c));
      return true;
    case Kind::ListBox: return listKey(static_cast<ListBox&>(c), k);
    case Kind::DirList: return dirKey(static_cast<DirList&>(c), k);
    case Kind::DriveList: return driveKey(static_cast<DriveList&>(c), k);
    case Kind::TextBox: return textKey(static_cast<TextBox&>(c), k);
    default: return false;
  }
}

// --- Mouse ------------------------------------------------------------------------

// The control under the pointer: the last drawn wins, so a control inside a
// frame is found before the frame.
Control* controlAt(Form& f, int col, int row) {
  const auto& cs = f.controls();
  for (auto it = cs.rbegin(); it != cs.rend(); ++it)
    if (effectivelyVisible(**it) && contains(**it, col, row)) return it->get();
  return nullptr;
}

bool onForm(const Form& f, int col, int row) {
  return col >= f.Left() && col < f.Left() + f.Width() && row >= f.Top() && row < f.Top() + f.Height();
}

void scrollBy(Control& c, int delta) {
  if (c.kind() == Kind::ListBox) {
    auto& l = static_cast<ListBox&>(c);
    Access::top(l) = std::clamp(l.TopIndex() + delta, 0, std::max(0, l.ListCount() - listRows(l)));
  } else if (c.kind() == Kind::DirList) {
    auto& d = static_cast<DirList&>(c);
    Access::top(d) = std::clamp(d.TopIndex() + delta, 0, std::max(0, d.ListCount() - listRows(d)));
  }
}

// A press on a list: the scroll bar scrolls, a line selects, a double press on a
// line runs DblClick (or opens the directory).
void listPress(Control& c, const MouseEvent& m) {
  Box a = listArea(c);
  int rows = a.height;
  int count = c.kind() == Kind::ListBox ? static_cast<ListBox&>(c).ListCount() : static_cast<DirList&>(c).ListCount();
  int top = c.kind() == Kind::ListBox ? static_cast<ListBox&>(c).TopIndex() : static_cast<DirList&>(c).TopIndex();
  c.SetFocus();
  if (m.row < a.top || m.row >= a.top + rows) return;  // on the border
  if (needsScrollBar(count, rows) && m.col == screenLeft(c) + c.Width() - 1) {
    if (m.row == a.top) scrollBy(c, -1);
    else if (m.row == a.top + rows - 1) scrollBy(c, 1);
    else scrollBy(c, m.row - a.top < rows / 2 ? -rows : rows);
    return;
  }
  if (m.col < a.left || m.col >= a.left + a.width) return;
  int i = top + (m.row - a.top);
  if (i >= count) return;
  if (c.kind() == Kind::ListBox) {
    auto& l = static_cast<ListBox&>(c);
    listMoveTo(l, i, true);
    if (m.doubleClick) fire(l.DblClick);
  } else {
    auto& d = static_cast<DirList&>(c);
    dirMoveTo(d, i);
    if (m.doubleClick) openDirEntry(d);
  }
}

void textPress(TextBox& t, const MouseEvent& m) {
  t.SetFocus();
  int fieldLeft = screenLeft(t) + (t.Height() >= 3 ? 1 : 0);
  t.SetSelStart(Access::scroll(t) + std::max(m.col - fieldLeft, 0));
  scrollIntoView(t);
}

void controlPress(Form& f, Control& c, const MouseEvent& m) {
  if (!effectivelyEnabled(c)) return;
  switch (c.kind()) {
    case Kind::ListBox:
    case Kind::DirList: listPress(c, m); break;
    case Kind::DriveList:
      c.SetFocus();
      runDropDown(static_cast<DriveList&>(c));
      break;
    case Kind::TextBox: textPress(static_cast<TextBox&>(c), m); break;
    case Kind::Frame: break;
    case Kind::Label: break;
    case Kind::CheckBox:
    case Kind::OptionButton:
    case Kind::CommandButton: activate(f, c); break;
  }
}

int menuTitleAt(Form& f, int col, int row) {
  if (!hasMenu(f) || row != f.Top() + (hasBorder(f) ? 1 : 0)) return -1;
  auto& titles = Access::menu(f);
  for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
    int x = menuTitleCol(f, i);
    int w = static_cast<int>(parseCaption(titles[static_cast<size_t>(i)].caption).text.size()) + 2;
    if (col >= x && col < x + w) return i;
  }
  return -1;
}

// The program may have disabled or hidden the focused control since: the focus
// moves on to the next stop, so no key reaches a control that cannot take it.
void keepFocusUsable(Form& f) {
  Control* c = f.focused();
  if (!c || canFocus(*c)) return;
  Control* next = stopAfter(f, *c);
  if (!next) {
    auto stops = tabStops(f);
    next = stops.empty() ? nullptr : stops.front();
  }
  moveFocus(f, next);
}

}  // namespace

void listMoveTo(ListBox& l, int index, bool userAction) {
  int count = l.ListCount();
  int to = count == 0 ? -1 : std::clamp(index, -1, count - 1);
  bool changed = to != l.ListIndex();
  Access::listIndex(l) = to;
  int rows = listRows(l);
  int& top = Access::top(l);
  if (to >= 0) {
    if (to < top) top = to;
    if (to >= top + rows) top = to - rows + 1;
  }
  top = std::clamp(top, 0, std::max(0, count - rows));
  if (changed && userAction) fire(l.Click);
}

void dirMoveTo(DirList& d, int index) {
  int count = d.ListCount(), rows = listRows(d);
  Access::listIndex(d) = count == 0 ? 0 : std::clamp(index, 0, count - 1);
  int& top = Access::top(d);
  if (d.ListIndex() < top) top = d.ListIndex();
  if (d.ListIndex() >= top + rows) top = d.ListIndex() - rows + 1;
  top = std::clamp(top, 0, std::max(0, count - rows));
}

bool handleKey(Form& f, const KeyEvent& k) {
  bool ctrl = (k.shift & term::kCtrl) != 0, alt = (k.shift & term::kAlt) != 0;
  if (ctrl && !alt && k.keyCode >= 'A' && k.keyCode <= 'Z' && runShortcut(f, k)) return true;
  if (alt && !ctrl && k.keyCode >= '0' && k.keyCode <= 'Z') {
    char letter = upper(k.keyCode);
    int title = menuTitleWithHotKey(f, letter);
    if (title >= 0) {
      runMenu(f, title, true);
      return true;
    }
    if (hotKeyControl(f, letter)) return true;
  }
  if (k.keyCode == kKeyF10 || (k.keyCode == kKeyAlt && !ctrl)) {
    if (hasMenu(f)) runMenu(f, 0, false);
    return true;
  }
  keepFocusUsable(f);
  if (k.keyCode == term::kKeyTab && !ctrl && !alt) {
    tabMove(f, (k.shift & term::kShift) != 0);
    return true;
  }

  if (Control* c = f.focused()) {
    int code = k.keyCode;
    if (c->KeyDown) {
      c->KeyDown(code, k.shift);
      if (code == 0) return true;
      // The handler may have closed the form or moved the focus: the key is spent.
      if (!f.loaded() || !f.shown() || f.focused() != c) return true;
    }
    KeyEvent passed = k;
    passed.keyCode = code;
    if (controlKey(*c, passed)) return true;
  }
  if (k.keyCode == term::kKeyEscape) return pressCancel(f);
  return false;
}

void handleMouse(Form& f, const MouseEvent& m) {
  if (!onForm(f, m.col, m.row)) return;
  if (m.kind == MouseEvent::kWheelUp || m.kind == MouseEvent::kWheelDown) {
    if (Control* c = controlAt(f, m.col, m.row)) scrollBy(*c, m.kind == MouseEvent::kWheelUp ? -kWheelStep : kWheelStep);
    return;
  }
  if (m.kind != MouseEvent::kPress || m.button != 0) return;
  int title = menuTitleAt(f, m.col, m.row);
  if (title >= 0) {
    runMenu(f, title, true);
    return;
  }
  if (Control* c = controlAt(f, m.col, m.row)) controlPress(f, *c, m);
}

void handlePaste(Form& f, const term::PasteEvent& p) {
  Control* c = f.focused();
  if (!c || c->kind() != Kind::TextBox) return;
  // Pasted line breaks end nothing here: a one-line box takes the text joined.
  std::string text;
  for (char ch : p.text)
    if (ch != '\r' && ch != '\n') text.push_back(ch);
  insertText(static_cast<TextBox&>(*c), text);
}

}  // namespace forms::detail
