#pragma once
// Drive list: one line showing the drive ("c:", the letter lower case) that
// drops down a list of the mapped drives (Enter, space, F4, Alt+Down or a
// click). The arrows on the closed list and a typed letter pick a drive at
// once. Change runs when the user picks another drive; SetDrive from the
// program does not run it.
#include <string>
#include <vector>

#include "platform/forms/controls/scrolling_list.h"

namespace forms {

class DriveList : public ScrollingList {
 public:
  using ScrollingList::ScrollingList;
  const std::string& Drive() const { return properties_.now.drive; }
  void SetDrive(const std::string& d);  // "D:\MODS", "d:" or "D" all name drive d:

  // The closed list is one line; its drop-down is the scrolling list.
  void draw(screen::TextScreen& s, bool focused) const override;
  CursorPos cursor() const override { return {screenLeft() + 1, screenTop()}; }
  bool key(const term::KeyEvent& k) override;
  void press(const term::MouseEvent& m) override;
  void scroll(int) override {}

  // The open drop-down, drawn over everything: below the line, or above it
  // when it would run off the bottom of the screen; with a scroll bar when
  // the drives fit on neither side.
  bool dropped() const { return dropped_; }
  Box dropBox() const;
  void drawDropDown(screen::TextScreen& s) const;

 protected:
  int lineCount() const override { return static_cast<int>(drives_.size()); }
  std::string lineText(int i) const override;
  int highlighted() const override { return dropIndex_; }
  void moveTo(int i, bool byUser) override;
  Box linesArea() const override { return dropBox(); }

 private:
  void dropDown();  // runs the drop-down until a drive is picked or it is closed
  // One event of the drop-down's loop: true when it closes it, with the
  // drive picked (its line) in picked, if any.
  bool dropDownKey(const term::KeyEvent& k, int& picked);
  bool dropDownMouse(const term::MouseEvent& m, int& picked);
  void pick(char letter);
  struct State {
    std::string drive = "c:";
  };
  WithDesign<State> properties_{*this};
  // While dropped: the drives shown and the highlighted one.
  bool dropped_ = false;
  std::vector<char> drives_;
  int dropIndex_ = 0;
};

// The "c:" form of the drive a DOS path or drive letter names; empty when the
// text does not start with a letter.
std::string DriveText(std::string_view pathOrLetter);

}  // namespace forms
