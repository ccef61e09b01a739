// Drive lists: the closed line with its drive and arrow; the arrows and a
// typed letter pick a drive at once (Change only for another drive); Enter,
// space, F4, Alt+Down and a click drop the list down, where the arrows move
// the highlight, Enter or a click picks, Esc and Tab close it.
#include "drive_tree.h"

namespace formtest {
namespace {

using forms::DriveList;
using term::kKeyDown;
using term::kKeyEnd;
using term::kKeyEscape;
using term::kKeyHome;
using term::kKeyReturn;
using term::kKeySpace;
using term::kKeyTab;
using term::kKeyUp;

// The last two columns are the colours, foreground 15 on background 1, which give attribute 0x1F;
// the arrow's cell swaps them to 0xF1.
const LayoutRow kDrive{Kind::DriveList, "Drive1", -1, nullptr, 0, 0, 10, 1, nullptr, 1, 15, 1};
// Function key codes are consecutive, so F4 is three past F1.
constexpr int kF4 = term::kKeyF1 + 3;

// The cast is unchecked: pass it only a control built from a DriveList row such as kDrive.
DriveList& Drive(forms::Control& c) { return static_cast<DriveList&>(c); }

using DriveListTest = DriveTreeSolo;

// SetDrive takes just the drive from a path, so D:\MUSIC shows as d:, while a path without a drive
// letter leaves c: in place. The focus bar covers columns 0 to 8 and stops before the arrow, which
// keeps its swapped colours.
TEST_F(DriveListTest, Draws) {
  // clang-format off
  expectDraws(kDrive, {
      {"the drive and the arrow", {}, false, {" c:      \x19"}, {{1, 0, 0x1F}, {9, 0, 0xF1}}},
      {"focused: the line on a bar of the focus colours", {}, true, {" c:      \x19"},
       {{0, 0, 0x0F}, {1, 0, 0x0F}, {8, 0, 0x0F}, {9, 0, 0xF1}}},
      {"another drive", [](forms::Control& c) { Drive(c).SetDrive("D:\\MUSIC"); }, false, {" d:      \x19"}},
      {"not a drive: unchanged", [](forms::Control& c) { Drive(c).SetDrive("\\MUSIC"); }, false, {" c:"}},
      {"disabled: greyed", [](forms::Control& c) { c.SetEnabled(false); }, false, {" c:"},
       {{1, 0, 0x18}, {9, 0, 0x81}}},
  });
  // clang-format on
}

TEST_F(DriveListTest, DropsDownBelowItsLine) {
  build(kDrive);
  control().SetFocus();
  // The checks run as a step of the script because the list is open only between this Enter and
  // the Esc queued after them; once runScript returns it has closed.
  script().keys({kKeyReturn}).then([this] {
    EXPECT_EQ(session.text(0, 1, 10), " c:       ");
    EXPECT_EQ(session.text(0, 2, 10), " d:       ");
    EXPECT_EQ(session.text(0, 3, 10), " e:       ");
    EXPECT_EQ(session.cell(0, 1).attr, 0x0F) << "the current drive highlighted in the focus colours";
    EXPECT_EQ(session.cell(0, 2).attr, 0x1F);
    // Column 10 is the first one right of the ten-column list.
    EXPECT_EQ(session.cell(10, 2).attr, 0x08) << "its shadow";
    EXPECT_FALSE(session.screen().cursorVisible());
  });
  script().keys({kKeyEscape});
  session.runScript();
  // Row 1 held c: while the list was open; blanks here show that the covered part of the form came
  // back.
  EXPECT_EQ(session.text(0, 1, 10), std::string(10, ' ')) << "closed again";
}

// On the closed line each move picks at once, so three Downs from c: report d: and e:, and the
// third changes nothing. In the dropped list moves shift just the highlight, so Down, Down, Enter
// reports e: alone, and End, Home, Enter lands on c: again and runs no Change. The second click,
// at row 3, hits the third entry, as the list starts at row 1.
TEST_F(DriveListTest, Keys) {
  auto describe = [this](forms::Control& c, const TestForm&) { return Drive(c).Drive() + " " + changed(); };
  auto record = [this](forms::Control& c) { recordChanges(Drive(c), &DriveList::Drive); };
  // clang-format off
  expectKeys(kDrive, describe, {
      {"Down picks the next drive", record, Keys({kKeyDown}), "d: changes=d:"},
      {"Up at the first stays", record, Keys({kKeyUp}), "c: changes="},
      {"Down past the last stays", record, Keys({kKeyDown, kKeyDown, kKeyDown}), "e: changes=d:,e:"},
      {"a letter picks its drive", record, Typed("e"), "e: changes=e:"},
      {"a letter of no drive does nothing", record, Typed("q"), "c: changes="},
      {"its own letter: no Change", record, Typed("c"), "c: changes="},
      {"dropped: Down, Down, Enter", record, Keys({kKeyReturn, kKeyDown, kKeyDown, kKeyReturn}), "e: changes=e:"},
      {"dropped by space: End, Home, Enter", record, Keys({kKeySpace, kKeyEnd, kKeyHome, kKeyReturn}), "c: changes="},
      {"dropped by F4: Esc picks nothing", record, Keys({kF4, kKeyDown, kKeyEscape}), "c: changes="},
      {"dropped by Alt+Down: Tab closes", record,
       [](auto& s) { s.key(kKeyDown, term::kAlt).keys({kKeyDown, kKeyTab}); }, "c: changes="},
      {"dropped: a letter picks", record, [](auto& s) { s.keys({kKeyReturn}).type("d"); }, "d: changes=d:"},
      {"a click drops it, a click on a drive picks", record, [](auto& s) { s.click(3, 0).click(3, 3); },
       "e: changes=e:"},
      {"a click elsewhere closes it", record, [](auto& s) { s.click(3, 0).click(30, 6); }, "c: changes="},
      {"dropped: the wheel moves the highlight", record,
       [](auto& s) { s.keys({kKeyReturn}).wheel(3, 2, false).keys({kKeyReturn}); }, "d: changes=d:"},
  });
  // clang-format on
}

}  // namespace
}  // namespace formtest
