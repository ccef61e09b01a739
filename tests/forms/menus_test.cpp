// The menu bar: F10, Alt+letter, arrows, hot letters, Ctrl shortcuts, mouse.
#include "test_forms.h"

namespace formtest {
namespace {

using term::kKeyDown;
using term::kKeyEscape;
using term::kKeyLeft;
using term::kKeyReturn;
using term::kKeyRight;

// Counting up from F1 relies on the function key codes being consecutive: F1 plus 9 is F10.
constexpr int kKeyF10 = term::kKeyF1 + 9;

// A form with two buttons and a three-title menu, where everything that can react leaves a trace:
// a menu item adds its name to ran, a button shows up in form.clicks. Comparing the two tells
// whether a key or click went to the menu or to the form below it.
class Menus : public FormsTest {
 protected:
  Menus()
      : form("Main", {{Kind::CommandButton, "Command1", -1, nullptr, 2, 5, 10, 1, "&Play", 1}, {Kind::CommandButton, "Command2", -1, nullptr, 2, 7, 10, 1, "&Stop", 2}},
             80, 25) {
    // Builds a leaf item whose action records its own name. The lambda keeps only the name
    // pointer, which is fine for the string literals used here but would dangle for a temporary
    // string. The shortcut text and the key are separate arguments: "Ctrl+I" is what the drop-down
    // shows, 'I' is what Ctrl is pressed with, so change both together.
    auto item = [this](const char* name, const char* caption, const char* shortcut = "", int key = 0) {
      return forms::MenuItem{name, caption, shortcut, key, [this, name] { ran.push_back(name); }, {}};
    };
    // clang-format off
    form.setMenu({
        {"mnuFile", "&File", "", 0, {}, {item("mnuPrompt", "&DOS Command Prompt"), {"mnuSep", "-", "", 0, {}, {}},
                                          item("mnuExit", "E&xit")}},
        {"mnuOther", "&Other", "", 0, {}, {item("mnuInitialize", "&Initialize the Gravis UltraSound", "Ctrl+I", 'I'),
                                           item("mnuCheckDRAM", "&Check UltraSound DRAM", "Ctrl+C", 'C')}},
        {"mnuHelp", "&Help", "", 0, {}, {item("mnuAbout", "&About")}},
    });
    // clang-format on
    form.Show();
    form.find("Command2")->SetFocus();  // not the first stop, so a lost focus would show
  }
  // The colours a title on the bar shows: selected while the bar is active.
  uint8_t titleAttr(const char* title) {
    // Looks at the first cell of the title, which for these titles is also the hot letter. A title
    // that is not on the screen gives 0.
    auto at = session.find(title);
    return at ? session.cell(at->col, at->row).attr : 0;
  }
  uint8_t selected() {
    const auto& c = session.engine().colors;
    return screen::makeAttr(c.menuSelectedFg, c.menuSelectedBg);
  }
  TestForm form;
  // Names of the items run so far, in order. Tests with several cases on one form clear it before
  // each case or expect it to stay empty throughout.
  std::vector<std::string> ran;
};

// All cases share one form, so each must end with the menu closed; choosing an item does that. For
// example, Alt+F drops File, Right moves on to Other with its first item highlighted, and Enter
// runs mnuInitialize.
TEST_F(Menus, KeyPathsRunTheRightItem) {
  struct Case {
    const char* what;
    std::function<void(forms::HeadlessConsole&)> keys;
    const char* item;
  };
  // clang-format off
  const Case cases[] = {
      {"F10, Enter opens File, Enter runs the first item",
       [](auto& s) { s.keys({kKeyF10, kKeyReturn, kKeyReturn}); }, "mnuPrompt"},
      {"down skips the separator", [](auto& s) { s.keys({kKeyF10, kKeyReturn, kKeyDown, kKeyReturn}); }, "mnuExit"},
      {"Alt+letter opens a title, a hot letter runs the item", [](auto& s) { s.alt('O').type("c"); }, "mnuCheckDRAM"},
      {"right moves to the next title", [](auto& s) { s.alt('F').keys({kKeyRight, kKeyReturn}); }, "mnuInitialize"},
      {"Ctrl shortcut from the form", [](auto& s) { s.ctrl('I'); }, "mnuInitialize"},
      {"F10 then a title letter", [](auto& s) { s.keys({kKeyF10}).type("h").keys({kKeyReturn}); }, "mnuAbout"},
      {"Esc folds the drop-down, Down opens it again",
       [](auto& s) { s.alt('F').keys({kKeyEscape, kKeyDown, kKeyReturn}); }, "mnuPrompt"},
      {"Esc, then Right and Enter open the next title",
       [](auto& s) { s.alt('F').keys({kKeyEscape, kKeyRight, kKeyReturn, kKeyReturn}); }, "mnuInitialize"},
      {"Esc, then a title letter opens that title",
       [](auto& s) { s.alt('F').keys({kKeyEscape}).type("h").keys({kKeyReturn}); }, "mnuAbout"},
      {"Left from the first drop-down wraps to the last", [](auto& s) { s.alt('F').keys({kKeyLeft, kKeyReturn}); },
       "mnuAbout"},
      {"Right from the last drop-down wraps to the first", [](auto& s) { s.alt('H').keys({kKeyRight, kKeyReturn}); },
       "mnuPrompt"},
  };
  // clang-format on
  for (const Case& c : cases) {
    ran.clear();
    // This only queues the keys; nothing happens on the form until runScript plays them.
    c.keys(script());
    session.runScript();
    // Comparing the whole list also catches an item that runs twice or a second item that runs
    // along with the right one.
    EXPECT_EQ(ran, (std::vector<std::string>{c.item})) << c.what;
  }
}

// The menu has two levels to leave, the drop-down and then the bar. The then steps run between the
// queued keys, so they see the screen after the first Esc and before the second.
TEST_F(Menus, EscFoldsTheDropDownFirstAndLeavesTheBarSecond) {
  script()
      .alt('F')
      .then([&] { EXPECT_TRUE(session.contains("DOS Command Prompt")); })
      .keys({kKeyEscape})
      .then([&] {
        EXPECT_FALSE(session.contains("DOS Command Prompt")) << session.dump();
        EXPECT_EQ(titleAttr("File"), selected()) << "the title stays highlighted on the active bar";
      })
      .keys({kKeyEscape});
  session.runScript();
  EXPECT_NE(titleAttr("File"), selected());
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(form.focusName(), "Command2");
}

TEST_F(Menus, EveryWayOutGivesTheKeysBackToTheFocusedControl) {
  struct Case {
    const char* what;
    std::function<void(forms::HeadlessConsole&)> keys;
  };
  // clang-format off
  const Case cases[] = {
      {"F10 toggles the bar", [](auto& s) { s.keys({kKeyF10, kKeyF10}); }},
      {"F10 in a drop-down", [](auto& s) { s.alt('O').keys({kKeyF10}); }},
      {"Esc on the bar", [](auto& s) { s.keys({kKeyF10, kKeyEscape}); }},
      {"Esc twice from a drop-down", [](auto& s) { s.alt('O').keys({kKeyEscape, kKeyEscape}); }},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The Enter at the end of the previous case clicked Command2, and that click must not count
    // for this one.
    form.clicks.clear();
    c.keys(script());
    script().keys({kKeyReturn});  // reaches the form only once the menu is gone
    session.runScript();
    EXPECT_TRUE(ran.empty()) << c.what;
    // A menu that was still active would take the Enter itself, to open a title or run an item,
    // and leave clicks empty.
    EXPECT_EQ(form.clicks, (std::vector<std::string>{"Command2"})) << c.what;
  }
}

TEST_F(Menus, DropDownShowsItemsHotKeysAndShortcutsAtTheRightEnd) {
  // The checks run inside the script because the drop-down is on the screen only between Alt+O and
  // the Esc keys. A failing ASSERT leaves just this lambda, so the Esc keys still follow.
  script().alt('O').then([&] {
                     auto init = session.find("Initialize the Gravis UltraSound");
                     ASSERT_TRUE(init) << session.dump();
                     auto shortcut = session.find("Ctrl+I");
                     ASSERT_TRUE(shortcut);
                     EXPECT_EQ(shortcut->row, init->row);
                     // The shortcut ends two columns before the box's right edge.
                     EXPECT_EQ(session.cell(shortcut->col + 6 + 1, init->row).ch, 0xB3);
                     // The first item is highlighted in the selected colours; the hot letter stands out elsewhere.
                     const auto& colors = session.engine().colors;
                     // This cell holds the hot letter I, so it also shows that the highlight wins
                     // over the hot letter's colour.
                     EXPECT_EQ(session.cell(init->col, init->row).attr, screen::makeAttr(colors.menuSelectedFg, colors.menuSelectedBg));
                     auto check = session.find("Check UltraSound DRAM");
                     ASSERT_TRUE(check);
                     // The highlight is on the first item, so here the C keeps its hot colour and
                     // differs from the plain h beside it.
                     EXPECT_NE(session.cell(check->col, check->row).attr, session.cell(check->col + 1, check->row).attr);
                   })
      .keys({kKeyEscape, kKeyEscape});
  session.runScript();
}

TEST_F(Menus, MenuBarTitlesShowHotLetters) {
  auto file = session.find("File");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->row, 1);
  EXPECT_NE(session.cell(file->col, 1).attr, session.cell(file->col + 1, 1).attr);
}

// The item's position is known only once the drop-down is drawn, so the second click is queued
// from within the running script.
TEST_F(Menus, MouseOpensATitleAndChoosesAnItem) {
  auto other = session.find("Other");
  ASSERT_TRUE(other);
  script().click(other->col, other->row).then([&] {
    auto item = session.find("Check UltraSound DRAM");
    ASSERT_TRUE(item);
    script().click(item->col + 2, item->row);
  });
  session.runScript();
  EXPECT_EQ(ran, (std::vector<std::string>{"mnuCheckDRAM"}));
}

// An item runs on the release over it: a user can still move off it, and the
// release never reaches what the item starts.
TEST_F(Menus, AnItemRunsOnTheReleaseOverIt) {
  using Mouse = term::MouseEvent;
  auto other = session.find("Other");
  ASSERT_TRUE(other);
  // Counting from the title's row: plus 1 is the box's top border, plus 2 the first item, plus 3
  // the second.
  const int itemRow = other->row + 3;  // the second item, "Check UltraSound DRAM", below its title
  auto at = [](Mouse::Kind kind, int col, int row) { return Mouse{kind, 0, col, row, 0, false}; };
  struct Case {
    const char* what;
    std::vector<Mouse> mouse;  // after the title was pressed and released
    std::vector<std::string> ran;
  };
  // clang-format off
  const Case cases[] = {
      {"a press on the item alone", {at(Mouse::kPress, other->col + 2, itemRow)}, {}},
      {"press and release on it", {at(Mouse::kPress, other->col + 2, itemRow), at(Mouse::kRelease, other->col + 9, itemRow)},
       {"mnuCheckDRAM"}},
      {"moved off the menu before the release",
       {at(Mouse::kPress, other->col + 2, itemRow), at(Mouse::kMove, 70, 20), at(Mouse::kRelease, 70, 20)}, {}},
      {"dragged from the first item to the second",
       {at(Mouse::kPress, other->col + 2, itemRow - 1), at(Mouse::kMove, other->col + 2, itemRow),
        at(Mouse::kRelease, other->col + 2, itemRow)},
       {"mnuCheckDRAM"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    ran.clear();
    // A full click, so the title's own release is over before the case's first press.
    script().click(other->col, other->row);
    for (const Mouse& m : c.mouse) script().event(m);
    bool stillOpen = false;
    // Queued after the mouse events but before the Esc keys, so it sees the menu as the mouse left
    // it.
    script().then([&] { stillOpen = session.contains("Check UltraSound DRAM"); });
    // One Esc folds the drop-down and one leaves the bar, so the next case's click on the title
    // starts from a closed menu. Where an item ran, the menu has closed already.
    if (c.ran.empty()) script().keys({kKeyEscape, kKeyEscape});  // the menu waits for more
    session.runScript();
    EXPECT_EQ(ran, c.ran) << c.what;
    EXPECT_EQ(stillOpen, c.ran.empty()) << c.what << ": the menu stays open until an item is chosen";
  }
}

TEST_F(Menus, ClickOutsideOnlyClosesTheMenu) {
  // Both positions are taken while the menu is closed, before a drop-down can cover anything.
  auto help = session.find("Help");
  auto play = session.find("Play");
  ASSERT_TRUE(help && play);
  struct Case {
    const char* what;
    std::function<void(forms::HeadlessConsole&)> open;
    int col, row;
  };
  // clang-format off
  const Case cases[] = {
      {"an empty spot, Help dropped by the mouse", [&](auto& s) { s.click(help->col, help->row); }, 60, 20},
      {"a button, a drop-down open", [](auto& s) { s.alt('F'); }, play->col, play->row},
      {"a button, only the bar active", [](auto& s) { s.keys({kKeyF10}); }, play->col, play->row},
  };
  // clang-format on
  for (const Case& c : cases) {
    c.open(script());
    script().click(c.col, c.row);
    session.runScript();
    EXPECT_TRUE(ran.empty()) << c.what;
    EXPECT_TRUE(form.clicks.empty()) << c.what << ": the click must not reach the control under it";
    EXPECT_EQ(form.focusName(), "Command2") << c.what;
    // About is Help's only item, so this line speaks for the first case; the File title,
    // highlighted in the other two, is checked next.
    EXPECT_FALSE(session.contains("About")) << c.what;
    EXPECT_NE(titleAttr("File"), selected()) << c.what;
  }
}

TEST_F(Menus, DropDownCastsAShadowOverWhatIsBelow) {
  // A copy of the screen without the menu, to compare with both while the drop-down is open and
  // after it has gone.
  screen::TextScreen before = session.screen();
  Area box{};
  script().alt('F').then([&] {
                     auto prompt = session.find("DOS Command Prompt");
                     ASSERT_TRUE(prompt);
                     // The item text starts two columns right of the box's left border and one row
                     // below its top border. From a 2 by 2 start the loops widen and lengthen the
                     // box until its last column and last row hold the corners.
                     box = {prompt->col - 2, prompt->row - 1, 2, 2};
                     while (session.cell(box.left + box.width - 1, box.top).ch != 0xBF) ++box.width;    // top right corner
                     while (session.cell(box.left, box.top + box.height - 1).ch != 0xC0) ++box.height;  // bottom left corner
                     expectShadow(before, box, "File drop-down");
                   })
      .keys({kKeyEscape, kKeyEscape});
  session.runScript();
  // The cell just right of the box and one row below its top lies in the shadow, outside the box
  // itself.
  EXPECT_EQ(session.cell(box.left + box.width, box.top + 1), before.at(box.left + box.width, box.top + 1))
      << "the shadow goes with the menu";
}

TEST_F(Menus, DisabledItemsAreSkippedAndTheirShortcutsDoNothing) {
  form.findMenu("mnuInitialize")->Enabled = false;
  script().ctrl('I').alt('O').keys({kKeyReturn});
  session.runScript();
  EXPECT_EQ(ran, (std::vector<std::string>{"mnuCheckDRAM"}));
}

// A menu table names member functions of the form class: chosen from the menu
// or by its shortcut, the item runs on the form whose menu it is.
TEST_F(FormsTest, AMenuItemsMemberProcedureRunsOnItsOwnForm) {
  // The table holds pointers to member functions with no object attached, so both forms below have
  // the same entries and the form has to be supplied when an item runs. Each procedure puts Name()
  // in its record to show which form that was.
  struct MenuForm : forms::Form {
    explicit MenuForm(std::string name)
        : Form({.name = std::move(name),
                .menu = {{"mnuFile", "&File", "", 0, {}, {{"mnuOpen", "&Open", "", 0, &MenuForm::mnuOpen_Click, {}}, {"mnuNew", "&New", "Ctrl+N", 'N', &MenuForm::mnuNew_Click, {}}}}}}) {}
    void mnuOpen_Click() { ran.push_back(Name() + ".mnuOpen"); }
    void mnuNew_Click() { ran.push_back(Name() + ".mnuNew"); }
    std::vector<std::string> ran;
  };
  MenuForm below("Below"), top("Top");
  below.Show();
  top.Show();
  // Both ways to an item in turn: Alt+F and the hot letter o run mnuOpen, which closes the menu,
  // then Ctrl+N runs mnuNew straight from the form. The form shown last gets the keys.
  script().alt('F').type("o").ctrl('N');
  session.runScript();
  EXPECT_EQ(top.ran, (std::vector<std::string>{"Top.mnuOpen", "Top.mnuNew"}));
  EXPECT_TRUE(below.ran.empty());
}

}  // namespace
}  // namespace formtest
