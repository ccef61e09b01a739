// Keys, mouse and pasted text: how an event finds the part of a form it is for.
//
// Event routing, in this order, always on the active (top-most) form:
//  0. F1 opens the form's key help, whatever has the focus.
//  1. Pre-process keys: Ctrl+letter runs a menu item's shortcut; Alt+letter opens
//     a menu title or activates the control with that hot key; F10 (or Alt
//     alone) opens the menu bar; Tab and Shift+Tab move through the tab stops.
//  2. The focused control: its KeyDown runs first (a handler that sets the key
//     code to 0 swallows the key), then the control's own keys.
//  3. Post-process: Esc presses the cancel button.
// The mouse goes to the menu bar or to the control under the pointer; clicks
// outside the active form are ignored (a modal form keeps the input). Menus and a
// dropped-down drive list run their own small loops and take every event while open.
#include <algorithm>

#include "platform/forms/internal.h"

namespace forms::detail {

namespace {

using term::KeyEvent;
using term::MouseEvent;

constexpr int kWheelStep = 3;

bool hotKeyControl(Form& f, char letter) {
  for (const auto& c : f.controls()) {
    if (!c->effectivelyVisible() || !c->effectivelyEnabled()) continue;
    if (parseCaption(c->Caption()).key() == letter) {
      c->activate();
      return true;
    }
  }
  return false;
}

int menuTitleWithHotKey(const Form& f, char letter) {
  const auto& titles = f.menu();
  for (size_t i = 0; i < titles.size(); ++i)
    if (parseCaption(titles[i].caption).key() == letter) return static_cast<int>(i);
  return -1;
}

bool runShortcut(Form& f, const KeyEvent& k) {
  for (MenuItem& title : f.menu())
    for (MenuItem& item : title.items)
      if (item.Enabled && item.shortcutKey != 0 && upper(item.shortcutKey) == k.keyCode) {
        fire(f, item.Click);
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
    if (c->isCancelButton() && c->canFocus()) {
      fire(c->Click);
      return true;
    }
  return false;
}

// The control under the pointer: the last drawn wins, so a control inside a
// frame is found before the frame.
Control* controlAt(Form& f, int col, int row) {
  const auto& cs = f.controls();
  for (auto it = cs.rbegin(); it != cs.rend(); ++it)
    if ((*it)->effectivelyVisible() && (*it)->screenBox().contains(col, row)) return it->get();
  return nullptr;
}

bool onForm(const Form& f, int col, int row) {
  return Box{f.Left(), f.Top(), f.Width(), f.Height()}.contains(col, row);
}

// The program may have disabled or hidden the focused control since: the focus
// moves on to the next stop, so no key reaches a control that cannot take it.
void keepFocusUsable(Form& f) {
  Control* c = f.focused();
  if (!c || c->canFocus()) return;
  Control* next = stopAfter(f, *c);
  if (!next) {
    auto stops = tabStops(f);
    next = stops.empty() ? nullptr : stops.front();
  }
  f.focusTo(next);
}

// The keys of the menu and the hot keys, before any control sees them: menu
// shortcuts, hot keys of menu titles and controls, the menu bar's F10 and Alt.
bool menuOrHotKey(Form& f, const KeyEvent& k) {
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
  return false;
}

bool tabKey(Form& f, const KeyEvent& k) {
  if (k.keyCode != term::kKeyTab || (k.shift & (term::kCtrl | term::kAlt)) != 0) return false;
  tabMove(f, (k.shift & term::kShift) != 0);
  return true;
}

// The focused control's KeyDown, then its own meaning of the key.
bool focusedControlKey(Form& f, const KeyEvent& k) {
  Control* c = f.focused();
  if (!c) return false;
  int code = k.keyCode;
  if (c->KeyDown) {
    c->KeyDown(code, k.shift);
    if (code == 0) return true;
    // The handler may have closed the form or moved the focus: the key is spent.
    if (!f.loaded() || !f.shown() || f.focused() != c) return true;
  }
  KeyEvent passed = k;
  passed.keyCode = code;
  return c->key(passed);
}

}  // namespace

bool handleKey(Form& f, const KeyEvent& k) {
  if (k.keyCode == term::kKeyF1 && (k.shift & (term::kShift | term::kCtrl | term::kAlt)) == 0) {
    ShowKeyHelp(f);
    return true;
  }
  if (menuOrHotKey(f, k)) return true;
  keepFocusUsable(f);
  if (tabKey(f, k) || focusedControlKey(f, k)) return true;
  if (k.keyCode == term::kKeyEscape) return pressCancel(f);
  return false;
}

// The pointer moving with the button down, and the button's release: the
// control pressed shows pressed while the pointer is over it, and gets the
// release there. A release elsewhere backs out of the click.
void followHeld(Form& f, const MouseEvent& m) {
  auto& held = state().held;
  if (held.control == nullptr) return;
  if (held.form != &f) {  // the press opened another form, which has the pointer now
    if (m.kind == MouseEvent::kRelease) held = {};
    return;
  }
  Control* under = onForm(f, m.col, m.row) ? controlAt(f, m.col, m.row) : nullptr;
  held.over = under == held.control;
  if (held.control->effectivelyEnabled()) held.control->drag(m);
  if (m.kind != MouseEvent::kRelease) return;
  Control* c = held.control;
  bool over = held.over;
  held = {};
  if (over && c->effectivelyEnabled()) c->release(m);
}

void handleMouse(Form& f, const MouseEvent& m) {
  // A press held goes on off the form too: its release ends it wherever it is.
  if (m.button == 0 && (m.kind == MouseEvent::kMove || m.kind == MouseEvent::kRelease)) {
    followHeld(f, m);
    return;
  }
  if (!onForm(f, m.col, m.row)) return;
  if (m.kind == MouseEvent::kWheelUp || m.kind == MouseEvent::kWheelDown) {
    if (Control* c = controlAt(f, m.col, m.row)) c->scroll(m.kind == MouseEvent::kWheelUp ? -kWheelStep : kWheelStep);
    return;
  }
  if (m.kind != MouseEvent::kPress || m.button != 0) return;
  state().held = {};
  state().pressBefore = state().lastPress;
  state().lastPress = {&f};
  // The second press of a double click whose first press opened or closed a
  // form lands on a form it was not aimed at: it would tick, press or choose
  // whatever lies there, so it does nothing.
  if (m.doubleClick && state().pressBefore.form != nullptr && state().pressBefore.form != &f) return;
  int title = menuTitleAt(f, m.col, m.row);
  if (title >= 0) {
    runMenu(f, title, true);
    return;
  }
  if (Control* c = controlAt(f, m.col, m.row)) {
    state().lastPress.control = c;
    if (!c->effectivelyEnabled()) return;
    state().held = {&f, c, true};
    c->press(m);
  }
}

void handlePaste(Form& f, const term::PasteEvent& p) {
  if (Control* c = f.focused()) c->paste(p.text);
}

}  // namespace forms::detail
