#pragma once
// List box: lines of text added and removed by the program; ListIndex is the
// highlighted line, -1 for none. The user's move of the highlight runs Click;
// a double press on a line, or Enter on the highlighted one, runs DblClick
// (so what the mouse does to a line, the keyboard can do too).
#include <string>
#include <vector>

#include "platform/forms/controls/scrolling_list.h"

namespace forms {

class ListBox : public ScrollingList {
 public:
  using ScrollingList::ScrollingList;
  void AddItem(std::string item);
  void RemoveItem(int i);
  void Clear();
  const std::string& List(int i) const;  // "" out of range
  int ListIndex() const { return properties_.now.listIndex; }
  void SetListIndex(int i) { moveTo(i, false); }  // -1 for none; scrolls it into view
  const std::vector<std::string>& items() const { return properties_.now.items; }
  bool key(const term::KeyEvent& k) override;

 protected:
  int lineCount() const override { return static_cast<int>(properties_.now.items.size()); }
  std::string lineText(int i) const override { return List(i); }
  int highlighted() const override { return ListIndex(); }
  void moveTo(int i, bool byUser) override;
  void lineDoubleClicked() override;

 private:
  struct State {
    std::vector<std::string> items;
    int listIndex = -1;
  };
  WithDesign<State> properties_{*this};
};

}  // namespace forms
