// Directory lists: the open directories from the root down to the path, then
// its subdirectories, marked and indented, the shown directory highlighted;
// the moving keys and first letters, Enter and a double press open an entry
// (Change runs with the new path).
#include "drive_tree.h"

namespace formtest {
namespace {

using forms::DirList;
using term::kKeyDown;
using term::kKeyEnd;
using term::kKeyHome;
using term::kKeyReturn;
using term::kKeyUp;

const LayoutRow kDir{Kind::DirList, "Dir1", -1, nullptr, 0, 0, 12, 5, nullptr, 1};  // three lines inside

DirList& Dir(forms::Control& c) { return static_cast<DirList&>(c); }
auto At(const char* path) {
  return [path](forms::Control& c) { Dir(c).SetPath(path); };
}

using DirListTest = DriveTreeSolo;

// A line inside the list's border: ten columns, then the right border (or the scroll bar's cell).
std::string In(const std::string& text, char right = '\xB3') {
  return "\xB3" + text + std::string(10 - text.size(), ' ') + right;
}

TEST_F(DirListTest, Draws) {
  // clang-format off
  expectDraws(kDir, {
      {"the root: its subdirectories", At("C:\\"), false,
       {"\xDA", In("\x1F" "C:\\"), In(" \x10GAMES"), In(" \x10MODS")}, {{1, 1, 0x07}, {1, 2, 0x70}}},
      {"a directory below, with more lines than fit", At("C:\\MODS"), false,
       {"\xDA", In("\x1F" "C:\\", '\x18'), In(" \x1FMODS", '\xDB'), In("  \x10" "669", '\x19')},
       {{1, 2, 0x07}}},
      {"the deepest, named in small letters", At("c:\\mods\\s3m"), false,
       {"\xDA", In("\x1F" "C:\\"), In(" \x1FMODS"), In("  \x1FS3M")}, {{1, 3, 0x07}}},
  });
  // clang-format on
}

TEST_F(DirListTest, Keys) {
  auto describe = [this](forms::Control& c, const TestForm&) {
    return Dir(c).Path() + " ListIndex=" + std::to_string(Dir(c).ListIndex()) + " " + changed();
  };
  auto atRoot = [this](forms::Control& c) {
    Dir(c).SetPath("C:\\");
    recordChanges(Dir(c), &DirList::Path);
  };
  // clang-format off
  expectKeys(kDir, describe, {
      {"Down moves the highlight only", atRoot, Keys({kKeyDown}), "C:\\ ListIndex=1 changes="},
      {"Enter opens the highlighted entry", atRoot, Keys({kKeyDown, kKeyDown, kKeyReturn}),
       "C:\\MODS ListIndex=1 changes=C:\\MODS"},
      {"then Up and Enter go back up", atRoot, Keys({kKeyEnd, kKeyReturn, kKeyHome, kKeyReturn}),
       "C:\\ ListIndex=0 changes=C:\\MODS,C:\\"},
      {"a first letter finds a name", atRoot, Typed("m"), "C:\\ ListIndex=2 changes="},
      {"a double press opens", atRoot, [](auto& s) { s.doubleClick(3, 2); }, "C:\\GAMES ListIndex=1 changes=C:\\GAMES"},
      {"Up at the top stays", atRoot, Keys({kKeyUp}), "C:\\ ListIndex=0 changes="},
  });
  // clang-format on
}

TEST_F(DirListTest, APathThatCannotBeShownLeavesTheList) {
  build(kDir);
  Dir(control()).SetPath("C:\\MODS");
  recordChanges(Dir(control()), &DirList::Path);
  Dir(control()).SetPath("C:\\NOSUCH");
  EXPECT_EQ(Dir(control()).Path(), "C:\\MODS");
  Dir(control()).SetPath("C:\\MODS");
  EXPECT_EQ(changed(), "changes=C:\\MODS") << "setting the same path again still runs Change";
  EXPECT_EQ(Dir(control()).List(0), "C:\\");
  EXPECT_EQ(Dir(control()).List(2), "C:\\MODS\\669");
}

}  // namespace
}  // namespace formtest
