#include "platform/forms/controls/list_box.h"

#include <algorithm>

#include "platform/forms/internal.h"

namespace forms {

using namespace detail;

void ListBox::AddItem(std::string item) { properties_.now.items.push_back(std::move(item)); }

void ListBox::RemoveItem(int i) {
  if (i < 0 || i >= ListCount()) return;
  State& l = properties_.now;
  l.items.erase(l.items.begin() + i);
  if (l.listIndex == i) l.listIndex = -1;
  else if (l.listIndex > i) --l.listIndex;
  showLine(-1);
}

void ListBox::Clear() {
  properties_.now.items.clear();
  properties_.now.listIndex = -1;
  setTop(0);
}

const std::string& ListBox::List(int i) const {
  static const std::string kNone;
  if (i < 0 || i >= ListCount()) return kNone;
  return properties_.now.items[static_cast<size_t>(i)];
}

void ListBox::moveTo(int index, bool byUser) {
  int count = ListCount();
  int to = count == 0 ? -1 : std::clamp(index, -1, count - 1);
  bool changed = to != ListIndex();
  properties_.now.listIndex = to;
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
