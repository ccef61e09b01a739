// Control arrays declared by one layout row, event procedures bound by name
// (with the element's index for arrays), and the label that fills its rows.
#include "test_forms.h"

namespace formtest {
namespace {

using forms::Array;
using term::kKeyDown;
using term::kKeyReturn;
using term::kKeyTab;

constexpr const char* kSetCaptions[] = {"Set &A", "Set &B", "Set &C"};

// A small settings form in the way the program's forms are written: arrays in
// the table, member functions named in it as event procedures.
class ArrayForm : public forms::Form {
 public:
  ArrayForm() : Form({.name = "ArrayForm", .caption = "Arrays", .width = 60, .height = 16}, layout()) {}

  void Command1_Click(int Index) { log.push_back("Command1_Click(" + std::to_string(Index) + ")"); }
  void Command2_Click() { log.push_back("Command2_Click"); }
  // Digits are swallowed in every box; Enter in box 1 is reported and swallowed.
  void Text1_KeyDown(int Index, int& KeyCode, int /*Shift*/) {
    if (KeyCode >= '0' && KeyCode <= '9') KeyCode = 0;
    if (KeyCode == kKeyReturn && Index == 1) {
      log.push_back("Text1_KeyDown(1, Enter)");
      KeyCode = 0;
    }
  }
  void Text1_LostFocus(int Index) { log.push_back("Text1_LostFocus(" + std::to_string(Index) + ")"); }

  forms::TextBox& Text1(int i) const { return get<forms::TextBox>("Text1", i); }
  std::vector<std::string> log;

 private:
  static std::vector<LayoutRow> layout() {
    return {
        // kind                name        index         container col row  w  h  caption       tab
        {Kind::CommandButton, "Command1", Array(3), nullptr, 1, 0, 12, 1, kSetCaptions, 1, -1, -1, Align::Left, {.click = &ArrayForm::Command1_Click}},
        {Kind::TextBox, "Text1", Array(3, 2), nullptr, 20, 0, 10, 1, nullptr, 4, -1, -1, Align::Left, {.keyDown = &ArrayForm::Text1_KeyDown, .lostFocus = &ArrayForm::Text1_LostFocus}},
        {Kind::CheckBox, "Check1", Array(2, 0, 15), nullptr, 1, 8, 14, 1, "Same", 7},
        {Kind::CommandButton, "Command2", -1, nullptr, 1, 10, 12, 1, "&Done", 9, -1, -1, Align::Left, {.click = &ArrayForm::Command2_Click}},
    };
  }
};

TEST_F(FormsTest, AnArrayRowDeclaresEveryElement) {
  ArrayForm f;
  struct Expect {
    const char* name;
    int index;
    int left, top, tab;
    const char* caption;
  };
  // clang-format off
  const Expect cases[] = {
      {"Command1", 0, 1, 0, 1, "Set &A"},  {"Command1", 1, 1, 1, 2, "Set &B"},  {"Command1", 2, 1, 2, 3, "Set &C"},
      {"Text1", 0, 20, 0, 4, ""},          {"Text1", 1, 20, 2, 5, ""},          {"Text1", 2, 20, 4, 6, ""},
      {"Check1", 0, 1, 8, 7, "Same"},      {"Check1", 1, 16, 8, 8, "Same"},
      {"Command2", -1, 1, 10, 9, "&Done"},
  };
  // clang-format on
  ASSERT_EQ(f.controls().size(), std::size(cases));
  for (const Expect& e : cases) {
    forms::Control* c = f.find(e.name, e.index);
    ASSERT_NE(c, nullptr) << e.name << "(" << e.index << ")";
    EXPECT_EQ(c->Left(), e.left) << e.name << "(" << e.index << ")";
    EXPECT_EQ(c->Top(), e.top) << e.name << "(" << e.index << ")";
    EXPECT_EQ(c->TabIndex(), e.tab) << e.name << "(" << e.index << ")";
    EXPECT_EQ(c->Caption(), e.caption) << e.name << "(" << e.index << ")";
  }
}

TEST_F(FormsTest, ArrayEventsReachOneHandlerWithTheElementsIndex) {
  ArrayForm f;
  f.Show();
  script().alt('b').alt('c').alt('d');
  session.runScript();
  EXPECT_EQ(f.log, (std::vector<std::string>{"Command1_Click(1)", "Command1_Click(2)", "Command2_Click"}));
}

TEST_F(FormsTest, AnArrayKeyDownHandlerSwallowsKeysPerElement) {
  ArrayForm f;
  f.Show();
  f.Text1(0).SetFocus();
  script().type("a1b").key(kKeyTab).type("7c").keys({kKeyReturn});
  session.runScript();
  EXPECT_EQ(f.Text1(0).Text(), "ab") << "the digit was swallowed";
  EXPECT_EQ(f.Text1(1).Text(), "c");
  EXPECT_EQ(f.log, (std::vector<std::string>{"Text1_LostFocus(0)", "Text1_KeyDown(1, Enter)"}));
}

TEST_F(FormsTest, ASwallowedKeyDoesNotMoveTheFocusOrPressAnything) {
  ArrayForm f;
  f.Show();
  f.Text1(1).SetFocus();
  script().keys({kKeyReturn, kKeyDown});
  session.runScript();
  EXPECT_EQ(f.focused(), &f.Text1(1));
  EXPECT_EQ(f.log, (std::vector<std::string>{"Text1_KeyDown(1, Enter)"}));
}

using FormsDeathTest = FormsTest;

// A lone control's event procedures take no index; its KeyDown swallows a key
// by setting KeyCode to 0, and sees the keys it lets through.
TEST_F(FormsTest, ALoneControlsKeyDownHandlerTakesNoIndex) {
  struct LoneForm : forms::Form {
    LoneForm()
        : Form({.name = "LoneForm", .width = 30, .height = 6},
               {{Kind::TextBox, "Text1", -1, nullptr, 1, 1, 10, 1, nullptr, 1, -1, -1, Align::Left, {.keyDown = &LoneForm::Text1_KeyDown}}}) {}
    void Text1_KeyDown(int& KeyCode, int /*Shift*/) {
      seen += static_cast<char>(KeyCode);
      if (KeyCode == 'X') KeyCode = 0;
    }
    std::string seen;
  };
  LoneForm f;
  f.Show();
  script().type("axb");
  session.runScript();
  EXPECT_EQ(f.get<forms::TextBox>("Text1").Text(), "ab");
  EXPECT_EQ(f.seen, "AXB") << "KeyDown gets the VB key codes";
}

// The design values beyond place and caption: a text box's caption column is
// its Text (an & in it is text, no hot key), and the chosen option button of
// an array. Each load starts from them again.
TEST_F(FormsTest, DesignTextAndChosenOptionComeFromTheTableAndComeBackOnReload) {
  TestForm f("Design",
             {{Kind::OptionButton, "Option1", Array(3), nullptr, 1, 0, 12, 1, "Opt", 1, -1, -1, Align::Left, {.chosen = 1}},
              {Kind::TextBox, "Text1", -1, nullptr, 1, 4, 10, 1, "1&20", 4},
              {Kind::CommandButton, "Command1", -1, nullptr, 1, 6, 10, 1, "&Go", 5}});
  auto values = [&] {
    std::string out;
    for (int i = 0; i < 3; ++i) out += std::to_string(f.get<forms::OptionButton>("Option1", i).Value()) + " ";
    return out + f.get<forms::TextBox>("Text1").Text();
  };
  f.Show();
  EXPECT_EQ(values(), "0 -1 0 1&20");
  EXPECT_EQ(f.focusName(), "Option1(1)") << "the focus starts on the chosen button";
  f.get<forms::TextBox>("Text1").SetFocus();
  script().alt('2').type("x");
  session.runScript();
  EXPECT_EQ(f.focusName(), "Text1") << "Alt+2 is no hot key of the text box";
  f.get<forms::OptionButton>("Option1", 2).SetValue(-1);
  f.Unload();
  f.Show();
  EXPECT_EQ(values(), "0 -1 0 1&20");
}

using FormsDeathTest = FormsTest;

// An event procedure of another form class in a form's table, or in its menu,
// stops the program once the form is built (its design taken at the first
// load here), naming form and control or item.
TEST_F(FormsDeathTest, AnEventProcedureOfAnotherFormClassStopsWithAReport) {
  struct Other : forms::Form {
    Other() : Form("Other", "") {}
    void Command1_Click() {}
  };
  struct Mixed : forms::Form {
    explicit Mixed(bool inMenu)
        : Form({.name = "Mixed",
                .menu = inMenu ? std::vector<forms::MenuItem>{{"mnuFile", "&File", "", 0, {}, {{"mnuExit", "E&xit", "", 0, &Other::Command1_Click, {}}}}}
                               : std::vector<forms::MenuItem>{}},
               {{Kind::CommandButton, "Command1", -1, nullptr, 0, 0, 8, 1, "OK", 1, -1, -1, Align::Left, {.click = inMenu ? forms::Handler<>(&Mixed::Command1_Click) : &Other::Command1_Click}}}) {}
    void Command1_Click() {}
  };
  EXPECT_DEATH(Mixed(false).Show(), "Mixed.Command1\\(-1\\) names an event procedure of another form class");
  EXPECT_DEATH(Mixed(true).Show(), "Mixed.mnuExit names an event procedure of another form class");
}

// The caption of a three-row label of width 10, word-wrapped and filled.
TEST_F(FormsTest, ALabelWrapsAtBlanksOrFillsItsRowsCharacterByCharacter) {
  struct Case {
    forms::Wrap wrap;
    const char* caption;
    std::vector<std::string> rows;
  };
  // clang-format off
  const Case cases[] = {
      {forms::Wrap::Words, "C:\\GUS\\PLAYERS\\MY PLAYER.EXE", {"C:\\GUS\\PLA", "YERS\\MY   ", "PLAYER.EXE"}},
      {forms::Wrap::Chars, "C:\\GUS\\PLAYERS\\MY PLAYER.EXE", {"C:\\GUS\\PLA", "YERS\\MY PL", "AYER.EXE  "}},
      {forms::Wrap::Words, "one two three four", {"one two   ", "three four", "          "}},
      {forms::Wrap::Chars, "one two three four", {"one two th", "ree four  ", "          "}},
      {forms::Wrap::Chars, "0123456789abcdefghijABCDEFGHIJtail", {"0123456789", "abcdefghij", "ABCDEFGHIJ"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    TestForm f("L", {{Kind::Label, "Label1", -1, nullptr, 0, 0, 10, 3, "", 0, -1, -1, Align::Left, {.wrap = c.wrap}}},
               20, 6, forms::Border::None);
    f.get<forms::Label>("Label1").SetCaption(c.caption);
    f.Show();
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(session.text(0, r, 10), c.rows[static_cast<size_t>(r)]) << c.caption << " row " << r;
  }
}

}  // namespace
}  // namespace formtest
