/*
 * Keeps the program's lines together with the index of the highlighted one. moveTo() limits the
 * index, scrolls to it and runs Click only when the user changed it; RemoveItem() and Clear()
 * adjust the index themselves and run no event.
 */
#include "platform/forms/controls/list_box.h"

#include <algorithm>

#include "platform/forms/internal.h"

namespace forms {

using namespace detail;

void ListBox::AddItem(std::string item) { l_.now.items.push_back(std::move(item)); }

void ListBox::RemoveItem(int i) {
  if (i < 0 || i >= ListCount()) return;
  State& l = l_.now;
  l.items.erase(l.items.begin() + i);
  if (l.listIndex == i) l.listIndex = -1;
  else if (l.listIndex > i) --l.listIndex;
  showLine(-1);
}

void ListBox::Clear() {
  l_.now.items.clear();
  l_.now.listIndex = -1;
  setTop(0);
}

const std::string& ListBox::List(int i) const {
  static const std::string kNone;
  if (i < 0 || i >= ListCount()) return kNone;
  return l_.now.items[static_cast<size_t>(i)];
}

void ListBox::moveTo(int index, bool byUser) {
  int count = ListCount();
  // -1 is a valid result, so an index below 0 clears the highlight instead of choosing the first
  // line.
  int to = count == 0 ? -1 : std::clamp(index, -1, count - 1);
  bool changed = to != ListIndex();
  l_.now.listIndex = to;
  showLine(to);
  if (changed && byUser) fire(Click);
}

void ListBox::lineDoubleClicked() { fire(DblClick); }

bool ListBox::key(const term::KeyEvent& k) {
  const bool plain = (k.shift & (term::kCtrl | term::kAlt)) == 0;
  if (k.keyCode == term::kKeyReturn && plain && ListIndex() >= 0) {
    lineDoubleClicked();
    return true;
  }
  return ScrollingList::key(k);
}

}  // namespace forms
