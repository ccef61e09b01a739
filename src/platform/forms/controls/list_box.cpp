/*
 * Keeps the list's lines packed in one text block, with the highlight index and top line beside
 * it. Lines of equal length are found by multiplication; the first that differs makes unfix write
 * end offsets, which later adds and removals keep up to date.
 */
#include "platform/forms/controls/list_box.h"

#include <algorithm>
#include <cstring>

#include "platform/forms/internal.h"

namespace forms {

using namespace detail;

void ListLines::push_back(std::string_view line) {
  if (count_ == 0) width_ = line.size();
  // Must come before the count grows, as unfix writes ends only for lines already stored. Adding
  // "xyz" after "ab" and "cd" gives ends 2, 4, then 7.
  if (fixed() && line.size() != width_) unfix();
  text_.append(line.data(), line.size());
  if (!fixed()) ends_.push_back(static_cast<uint32_t>(text_.size()));
  ++count_;
}

void ListLines::unfix() {
  for (size_t i = 1; i <= count_; ++i) ends_.push_back(static_cast<uint32_t>(i * width_));
}

void ListLines::erase(size_t i) {
  const std::string_view line = (*this)[i];
  const size_t begin = size_t(line.data() - text_.data()), length = line.size();
  std::memmove(text_.data() + begin, text_.data() + begin + length, text_.size() - begin - length);
  text_.truncate(text_.size() - length);
  if (!fixed()) {
    for (size_t k = i + 1; k < ends_.size(); ++k) ends_[k - 1] = ends_[k] - uint32_t(length);
    ends_.truncate(ends_.size() - 1);
  }
  --count_;
}

void ListLines::clear() {
  text_.clear();
  ends_.clear();
  width_ = count_ = 0;
}

std::vector<std::string> ListLines::strings() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
  return out;
}

void ListBox::AddItem(std::string item) { properties_.now.items.push_back(item); }

void ListBox::RemoveItem(int i) {
  if (i < 0 || i >= ListCount()) return;
  State& l = properties_.now;
  l.items.erase(static_cast<size_t>(i));
  // The highlight follows its line when an earlier one goes; showLine(-1) then only brings the top
  // line back into range.
  if (l.listIndex == i) l.listIndex = -1;
  else if (l.listIndex > i) --l.listIndex;
  showLine(-1);
}

void ListBox::Clear() {
  properties_.now.items.clear();
  properties_.now.listIndex = -1;
  setTop(0);
}

std::string ListBox::List(int i) const {
  if (i < 0 || i >= ListCount()) return {};
  return std::string(properties_.now.items[static_cast<size_t>(i)]);
}

void ListBox::moveTo(int index, bool byUser) {
  int count = ListCount();
  int to = count == 0 ? -1 : std::clamp(index, -1, count - 1);
  bool changed = to != ListIndex();
  properties_.now.listIndex = to;
  showLine(to);
  // Comes last, so Click finds the new index and top line in place.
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
