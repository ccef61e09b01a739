// The menu bar: F10, Alt+letter, arrows, hot letters, Ctrl shortcuts, mouse.
#include "test_forms.h"

namespace formtest {
namespace {

using term::kKeyDown;
using term::kKeyEscape;
using term::kKeyReturn;
using term::kKeyRight;

constexpr int kKeyF10 = term::kKeyF1 + 9;

class Menus : public FormsTest {
 protected:
  Menus() : form("Main", {{Kind::CommandButton, "Command1", -1, nullptr, 2, 5, 10, 1, "&Play", 1}}, 80, 25) {
    auto item = [this](const char* name, const char* caption, const char* shortcut = "", int key = 0) {
      return forms::MenuItem{name, caption, shortcut, key, [this, name] { ran.push_back(name); }, {}};
    };
    form.setMenu({
        {"mnuFile", "&File", "", 0, {}, {item("mnuPrompt", "&DOS Command Prompt"), {"mnuSep", "-", "", 0, {}, {}},
                                          item("mnuExit", "E&xit")}},
        {"mnuOther", "&Other", "", 0, {}, {item("mnuInitialize", "&Initialize the Gravis UltraSound", "Ctrl+I", 'I'),
                                           item("mnuCheckDRAM", "&Check UltraSound DRAM", "Ctrl+C", 'C')}},
        {"mnuHelp", "&Help", "", 0, {}, {item("mnuAbout", "&About")}},
    });
    form.Show();
  }
  TestForm form;
  std::vector<std::string> ran;
};

TEST_F(Menus, KeyPathsRunTheRightItem) {
  struct Case { const char* what; std::function<void(forms::HeadlessConsole&)> keys; const char* item; };
  const Case cases[] = {
      {"F10, Enter opens File, Enter runs the first item",
       [](auto& s) { s.keys({kKeyF10, kKeyReturn, kKeyReturn}); }, "mnuPrompt"},
      {"down skips the separator", [](auto& s) { s.keys({kKeyF10, kKeyReturn, kKeyDown, kKeyReturn}); }, "mnuExit"},
      {"Alt+letter opens a title, a hot letter runs the item", [](auto& s) { s.alt('O').type("c"); }, "mnuCheckDRAM"},
      {"right moves to the next title", [](auto& s) { s.alt('F').keys({kKeyRight, kKeyReturn}); }, "mnuInitialize"},
      {"Ctrl shortcut from the form", [](auto& s) { s.ctrl('I'); }, "mnuInitialize"},
      {"F10 then a title letter", [](auto& s) { s.keys({kKeyF10}).type("h").keys({kKeyReturn}); }, "mnuAbout"},
  };
  for (const Case& c : cases) {
    ran.clear();
    c.keys(script());
    session.runScript();
    EXPECT_EQ(ran, (std::vector<std::string>{c.item})) << c.what;
  }
}

TEST_F(Menus, EscClosesWithoutRunningAnything) {
  script().alt('F').then([&] { EXPECT_TRUE(session.contains("DOS Command Prompt")); }).keys({kKeyEscape});
  session.runScript();
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(session.contains("DOS Command Prompt"));
}

TEST_F(Menus, DropDownShowsItemsHotKeysAndShortcutsAtTheRightEnd) {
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
    EXPECT_EQ(session.cell(init->col, init->row).attr, screen::makeAttr(colors.menuSelectedFg, colors.menuSelectedBg));
    auto check = session.find("Check UltraSound DRAM");
    ASSERT_TRUE(check);
    EXPECT_NE(session.cell(check->col, check->row).attr, session.cell(check->col + 1, check->row).attr);
  }).keys({kKeyEscape});
  session.runScript();
}

TEST_F(Menus, MenuBarTitlesShowHotLetters) {
  auto file = session.find("File");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->row, 1);
  EXPECT_NE(session.cell(file->col, 1).attr, session.cell(file->col + 1, 1).attr);
}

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

TEST_F(Menus, ClickOutsideClosesTheMenu) {
  auto help = session.find("Help");
  ASSERT_TRUE(help);
  script().click(help->col, help->row).click(60, 20);
  session.runScript();
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(session.contains("About"));
}

TEST_F(Menus, DisabledItemsAreSkippedAndTheirShortcutsDoNothing) {
  form.findMenu("mnuInitialize")->Enabled = false;
  script().ctrl('I').alt('O').keys({kKeyReturn});
  session.runScript();
  EXPECT_EQ(ran, (std::vector<std::string>{"mnuCheckDRAM"}));
}

}  // namespace
}  // namespace formtest
