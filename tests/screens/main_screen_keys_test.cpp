// What the keys find on the main screen: where the focus is, seen at a glance
// (in 16 colours and in the 8 colours that drop the bright bit), and a typed
// letter in each list moving to the next entry that begins with it.
#include <functional>
#include <string>
#include <vector>

#include "players_fixture.h"

namespace players_test {
namespace {

using config::Field;

class MainScreenKeys : public PlayersTest {
 protected:
  // DMP chosen in C:\MODS with its files and subdirectories, and the queue holding names.
  void StartInMods(const std::vector<const char*>& files, const std::vector<const char*>& dirs = {}) {
    fs::create_directories(C("MODS"));
    for (const char* f : files) Touch(C("MODS") / f);
    for (const char* d : dirs) fs::create_directories(C("MODS") / d);
    WriteConfig({{Field::DmpDefaultDir, "C:\\MODS"}}, 0);
    Start();
    ASSERT_EQ(players.Dir1().Path(), "C:\\MODS");
  }
  void Queue(const std::vector<const char*>& names) {
    for (const char* n : names) players.List2().AddItem(n);
  }
};

// --- Focus you can see ------------------------------------------------------------

struct CellLook {
  uint8_t ch, attr;
};

// What a terminal of 8 colours keeps of an attribute: the colours without
// their bright bit (a bright foreground becomes bold, which a glance at a
// mark in the same colours does not tell apart).
int EightColourBase(uint8_t attr) { return attr & 0x77; }

TEST_F(MainScreenKeys, EveryKindOfControlShowsItsFocusAtAGlanceIn16And8Colours) {
  ASSERT_NO_FATAL_FAILURE(StartInMods({"ALPHA.MOD"}, {"OLD"}));
  Queue({"ALPHA.MOD   "});
  players.List1().SetListIndex(0);
  players.List2().SetListIndex(0);
  constexpr uint8_t kForm = 0x30, kFocusBar = 0x4E, kInverted = 0x03;  // black on cyan; yellow on red; cyan on black
  // A cell of each control (relative to its top left) as it is focused and not.
  struct Case {
    const char* name;
    int index;
    int col, row;
    CellLook focused, unfocused;
  };
  const int dirHighlight = 1 + players.Dir1().ListIndex() - players.Dir1().TopIndex();
  // clang-format off
  const Case cases[] = {
      {"Option1", 0, 3, 0, {' ', kFocusBar}, {' ', kForm}},      // the bar behind the caption
      {"Option1", 0, 4, 0, {'D', kFocusBar}, {'D', kForm}},
      {"Command1", 0, 0, 0, {0x10, kForm}, {'<', kForm}},         // one row: pointers for < >
      {"Command1", 0, 24, 0, {0x11, kForm}, {'>', kForm}},
      {"Command2", -1, 0, 0, {0xC9, 0x3F}, {0xDA, kForm}},        // boxed: a double border
      {"Command2", -1, 6, 2, {0x10, 0x3F}, {' ', kForm}},         // and pointers beside "P l a y"
      {"Command2", -1, 16, 2, {0x11, 0x3F}, {' ', kForm}},
      {"Drive1", -1, 1, 0, {'c', kFocusBar}, {'c', 0x1F}},
      {"Dir1", -1, 0, 0, {0xC9, kForm}, {0xDA, kForm}},           // lists: a double border
      {"Dir1", -1, 2, dirHighlight, {0x1F, kFocusBar}, {0x1F, kInverted}},  // the highlight in the focus colours
      {"List1", -1, 0, 0, {0xC9, kForm}, {0xDA, kForm}},
      {"List1", -1, 1, 1, {'A', kFocusBar}, {'A', kInverted}},
      {"List2", -1, 1, 1, {'A', kFocusBar}, {'A', kInverted}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index) + " at " + std::to_string(c.col) + "," +
                 std::to_string(c.row));
    forms::Control& control = *players.find(c.name, c.index);
    const forms::Box box = control.screenBox();
    auto lookNow = [&] {
      const screen::Cell cell = session.cell(box.left + c.col, box.top + c.row);
      return CellLook{cell.ch, cell.attr};
    };
    control.SetFocus();
    const CellLook focused = lookNow();
    std::vector<screen::Cell> focusedBox;
    for (int r = 0; r < box.height; ++r)
      for (int col = 0; col < box.width; ++col) focusedBox.push_back(session.cell(box.left + col, box.top + r));
    players.find("Command4")->SetFocus();  // Exit QORM: away from every control of the table
    const CellLook unfocused = lookNow();
    EXPECT_EQ(focused.ch, c.focused.ch) << session.dump();
    EXPECT_EQ(focused.attr, c.focused.attr) << session.dump();
    EXPECT_EQ(unfocused.ch, c.unfocused.ch);
    EXPECT_EQ(unfocused.attr, c.unfocused.attr);
    // In 8 colours the whole control still looks different: by a character or
    // by a colour that differs in more than brightness.
    bool seenIn8 = false;
    size_t i = 0;
    for (int r = 0; r < box.height; ++r)
      for (int col = 0; col < box.width; ++col, ++i) {
        const screen::Cell now = session.cell(box.left + col, box.top + r);
        seenIn8 = seenIn8 || now.ch != focusedBox[i].ch ||
                  EightColourBase(now.attr) != EightColourBase(focusedBox[i].attr);
      }
    EXPECT_TRUE(seenIn8) << "the focus shows only in bright colours";
  }
}

TEST_F(MainScreenKeys, AFormBehindADialogShowsNoFocus) {
  ASSERT_NO_FATAL_FAILURE(StartInMods({"ALPHA.MOD"}));
  players.List1().SetListIndex(0);
  players.List1().SetFocus();
  const forms::Box list = players.List1().screenBox();
  EXPECT_EQ(session.cell(list.left, list.top).ch, 0xC9);
  session.console.then([&] {
    EXPECT_EQ(session.cell(list.left, list.top).ch, 0xDA) << session.dump();
    EXPECT_EQ(session.cell(list.left + 1, list.top + 1).attr, 0x03) << "the highlight as when unfocused";
  });
  session.console.key(term::kKeyReturn, 0, '\r');
  forms::MsgBox("Over the main screen");
  EXPECT_EQ(session.cell(list.left, list.top).ch, 0xC9) << "the focus shows again once the box is gone";
}

// --- Type-to-find -------------------------------------------------------------------

// The highlight of each list after letters typed into it: the next entry
// beginning with the letter, round and round; nothing moves for a letter no
// entry begins with; the drive list picks the drive of that letter.
TEST_F(MainScreenKeys, ALetterTypedInAListMovesToTheNextEntryBeginningWithIt) {
  ASSERT_NO_FATAL_FAILURE(
      StartInMods({"ALPHA.MOD", "BETA.MOD", "BRAVO.MOD", "BLUES.MOD", "CELLO.MOD"}, {"BASS", "BEATS", "CHIP"}));
  // The file list's order is the directory search's: take it from the list itself.
  auto fileIndex = [&](const std::string& name) {
    const auto& items = players.List1().items();
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].starts_with(name)) return static_cast<int>(i);
    return -2;
  };
  auto dirIndex = [&](const std::string& name) {
    for (int i = 0; i < players.Dir1().ListCount(); ++i)
      if (players.Dir1().entry(i).name == name) return i;
    return -2;
  };
  struct Case {
    const char* list;
    std::function<void()> start;
    const char* typed;
    std::function<int()> expected;  // the highlight afterwards
  };
  auto files = [&](int at) { return [&, at] { players.List1().SetListIndex(at); }; };
  auto queue = [&](int at) { return [&, at] { players.List2().SetListIndex(at); }; };
  auto dirs = [&](const char* at) { return [&, at] { players.Dir1().SetListIndex(dirIndex(at)); }; };
  auto file = [&](const char* name) { return [&, name] { return fileIndex(name); }; };
  auto line = [](int i) { return [i] { return i; }; };
  auto dir = [&](const char* name) { return [&, name] { return dirIndex(name); }; };
  // clang-format off
  const Case cases[] = {
      {"List1", files(-1), "c", file("CELLO")},
      {"List1", files(-1), "C", file("CELLO")},                 // either case
      {"List1", files(-1), "z", line(-1)},                      // no match: nothing moves
      {"List1", files(0), "z", line(0)},
      {"List1", files(0), "1", line(0)},
      {"List2", queue(-1), "b", line(1)},
      {"List2", queue(-1), "bb", line(2)},                      // again: the next with that letter
      {"List2", queue(-1), "bbb", line(1)},                     // and round
      {"List2", queue(3), "a", line(0)},                        // from below the only match: round to it
      {"List2", queue(3), "d", line(3)},
      {"Dir1", dirs("MODS"), "b", dir("BASS")},
      {"Dir1", dirs("MODS"), "bb", dir("BEATS")},
      {"Dir1", dirs("MODS"), "bbb", dir("BASS")},
      {"Dir1", dirs("MODS"), "c", dir("CHIP")},
      {"Dir1", dirs("CHIP"), "c", dir("C:\\")},                 // the root's line begins with its drive
      {"Dir1", dirs("MODS"), "x", dir("MODS")},
  };
  // clang-format on
  Queue({"ALPHA.MOD   ", "BETA.MOD    ", "BRAVO.MOD   ", "CELLO.MOD   "});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " typed " + c.typed);
    c.start();
    forms::Control& list = *players.find(c.list);
    list.SetFocus();
    session.console.type(c.typed);
    session.runScript();
    const int now = std::string(c.list) == "Dir1" ? players.Dir1().ListIndex()
                                                  : static_cast<forms::ListBox&>(list).ListIndex();
    EXPECT_EQ(now, c.expected());
  }
  // Repeats in the file list cycle through the three B names, in list order.
  players.List1().SetListIndex(-1);
  players.List1().SetFocus();
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    session.console.type("b");
    session.runScript();
    seen.push_back(players.List1().ListIndex());
  }
  std::vector<int> bs;
  for (int i = 0; i < players.List1().ListCount(); ++i)
    if (players.List1().List(i)[0] == 'B') bs.push_back(i);
  ASSERT_EQ(bs.size(), 3u);
  EXPECT_EQ(seen, (std::vector<int>{bs[0], bs[1], bs[2], bs[0]}));
}

TEST_F(MainScreenKeys, KeysWithAMeaningInAListKeepIt) {
  ASSERT_NO_FATAL_FAILURE(StartInMods({"ALPHA.MOD", "SONG.MOD"}, {"SUB"}));
  // The space bar in the file list queues (it finds no entry beginning with a blank).
  players.List1().SetListIndex(0);
  players.List1().SetFocus();
  session.console.key(term::kKeySpace, 0, ' ');
  session.runScript();
  EXPECT_EQ(players.List2().ListCount(), 1);
  EXPECT_EQ(core::QueueCount, 1);
  // The drive list picks the drive of the letter typed, at once.
  players.Drive1().SetFocus();
  session.console.type("d");
  session.runScript();
  EXPECT_EQ(players.Drive1().Drive(), "d:");
  EXPECT_EQ(players.Dir1().Path().substr(0, 2), "D:");
  // A letter no drive has leaves it.
  session.console.type("q");
  session.runScript();
  EXPECT_EQ(players.Drive1().Drive(), "d:");
}

}  // namespace
}  // namespace players_test
