#include "platform/forms/controls/drive_list.h"

#include <algorithm>
#include <cctype>

#include "platform/forms/forms.h"
#include "platform/forms/internal.h"
#include "platform/forms/paint.h"

namespace forms {

using namespace detail;

namespace {

// Relies on the function key codes following one another from F1.
constexpr int kKeyF4 = term::kKeyF1 + 3;

std::vector<char> mappedDrives() { return Engine::instance().fileSystem.drives(); }

}  // namespace

std::string DriveText(std::string_view pathOrLetter) {
  // The casts to unsigned char keep isalpha() and tolower() defined for bytes above 127. "D:\MODS"
  // and "D" both give "d:".
  if (pathOrLetter.empty() || !std::isalpha(static_cast<unsigned char>(pathOrLetter[0]))) return "";
  return {static_cast<char>(std::tolower(static_cast<unsigned char>(pathOrLetter[0]))), ':'};
}

void DriveList::SetDrive(const std::string& d) {
  std::string name = DriveText(d);
  if (!name.empty()) properties_.now.drive = name;
}

// Focused, the line left of its arrow is a bar of the focus colours.
void DriveList::draw(screen::TextScreen& s, bool focused) const {
  int x = screenLeft(), y = screenTop();
  int fg = effectivelyEnabled() ? ForeColor() : greyed(BackColor());
  const uint8_t line = focused ? focusAttr() : screen::makeAttr(fg, BackColor());
  s.fill(x, y, Width() - 1, 1, ' ', line);
  s.putText(x + 1, y, Drive(), line);
  s.set(x + Width() - 1, y, {kDownArrow, screen::makeAttr(BackColor(), fg)});
}

// Below the line, or above it when only there all the drives fit; more drives
// than either side holds take the larger side and a scroll bar.
Box DriveList::dropBox() const {
  const int count = lineCount();
  const int below = Engine::instance().ScreenHeight() - (screenTop() + 1), above = screenTop();
  if (count <= below) return {screenLeft(), screenTop() + 1, Width(), count};
  if (count <= above) return {screenLeft(), screenTop() - count, Width(), count};
  if (below >= above) return {screenLeft(), screenTop() + 1, Width(), below};
  return {screenLeft(), 0, Width(), above};
}

std::string DriveList::lineText(int i) const {
  std::string text(" ");
  text += DriveText(std::string(1, drives_[static_cast<size_t>(i)]));
  return text;
}

void DriveList::drawDropDown(screen::TextScreen& s) const {
  Box b = dropBox();
  drawShadow(s, b);
  drawLines(s, b, false, dropIndex_, true);  // open, it has the keys
}

void DriveList::moveTo(int i, bool /*byUser*/) {
  // The inner max keeps the upper bound at 0 for an empty list, since clamp() needs its low bound
  // not above its high one.
  dropIndex_ = std::clamp(i, 0, std::max(lineCount() - 1, 0));
  showLine(dropIndex_);
}

void DriveList::pick(char letter) {
  std::string name = DriveText(std::string(1, letter));
  if (name == Drive()) return;
  properties_.now.drive = name;
  fire(Change);
}

bool DriveList::key(const term::KeyEvent& k) {
  bool alt = (k.shift & term::kAlt) != 0;
  if (k.keyCode == term::kKeyReturn || k.keyCode == term::kKeySpace || k.keyCode == kKeyF4 ||
      (alt && k.keyCode == term::kKeyDown)) {
    dropDown();
    return true;
  }
  // Asked for again here because drives_ is filled only while the list is open.
  auto drives = mappedDrives();
  // A typed letter picks the drive of that name, as in the drop-down.
  bool plain = (k.shift & (term::kCtrl | term::kAlt)) == 0;
  if (plain && k.ch > 32 && k.ch != 127) {
    if (std::find(drives.begin(), drives.end(), upper(k.ch)) == drives.end()) return false;
    pick(upper(k.ch));
    return true;
  }
  if (k.keyCode != term::kKeyUp && k.keyCode != term::kKeyDown) return false;
  // The arrows count as handled even without drives, and returning here keeps the clamp below from
  // an upper bound of -1.
  if (drives.empty()) return true;
  auto it = std::find(drives.begin(), drives.end(), upper(Drive()[0]));
  // A current drive that is no longer mapped counts as the first. With c, d and e mapped and d:
  // current, i is 1 and Down picks e; a further Down stays on e, where pick() does nothing.
  int i = it == drives.end() ? 0 : static_cast<int>(it - drives.begin());
  i = std::clamp(i + (k.keyCode == term::kKeyDown ? 1 : -1), 0, static_cast<int>(drives.size()) - 1);
  pick(drives[static_cast<size_t>(i)]);
  return true;
}

void DriveList::press(const term::MouseEvent&) {
  SetFocus();
  dropDown();
}

// The drop-down's own small loop: the arrows, Home and End move the highlight,
// Enter or a press on a drive picks it, a letter picks its drive, Esc, Tab or a
// press elsewhere close it; the wheel moves the highlight.
void DriveList::dropDown() {
  // This copy stays fixed while the list is open, because dropIndex_ and picked are positions in
  // it.
  drives_ = mappedDrives();
  if (drives_.empty()) return;
  auto it = std::find(drives_.begin(), drives_.end(), upper(Drive()[0]));
  setTop(0);
  moveTo(it == drives_.end() ? 0 : static_cast<int>(it - drives_.begin()), false);
  dropped_ = true;
  state().dropped = this;
  int picked = -1;
  for (bool done = false; !done;) {
    term::Event e = nextEvent();
    // Events of other kinds are dropped; only these two helpers can end the loop.
    if (auto* k = std::get_if<term::KeyEvent>(&e)) done = dropDownKey(*k, picked);
    else if (auto* m = std::get_if<term::MouseEvent>(&e)) done = dropDownMouse(*m, picked);
  }
  dropped_ = false;
  state().dropped = nullptr;
  // The drop-down is fully closed before pick(), since Change runs the program's code, which may
  // look at dropped() or open the list again. The local copy keeps the drives that picked refers
  // to.
  std::vector<char> drives = std::move(drives_);
  drives_.clear();
  if (picked >= 0) pick(drives[static_cast<size_t>(picked)]);
}

bool DriveList::dropDownKey(const term::KeyEvent& k, int& picked) {
  switch (k.keyCode) {
    case term::kKeyUp:
    case term::kKeyDown:
    case term::kKeyHome:
    case term::kKeyEnd:
    case term::kKeyPageUp:
    case term::kKeyPageDown: moveTo(lineForKey(k), false); return false;
    case term::kKeyReturn: picked = dropIndex_; return true;
    case term::kKeyEscape:
    // picked stays -1, which dropDown() takes as closing without a choice.
    case term::kKeyTab: return true;
    default: break;
  }
  // Other keys are matched by their character; one that names no listed drive leaves the list
  // open.
  auto it = std::find(drives_.begin(), drives_.end(), upper(k.ch));
  if (it == drives_.end()) return false;
  picked = static_cast<int>(it - drives_.begin());
  return true;
}

bool DriveList::dropDownMouse(const term::MouseEvent& m, int& picked) {
  if (m.kind == term::MouseEvent::kWheelUp) moveTo(dropIndex_ - 1, false);
  if (m.kind == term::MouseEvent::kWheelDown) moveTo(dropIndex_ + 1, false);
  if (m.kind != term::MouseEvent::kPress) return false;
  Box b = dropBox();
  // The last column is a scroll bar only when the drives do not all fit; otherwise a press there
  // picks the drive like the rest of its row.
  if (b.height < lineCount() && m.col == b.left + b.width - 1 && b.contains(m.col, m.row)) {
    ScrollingList::scroll(scrollBarStep(m.row, b));  // the closed list's own scroll does nothing
    return false;
  }
  // With TopIndex() at 5, a press on the third row gives 5 + 2 = 7. A press outside the box leaves
  // picked at -1 and still closes the list.
  if (b.contains(m.col, m.row)) picked = TopIndex() + (m.row - b.top);
  return true;
}

}  // namespace forms
