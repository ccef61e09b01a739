#pragma once
// List box: lines of text added and removed by the program; ListIndex is the
// highlighted line, -1 for none. The user's move of the highlight runs Click;
// a double press on a line, or Enter on the highlighted one, runs DblClick
// (so what the mouse does to a line, the keyboard can do too).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/grow_buffer.h"
#include "platform/forms/controls/scrolling_list.h"

namespace forms {

// The lines of a list, back to back in one block of text: a file list of
// 100,000 names takes their bytes and four more a line, not a string object
// each, in memory of its own that grows without copying and is given back
// when the list is emptied.
class ListLines {
 public:
  size_t size() const { return count_; }
  std::string_view operator[](size_t i) const {
    if (fixed()) return {text_.data() + i * width_, width_};
    const uint32_t begin = i == 0 ? 0 : ends_[i - 1];
    return {text_.data() + begin, ends_[i] - begin};
  }
  void push_back(std::string_view line);
  void erase(size_t i);
  void clear();
  std::vector<std::string> strings() const;

 private:
  // While every line is as long as the first (a file list's blank-padded
  // names), where a line starts follows from its number alone.
  bool fixed() const { return ends_.empty(); }
  void unfix();

  dos::GrowBuffer<char> text_;
  dos::GrowBuffer<uint32_t> ends_;  // where each line ends in text_, once the lines differ in length
  size_t width_ = 0, count_ = 0;
};

class ListBox : public ScrollingList {
 public:
  using ScrollingList::ScrollingList;
  void AddItem(std::string item);
  void RemoveItem(int i);
  void Clear();
  std::string List(int i) const;  // "" out of range
  int ListIndex() const { return properties_.now.listIndex; }
  void SetListIndex(int i) { moveTo(i, false); }  // -1 for none; scrolls it into view
  std::vector<std::string> items() const { return properties_.now.items.strings(); }
  bool key(const term::KeyEvent& k) override;

 protected:
  int lineCount() const override { return static_cast<int>(properties_.now.items.size()); }
  std::string lineText(int i) const override { return List(i); }
  int highlighted() const override { return ListIndex(); }
  void moveTo(int i, bool byUser) override;
  void lineDoubleClicked() override;

 private:
  struct State {
    ListLines items;
    int listIndex = -1;
  };
  WithDesign<State> properties_{*this};
};

}  // namespace forms
