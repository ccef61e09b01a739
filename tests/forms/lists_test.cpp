// List boxes, text boxes, and the drive and directory lists (on a small fake
// drive tree, so the tests do not depend on the host's directories).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "test_forms.h"

namespace formtest {
namespace {

using term::kKeyBack;
using term::kKeyDelete;
using term::kKeyDown;
using term::kKeyEnd;
using term::kKeyEscape;
using term::kKeyHome;
using term::kKeyInsert;
using term::kKeyLeft;
using term::kKeyPageDown;
using term::kKeyPageUp;
using term::kKeyReturn;
using term::kKeyRight;
using term::kKeyUp;

class Lists : public FormsTest {
 protected:
  Lists()
      // clang-format off
      : form("A", {
                      {Kind::ListBox, "List1", -1, nullptr, 0, 0, 12, 6, nullptr, 1},  // four rows inside its border
                      {Kind::TextBox, "Text1", -1, nullptr, 14, 0, 8, 1, nullptr, 2},
                  }, 40, 8, forms::Border::None) {
    for (const char* name : {"ALPHA.MOD", "BETA.MOD", "BRAVO.MOD", "CHARLIE.MOD", "DELTA.MOD", "ECHO.MOD",
                             "FOXTROT.MOD", "GOLF.MOD", "HOTEL.MOD", "INDIA.MOD"})
      list().AddItem(name);
    form.Show();
  }
  // clang-format on
  forms::ListBox& list() { return form.get<forms::ListBox>("List1"); }
  forms::TextBox& text() { return form.get<forms::TextBox>("Text1"); }
  TestForm form;
};

TEST_F(Lists, KeysMoveTheHighlight) {
  struct Case {
    std::function<void(forms::HeadlessConsole&)> keys;
    int index;
    int top;
  };
  // clang-format off
  const Case cases[] = {
      {[](auto& s) { s.keys({kKeyDown}); }, 0, 0},                       // from none to the first
      {[](auto& s) { s.keys({kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown}); }, 4, 1},
      {[](auto& s) { s.keys({kKeyEnd}); }, 9, 6},
      {[](auto& s) { s.keys({kKeyEnd, kKeyHome}); }, 0, 0},
      {[](auto& s) { s.keys({kKeyDown, kKeyPageDown}); }, 4, 1},
      {[](auto& s) { s.keys({kKeyEnd, kKeyPageUp}); }, 5, 5},
      {[](auto& s) { s.keys({kKeyUp, kKeyUp}); }, 0, 0},
      {[](auto& s) { s.keys({kKeyEnd, kKeyDown}); }, 9, 6},
      {[](auto& s) { s.type("b"); }, 1, 0},                             // first letter
      {[](auto& s) { s.type("bb"); }, 2, 0},                            // again: the next with that letter
      {[](auto& s) { s.type("bbb"); }, 1, 0},                           // and round
      {[](auto& s) { s.type("h"); }, 8, 5},
      {[](auto& s) { s.type("z"); }, -1, 0},                            // no such letter: nothing moves
  };
  // clang-format on
  for (size_t i = 0; i < std::size(cases); ++i) {
    list().SetListIndex(0);  // back to the top, then no highlight
    list().SetListIndex(-1);
    list().SetFocus();
    form.clicks.clear();
    cases[i].keys(script());
    session.runScript();
    EXPECT_EQ(list().ListIndex(), cases[i].index) << "case " << i;
    EXPECT_EQ(list().TopIndex(), cases[i].top) << "case " << i;
  }
}

TEST_F(Lists, HighlightBarAndScrollBar) {
  text().SetFocus();
  list().SetListIndex(5);
  uint8_t normal = session.cell(1, 1).attr;
  int row = 1 + 5 - list().TopIndex();
  EXPECT_EQ(session.cell(1, row).attr, static_cast<uint8_t>(((normal & 0x0F) << 4) | (normal >> 4)));
  EXPECT_EQ(session.text(1, row, 10), "ECHO.MOD  ");
  EXPECT_EQ(session.cell(0, 0).ch, 0xDA) << "a single-line border";
  EXPECT_EQ(session.cell(11, 1).ch, 0x18) << "the scroll bar stands in the right border";
  EXPECT_EQ(session.cell(11, 4).ch, 0x19);
  list().Clear();
  list().AddItem("ONLY.MOD");
  EXPECT_EQ(session.cell(11, 1).ch, 0xB3) << "no scroll bar when everything fits";
}

TEST_F(Lists, FocusedListPutsTheCursorOnTheHighlightInsideItsBorder) {
  list().SetFocus();
  list().SetListIndex(7);  // scrolled: rows 4..7 shown, 7 on the last inner row
  session.engine().refresh();
  EXPECT_EQ(session.screen().cursorCol(), 1);
  EXPECT_EQ(session.screen().cursorRow(), 1 + 7 - list().TopIndex());
}

TEST_F(Lists, UserMovesRunClickProgramMovesDoNot) {
  list().SetListIndex(2);
  EXPECT_TRUE(form.clicks.empty());
  list().SetFocus();
  script().keys({kKeyDown});
  session.runScript();
  EXPECT_EQ(form.clicks, (std::vector<std::string>{"List1"}));
}

TEST_F(Lists, RemoveItemKeepsTheHighlightOnTheSameEntry) {
  list().SetListIndex(3);
  list().RemoveItem(0);
  EXPECT_EQ(list().ListIndex(), 2);
  EXPECT_EQ(list().List(2), "CHARLIE.MOD");
  list().RemoveItem(2);
  EXPECT_EQ(list().ListIndex(), -1);
  list().RemoveItem(99);  // out of range: ignored
  EXPECT_EQ(list().ListCount(), 8);
  EXPECT_EQ(list().List(99), "");
}

// The lines are kept back to back, by their number alone while they are all
// as long as the first: adding one of another length, and removing lines
// from the front, the middle and the end, keep every line as it was given.
TEST(ListLines, KeepEveryLineAsGivenWhateverTheLengths) {
  forms::ListLines lines;
  std::vector<std::string> want;
  auto add = [&](const std::string& l) {
    lines.push_back(l);
    want.push_back(l);
  };
  auto remove = [&](size_t i) {
    lines.erase(i);
    want.erase(want.begin() + static_cast<ptrdiff_t>(i));
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  // clang-format off
  const Step steps[] = {
      {"same lengths", [&] { add("A.MOD       "), add("B.MOD       "), add("C.MOD       "); }},
      {"the middle goes", [&] { remove(1); }},
      {"a shorter one", [&] { add("D.MOD"); }},
      {"an empty one and a longer one", [&] { add(""), add("LONGER LINE THAN THE REST"); }},
      {"the front goes", [&] { remove(0); }},
      {"the end goes", [&] { remove(want.size() - 1); }},
      {"all go, then one of a new length", [&] {
         while (!want.empty()) remove(0);
         add("XY");
         add("ZW");
       }},
  };
  // clang-format on
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(lines.strings(), want);
  }
  lines.clear();
  EXPECT_EQ(lines.size(), 0u);
}

// A double click is two presses on the same entry within the interval (the
// terminal layer flags a quick second press on the same row), anywhere along
// the entry; it runs once the second press is released over that entry.
TEST_F(Lists, DoubleClickIsTwoPressesOnTheSameEntry) {
  using Mouse = term::MouseEvent;
  auto press = [](int col, int row, bool quick) { return Mouse{Mouse::kPress, 0, col, row, 0, quick}; };
  auto release = [](int col, int row) { return Mouse{Mouse::kRelease, 0, col, row, 0, false}; };
  struct Case {
    const char* what;
    std::vector<Mouse> mouse;
    int dblClicks;
  };
  // clang-format off
  const Case cases[] = {
      {"the same cell", {press(2, 2, false), release(2, 2), press(2, 2, true), release(2, 2)}, 1},
      {"3 columns apart", {press(2, 2, false), release(2, 2), press(5, 2, true), release(5, 2)}, 1},
      {"not before the release", {press(2, 2, false), release(2, 2), press(5, 2, true)}, 0},
      {"released off the entry", {press(2, 2, false), release(2, 2), press(5, 2, true), release(5, 3)}, 0},
      {"another entry first", {press(2, 3, false), release(2, 3), press(2, 2, true), release(2, 2)}, 0},
      {"another control between",
       {press(2, 2, false), release(2, 2), press(15, 0, false), release(15, 0), press(2, 2, true), release(2, 2)}, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    int dbl = 0;
    list().DblClick = [&] { ++dbl; };
    list().SetListIndex(-1);
    for (const Mouse& m : c.mouse) script().event(m);
    session.runScript();
    EXPECT_EQ(dbl, c.dblClicks) << c.what;
    script().event(release(30, 7));  // a stray release, whatever is held
    session.runScript();
  }
}

TEST_F(Lists, MouseSelectsDoubleClicksAndScrolls) {
  int dbl = 0;
  list().DblClick = [&] { ++dbl; };
  script().click(2, 2).then([&] { EXPECT_EQ(list().ListIndex(), 1); }).doubleClick(2, 3);
  session.runScript();
  EXPECT_EQ(list().ListIndex(), 2);
  EXPECT_EQ(dbl, 1);
  script().wheel(2, 1, false);
  session.runScript();
  EXPECT_EQ(list().TopIndex(), 3);
  script().click(11, 4);  // the scroll bar's down arrow
  session.runScript();
  EXPECT_EQ(list().TopIndex(), 4);
  script().wheel(2, 1, true).wheel(2, 1, true);
  session.runScript();
  EXPECT_EQ(list().TopIndex(), 0);
}

// A hundred lines in ten rows: the thumb dragged down the track takes the
// list with it (to the end at the track's last row), and the release ends the
// drag; a press on the track away from the thumb still pages.
TEST_F(FormsTest, ScrollBarThumbDragsTheList) {
  TestForm f("T", {{Kind::ListBox, "List1", -1, nullptr, 0, 0, 12, 12, nullptr, 1}}, 40, 14, forms::Border::None);
  auto& list = f.get<forms::ListBox>("List1");
  for (int i = 0; i < 100; ++i) list.AddItem("LINE" + std::to_string(i));
  f.Show();
  using Mouse = term::MouseEvent;
  auto at = [](Mouse::Kind kind, int row) { return Mouse{kind, 0, 11, row, 0, false}; };
  // The bar: up arrow on row 1, the track on rows 2 to 9, down arrow on row 10.
  script()
      .event(at(Mouse::kPress, 2))
      .event(at(Mouse::kMove, 9))
      .then([&] {
        EXPECT_EQ(list.TopIndex(), 90);
        EXPECT_EQ(session.cell(11, 9).ch, 0xDB) << "the thumb follows\n"
                                                << session.dump();
      })
      .event(at(Mouse::kMove, 5))
      .then([&] {
        EXPECT_EQ(session.cell(11, 5).ch, 0xDB) << session.dump();
        EXPECT_EQ(session.text(1, 1, 6), "LINE" + std::to_string(list.TopIndex()));
      })
      .event(at(Mouse::kRelease, 5))
      .event(at(Mouse::kMove, 2));
  session.runScript();
  EXPECT_EQ(list.TopIndex(), 39) << "a move after the release drags nothing";
  script().click(11, 8);  // the track below the thumb
  session.runScript();
  EXPECT_EQ(list.TopIndex(), 49);
}

TEST_F(Lists, TextBoxEditing) {
  struct Case {
    std::function<void(forms::HeadlessConsole&)> keys;
    std::string text;
    int sel;
  };
  // clang-format off
  const Case cases[] = {
      {[](auto& s) { s.type("abc"); }, "abc", 3},
      {[](auto& s) { s.type("abc").keys({kKeyHome}).type("x"); }, "xabc", 1},
      {[](auto& s) { s.type("abc").keys({kKeyLeft, kKeyBack}); }, "ac", 1},
      {[](auto& s) { s.type("abc").keys({kKeyHome, kKeyDelete}); }, "bc", 0},
      {[](auto& s) { s.type("abc").keys({kKeyHome, kKeyRight, kKeyInsert}).type("XY").keys({kKeyInsert}); }, "aXY", 3},
      {[](auto& s) { s.type("ab").keys({kKeyHome, kKeyBack, kKeyEnd, kKeyDelete}); }, "ab", 2},
      {[](auto& s) { s.type("a").paste("C:\\GUS\r\n"); }, "aC:\\GUS", 7},
  };
  // clang-format on
  for (size_t i = 0; i < std::size(cases); ++i) {
    text().SetText("");
    text().SetSelStart(0);
    text().SetFocus();
    cases[i].keys(script());
    session.runScript();
    EXPECT_EQ(text().Text(), cases[i].text) << "case " << i;
    EXPECT_EQ(text().SelStart(), cases[i].sel) << "case " << i;
  }
}

TEST_F(Lists, TextBoxScrollsSideways) {
  text().SetFocus();
  script().type("C:\\ULTRASND\\DMP.EXE");  // 19 characters in an 8-column box
  session.runScript();
  EXPECT_EQ(session.text(14, 0, 8), "DMP.EXE ");
  EXPECT_EQ(session.screen().cursorCol(), 21);
  script().keys({kKeyHome});
  session.runScript();
  EXPECT_EQ(session.text(14, 0, 8), "C:\\ULTRA");
  EXPECT_EQ(session.screen().cursorCol(), 14);
  script().keys({kKeyEnd});
  session.runScript();
  EXPECT_EQ(session.text(14, 0, 8), "DMP.EXE ");
}

TEST_F(Lists, TextBoxMaxLength) {
  text().SetMaxLength(3);
  text().SetFocus();
  script().type("abcdef").paste("xyz");
  session.runScript();
  EXPECT_EQ(text().Text(), "abc");
}

// A small drive tree: C: with MODS (holding 669 and S3M) and GAMES, D: with MUSIC.
class DriveTree : public FormsTest {
 protected:
  DriveTree()
      // clang-format off
      : form("Browser", {
                            {Kind::DriveList, "Drive1", -1, nullptr, 0, 0, 12, 1, nullptr, 1, 15, 1},
                            {Kind::DirList, "Dir1", -1, nullptr, 0, 1, 14, 6, nullptr, 2},  // four rows inside its border
                        }, 30, 12, forms::Border::None) {
    tree_ = {{"C:\\", {"GAMES", "MODS"}}, {"C:\\MODS", {"669", "S3M"}}, {"C:\\MODS\\669", {}},
             {"C:\\MODS\\S3M", {}}, {"C:\\GAMES", {}}, {"D:\\", {"MUSIC"}}, {"D:\\MUSIC", {}}};
    UseFakeDrives(session.engine().fileSystem, {'C', 'D'}, tree_);
    dir().Change = [this] { changes.push_back(dir().Path()); };
    drive().Change = [this] { driveChanges.push_back(drive().Drive()); };
    form.Show();
  }
  // clang-format on
  forms::DirList& dir() { return form.get<forms::DirList>("Dir1"); }
  forms::DriveList& drive() { return form.get<forms::DriveList>("Drive1"); }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int i = 0; i < dir().ListCount(); ++i) out.push_back(dir().entry(i).name);
    return out;
  }
  std::map<std::string, std::vector<std::string>> tree_;
  TestForm form;
  std::vector<std::string> changes, driveChanges;
};

TEST_F(DriveTree, DirListShowsThePathFromTheRootThenSubdirectories) {
  dir().SetPath("c:\\mods");
  EXPECT_EQ(dir().Path(), "C:\\MODS");
  EXPECT_EQ(names(), (std::vector<std::string>{"C:\\", "MODS", "669", "S3M"}));
  EXPECT_EQ(dir().ListIndex(), 1) << "the shown directory is highlighted";
  EXPECT_EQ(changes, (std::vector<std::string>{"C:\\MODS"}));
  EXPECT_EQ(session.text(1, 2, 4),
            "\x1F"
            "C:\\");
  EXPECT_EQ(session.text(1, 3, 5),
            " \x1F"
            "MOD");
  EXPECT_EQ(session.text(1, 4, 6),
            "  \x10"
            "669");
}

// Ten levels down in a list of four rows: the shown directory keeps half the
// rows below it for its subdirectories, and the indentation stops where a
// whole 8.3 name still fits, so no name slides out of the list.
TEST_F(DriveTree, DeepPathLeavesRoomForItsSubdirectoriesAndTheirNames) {
  std::string path = "C:\\MODS\\669";
  tree_[path] = {"A"};
  for (const char* level : {"A", "B", "C", "D", "E", "F", "G"}) {
    path += std::string("\\") + level;
    const char next[] = {static_cast<char>(level[0] + 1), 0};
    tree_[path] = {level[0] == 'G' ? std::vector<std::string>{"X1", "X2", "X3"} : std::vector<std::string>{next}};
  }
  for (const char* sub : {"X1", "X2", "X3"}) tree_[path + "\\" + sub] = {};
  dir().SetPath(path);
  ASSERT_EQ(dir().Path(), "C:\\MODS\\669\\A\\B\\C\\D\\E\\F\\G");
  ASSERT_EQ(dir().ListIndex(), 9);
  const uint8_t normal = session.cell(1, 2).attr;
  const auto bar = static_cast<uint8_t>(((normal & 0x0F) << 4) | (normal >> 4));
  // The four rows inside the border: F, G (highlighted) and two of its subdirectories.
  EXPECT_EQ(session.text(1, 2, 8),
            "      \x1F"
            "F")
      << session.dump();
  EXPECT_EQ(session.text(1, 3, 8),
            "      \x1F"
            "G");
  EXPECT_EQ(session.cell(7, 3).attr, bar);
  EXPECT_EQ(session.text(1, 4, 9),
            "      \x10"
            "X1");
  EXPECT_EQ(session.text(1, 5, 9),
            "      \x10"
            "X2");
}

TEST_F(DriveTree, SetPathAlwaysRunsChangeEvenForTheSamePath) {
  dir().SetPath("C:\\MODS");
  dir().SetPath("C:\\MODS");
  EXPECT_EQ(changes.size(), 2u);
  dir().SetPath("C:\\NOWHERE");
  EXPECT_EQ(dir().Path(), "C:\\MODS") << "a missing directory leaves the list as it was";
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(DriveTree, EnterOrDoubleClickOpensAnEntry) {
  dir().SetPath("C:\\MODS");
  dir().SetFocus();
  script().keys({kKeyDown, kKeyReturn});  // onto 669, open it
  session.runScript();
  EXPECT_EQ(dir().Path(), "C:\\MODS\\669");
  script().doubleClick(2, 2);  // the root line
  session.runScript();
  EXPECT_EQ(dir().Path(), "C:\\");
  EXPECT_EQ(names(), (std::vector<std::string>{"C:\\", "GAMES", "MODS"}));
  EXPECT_EQ(changes.back(), "C:\\");
}

TEST_F(DriveTree, ArrowsOnlyMoveTheHighlight) {
  dir().SetPath("C:\\");
  changes.clear();
  dir().SetFocus();
  script().keys({kKeyDown, kKeyDown, kKeyUp});
  session.runScript();
  EXPECT_EQ(dir().ListIndex(), 1);
  EXPECT_TRUE(changes.empty());
}

TEST_F(DriveTree, DriveListDropsDownAndTheUsersPickRunsChange) {
  drive().SetDrive("C:");
  EXPECT_EQ(drive().Drive(), "c:");
  EXPECT_TRUE(driveChanges.empty()) << "the program's SetDrive runs no Change";
  drive().SetFocus();
  script().keys({kKeyReturn}).then([&] {
                               EXPECT_EQ(session.text(1, 2, 2), "d:") << session.dump();
                             })
      .keys({kKeyDown, kKeyReturn});
  session.runScript();
  EXPECT_EQ(drive().Drive(), "d:");
  EXPECT_EQ(driveChanges, (std::vector<std::string>{"d:"}));
  script().keys({kKeyReturn, kKeyEscape});  // open and close: nothing changes
  session.runScript();
  EXPECT_EQ(driveChanges.size(), 1u);
  script().click(3, 0).click(3, 1);  // mouse: open, pick c:
  session.runScript();
  EXPECT_EQ(driveChanges, (std::vector<std::string>{"d:", "c:"}));
  EXPECT_EQ(session.text(1, 0, 2), "c:");
}

TEST_F(DriveTree, DriveDropDownOpensBelowOrAboveAndClicksHitWhatIsDrawn) {
  // Near the bottom the drop-down opens above the list; drawing, the shadow and
  // the clicks must all agree on where it is.
  struct Case {
    int formTop, listTop, dropTop;
  };
  for (const Case& c : {Case{0, 0, 1}, Case{13, 11, 22}}) {
    form.SetTop(c.formTop);
    drive().SetTop(c.listTop);
    drive().SetDrive("C:");
    driveChanges.clear();
    drive().SetFocus();
    screen::TextScreen before = session.screen();
    script().keys({kKeyReturn}).then([&] {
                                 EXPECT_EQ(session.text(1, c.dropTop, 2), "c:") << session.dump();
                                 EXPECT_EQ(session.text(1, c.dropTop + 1, 2), "d:");
                                 expectShadow(before, {0, c.dropTop, drive().Width(), 2}, "drive drop-down");
                               })
        .click(3, c.dropTop + 1);
    session.runScript();
    EXPECT_EQ(driveChanges, (std::vector<std::string>{"d:"})) << "drop-down at row " << c.dropTop;
  }
}

// Every letter mapped: 26 drives do not fit below the list, so the drop-down
// takes the 24 rows there with a scroll bar; z: scrolls into view, a press on
// the scroll bar scrolls without picking a drive, PgUp and PgDn move by a page.
TEST_F(DriveTree, MoreDrivesThanRowsScrollInTheDropDown) {
  std::vector<char> all;
  for (char d = 'A'; d <= 'Z'; ++d) all.push_back(d);
  UseFakeDrives(session.engine().fileSystem, all, tree_);
  drive().SetFocus();
  const forms::Colors& colours = session.engine().colors;  // the open list has the focus
  const uint8_t bar = screen::makeAttr(colours.menuSelectedFg, colours.menuSelectedBg);
  script()
      .keys({kKeyReturn})
      .then([&] {
        EXPECT_EQ(session.text(1, 24, 2), "x:") << session.dump();
        EXPECT_EQ(session.cell(11, 1).ch, 0x18) << "the scroll bar's arrows";
        EXPECT_EQ(session.cell(11, 24).ch, 0x19);
      })
      .keys({kKeyEnd})
      .then([&] {
        EXPECT_EQ(session.text(1, 24, 2), "z:") << session.dump();
        EXPECT_EQ(session.cell(1, 24).attr, bar);
      })
      .click(11, 1)
      .click(11, 1)
      .then([&] { EXPECT_EQ(session.text(1, 1, 2), "a:") << "still open, scrolled back\n"
                                                         << session.dump(); })
      .click(3, 2)                                            // b:
      .keys({kKeyReturn, kKeyPageDown, kKeyUp, kKeyReturn})   // a page on from b: is z:, then y:
      .keys({kKeyReturn, kKeyPageUp, kKeyDown, kKeyReturn});  // a page back from y: is a:, then b:
  session.runScript();
  EXPECT_EQ(driveChanges, (std::vector<std::string>{"b:", "y:", "b:"}));
}

TEST_F(DriveTree, WheelMovesTheDropDownHighlightWithinTheDrives) {
  drive().SetFocus();
  const forms::Colors& colours = session.engine().colors;  // the open list has the focus
  const uint8_t bar = screen::makeAttr(colours.menuSelectedFg, colours.menuSelectedBg);
  script()
      .keys({kKeyReturn})
      .wheel(3, 1, false)
      .then([&] { EXPECT_EQ(session.cell(1, 2).attr, bar) << "d: highlighted\n"
                                                          << session.dump(); })
      .wheel(3, 1, false)  // already on the last drive
      .wheel(3, 1, true)
      .wheel(3, 1, true)  // past the first: stays on c:
      .wheel(3, 1, false)
      .keys({kKeyReturn});
  session.runScript();
  EXPECT_EQ(driveChanges, (std::vector<std::string>{"d:"}));
}

TEST_F(DriveTree, DriveArrowsChangeDirectly) {
  drive().SetFocus();
  script().keys({kKeyDown, kKeyDown, kKeyUp});
  session.runScript();
  EXPECT_EQ(driveChanges, (std::vector<std::string>{"d:", "c:"}));
}

TEST_F(DriveTree, TypingADriveLetterPicksThatDrive) {
  drive().SetFocus();
  script().type("dxDc");  // x names no drive; D is d again, no second change
  session.runScript();
  EXPECT_EQ(driveChanges, (std::vector<std::string>{"d:", "c:"}));
  EXPECT_EQ(session.text(1, 0, 2), "c:");
}

}  // namespace
}  // namespace formtest
