// The menu bar: a small modal loop of its own over the active form.
#include <algorithm>
#include <cctype>

#include "platform/forms/internal.h"

namespace forms {

namespace detail {

namespace {

using term::KeyEvent;
using term::MouseEvent;

bool selectable(const MenuItem& item) { return item.caption != "-" && item.Enabled; }

// The next selectable item from i in direction step, or -1 when there is none.
int stepItem(const MenuItem& title, int i, int step) {
  int n = static_cast<int>(title.items.size());
  for (int k = 1; k <= n; ++k) {
    int j = ((i + step * k) % n + n) % n;
    if (selectable(title.items[static_cast<size_t>(j)])) return j;
  }
  return -1;
}

int firstItem(const MenuItem& title) { return stepItem(title, -1, 1); }

struct MenuLoop {
  Form& form;
  std::vector<MenuItem>& titles;
  MenuView& view;
  const MenuItem* chosen = nullptr;
  bool done = false;
  bool help = false;  // F1: the menu closes and the form's key help opens

  void open(int title, bool dropped) {
    view.title = (title + static_cast<int>(titles.size())) % static_cast<int>(titles.size());
    view.dropped = dropped;
    view.item = dropped ? firstItem(current()) : -1;
  }
  MenuItem& current() { return titles[static_cast<size_t>(view.title)]; }
  // Whether item is one of the open title's and can be chosen.
  bool usable(int item) {
    return item >= 0 && item < static_cast<int>(current().items.size()) &&
           selectable(current().items[static_cast<size_t>(item)]);
  }
  void pick(int item) {
    if (!usable(item)) return;
    chosen = &current().items[static_cast<size_t>(item)];
    done = true;
  }

  // Esc steps back one level: an open drop-down folds up and leaves its title
  // highlighted on the bar; Esc on the bar leaves the menu. F10 (or Alt alone)
  // leaves it from either level.
  void key(const KeyEvent& k) {
    switch (k.keyCode) {
      case term::kKeyEscape:
        if (view.dropped) open(view.title, false);
        else done = true;
        return;
      case term::kKeyLeft: open(view.title - 1, view.dropped); return;
      case term::kKeyRight: open(view.title + 1, view.dropped); return;
      case kKeyF10:
      case kKeyAlt: done = true; return;
      case term::kKeyF1: help = done = true; return;
      case term::kKeyReturn:
      case term::kKeyDown:
      case term::kKeyUp:
        if (!view.dropped) {
          open(view.title, true);
        } else if (k.keyCode == term::kKeyReturn) {
          pick(view.item);
        } else {
          int next = stepItem(current(), view.item, k.keyCode == term::kKeyDown ? 1 : -1);
          if (next >= 0) view.item = next;
        }
        return;
      default: break;
    }
    int letter = k.ch ? std::toupper(k.ch) : k.keyCode;
    if (!view.dropped || (k.shift & term::kAlt)) {
      for (int i = 0; i < static_cast<int>(titles.size()); ++i)
        if (parseCaption(titles[static_cast<size_t>(i)].caption).key() == letter) {
          open(i, true);
          return;
        }
      return;
    }
    for (int i = 0; i < static_cast<int>(current().items.size()); ++i)
      if (parseCaption(current().items[static_cast<size_t>(i)].caption).key() == letter) {
        pick(i);
        return;
      }
  }

  // The dropped title's item under a mouse position, or -1.
  int itemAt(const MouseEvent& m) const {
    if (!view.dropped) return -1;
    Box b = menuBox(form, view.title);
    if (m.col > b.left && m.col < b.left + b.width - 1 && m.row > b.top && m.row < b.top + b.height - 1)
      return m.row - b.top - 1;
    return -1;
  }

  // A press on a title opens it (a second press on the open title closes the
  // menu), a press elsewhere outside the drop-down closes the menu; an item is
  // highlighted while the button is held over it and chosen when the button
  // is released over it, so a user can still move away from it.
  void mouse(const MouseEvent& m) {
    if (m.button != 0) return;
    if (m.kind == MouseEvent::kMove || m.kind == MouseEvent::kRelease) {
      int item = itemAt(m);
      if (!usable(item)) return;
      view.item = item;
      if (m.kind == MouseEvent::kRelease) pick(item);
      return;
    }
    if (m.kind != MouseEvent::kPress) return;
    if (int title = menuTitleAt(form, m.col, m.row); title >= 0) {
      if (title == view.title && view.dropped) done = true;  // a second click on the title closes it
      else open(title, true);
      return;
    }
    int item = itemAt(m);
    if (item >= 0) {
      if (usable(item)) view.item = item;
      return;
    }
    done = true;  // a click anywhere else closes the menu
  }
};

}  // namespace

void runMenu(Form& f, int title, bool dropped) {
  auto& titles = f.menu();
  if (titles.empty()) return;
  MenuView& view = state().menu;
  view = MenuView{&f};
  MenuLoop loop{f, titles, view};
  loop.open(title, dropped);
  while (!loop.done && f.loaded() && f.shown()) {
    term::Event e = nextEvent();
    if (auto* k = std::get_if<KeyEvent>(&e)) loop.key(*k);
    else if (auto* m = std::get_if<MouseEvent>(&e)) loop.mouse(*m);
  }
  view = MenuView{};
  // The item runs once the menu is closed and drawn away, so its handler sees
  // the form as usual, and a message box or image it shows has no stale
  // drop-down below it.
  Engine::instance().refresh();
  if (loop.chosen) fire(f, loop.chosen->Click);
  if (loop.help) ShowKeyHelp(f);
}

}  // namespace detail

}  // namespace forms
