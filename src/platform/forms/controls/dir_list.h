#pragma once
// Directory list: the path from the root to the shown directory, then its
// subdirectories. Path is a DOS path (C:\MODS); Enter or a double press opens
// the highlighted entry. Setting Path (from the program or by opening an
// entry) always runs Change.
#include <string>
#include <vector>

#include "platform/forms/controls/scrolling_list.h"

namespace forms {

class DirList : public ScrollingList {
 public:
  using ScrollingList::ScrollingList;
  const std::string& Path() const { return properties_.now.path; }
  void SetPath(const std::string& dosPath);                    // resolves relative forms and "C:" (that drive's current dir)
  int ListIndex() const { return properties_.now.listIndex; }  // highlighted entry
  void SetListIndex(int i) { moveTo(i, false); }               // scrolls it into view

  // One line of the list: the open directories from the root down to Path,
  // then Path's subdirectories.
  struct Entry {
    std::string name;   // "C:\" for the root, else the 8.3 name
    std::string path;   // the full DOS path it opens
    int depth = 0;      // indentation level
    bool open = false;  // part of the path (open folder) or a subdirectory
  };
  const Entry& entry(int i) const;
  const std::string& List(int i) const { return entry(i).path; }  // the full path entry i opens
  void Refresh();                                                 // reads the subdirectories again

  bool key(const term::KeyEvent& k) override;
  // A fresh load reads the designed directory's subdirectories anew.
  void restoreDesign() override;

 protected:
  int lineCount() const override { return static_cast<int>(properties_.now.entries.size()); }
  std::string lineText(int i) const override;
  std::string searchText(int i) const override { return entry(i).name; }
  int highlighted() const override { return ListIndex(); }
  void moveTo(int i, bool byUser) override;
  void lineDoubleClicked() override { openHighlighted(); }

 private:
  void openHighlighted();
  struct State {
    std::string path;
    std::vector<Entry> entries;
    int listIndex = 0;
  };
  WithDesign<State> properties_{*this};
};

}  // namespace forms
