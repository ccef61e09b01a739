// Focus and keys: tab order, hot keys, Esc, option groups, check boxes.
#include "test_forms.h"

namespace formtest {
namespace {

using term::kKeyDown;
using term::kKeyEscape;
using term::kKeyLeft;
using term::kKeyReturn;
using term::kKeyRight;
using term::kKeySpace;
using term::kKeyTab;
using term::kKeyUp;

// Two frames of options and buttons, a label before a text box, and a cancel
// button: the shape of the program's dialogs in small.
std::vector<LayoutRow> dialogRows() {
  // A row gives kind, name, index, container, left, top, width, height, caption and tab position;
  // index -1 means the control is in no array. The options' places count from inside Frame1's
  // border.
  return {
      {Kind::Frame, "Frame1", -1, nullptr, 0, 0, 16, 5, "&Players", 1},
      {Kind::OptionButton, "Option1", 0, "Frame1", 1, 0, 12, 1, "DMP", 2},
      {Kind::OptionButton, "Option1", 1, "Frame1", 1, 1, 12, 1, "P669", 3},
      {Kind::OptionButton, "Option1", 2, "Frame1", 1, 2, 12, 1, "Metal", 4},
      {Kind::Label, "Label1", -1, nullptr, 18, 0, 6, 1, "&Name", 5},
      {Kind::TextBox, "Text1", -1, nullptr, 24, 0, 10, 1, nullptr, 6},
      {Kind::CheckBox, "Check1", -1, nullptr, 18, 2, 12, 1, "&Loop", 7},
      {Kind::CommandButton, "Command1", -1, nullptr, 18, 4, 10, 1, "&Accept", 8},
      {Kind::CommandButton, "Command2", -1, nullptr, 29, 4, 10, 1, "&Cancel", 9, -1, -1, Align::Left, true},
      {Kind::CommandButton, "Command3", -1, nullptr, 29, 6, 10, 1, "Hidden", 10},
  };
}

class Navigation : public FormsTest {
 protected:
  // The choice and the hiding come before Show, so the form opens with its focus on Option1(1) and
  // with Command3 already out of the tab order.
  Navigation() : form("Dlg", dialogRows(), 42, 10) {
    form.get<forms::OptionButton>("Option1", 1).SetValue(-1);
    form.get<forms::Control>("Command3").SetVisible(false);
    form.Show();
  }
  void run() { session.runScript(); }
  // The session belongs to the base fixture, so it is built before this form and destroyed after
  // it.
  TestForm form;
};

TEST_F(Navigation, FocusStartsOnTheChosenOptionAndTabFollowsTheOrder) {
  EXPECT_EQ(form.focusName(), "Option1(1)");
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    // The keys are queued here and the callbacks run inside run(), so seen must still be alive
    // then. From position 3, Tab passes 4 (not chosen) and 5 (a label) to reach Text1 at 6.
    script().keys({kKeyTab}).then([&] { seen.push_back(form.focusName()); });
  }
  run();
  // Only the chosen option is a stop; labels, frames and hidden buttons are skipped; it wraps.
  EXPECT_EQ(seen, (std::vector<std::string>{"Text1", "Check1", "Command1", "Command2", "Option1(1)", "Text1"}));
}

TEST_F(Navigation, ShiftTabGoesBackwards) {
  std::vector<std::string> seen;
  // Going back from position 3 finds no stop at 2 or 1, wraps past the hidden button at 10 and
  // lands on Command2 at 9.
  for (int i = 0; i < 3; ++i) script().shiftTab().then([&] { seen.push_back(form.focusName()); });
  run();
  EXPECT_EQ(seen, (std::vector<std::string>{"Command2", "Command1", "Check1"}));
}

TEST_F(Navigation, DisabledControlsAreNoTabStops) {
  form.get<forms::Control>("Check1").SetEnabled(false);
  form.get<forms::Control>("Text1").SetFocus();
  script().keys({kKeyTab});
  run();
  EXPECT_EQ(form.focusName(), "Command1");
}

TEST_F(Navigation, KeysNeverReachAFocusedControlTheProgramDisabledOrHid) {
  struct Case {
    const char* what;
    const char* control;
    bool hide;
    std::string typed;
    std::vector<std::string> clicks;
    const char* focusAfter;
  };
  // clang-format off
  const Case cases[] = {
      {"Enter on a disabled button presses the next one", "Command1", false, "\r", {"Command2"}, "Command2"},
      {"typing into a hidden text box", "Text1", true, "x", {}, "Check1"},
  };
  // clang-format on
  for (const Case& c : cases) {
    form.clicks.clear();
    auto& control = form.get<forms::Control>(c.control);
    // The control gets the focus while it is still usable; it is disabled or hidden afterwards, so
    // the form has to find another place for the focus.
    control.SetFocus();
    if (c.hide) control.SetVisible(false);
    else control.SetEnabled(false);
    script().type(c.typed);
    run();
    EXPECT_EQ(form.clicks, c.clicks) << c.what;
    EXPECT_EQ(form.focusName(), c.focusAfter) << c.what;
    EXPECT_EQ(form.get<forms::TextBox>("Text1").Text(), "") << c.what;
    // The cases share one form, so both settings go back to normal whichever of them was changed.
    control.SetVisible(true);
    control.SetEnabled(true);
  }
}

TEST_F(Navigation, AltHotKeys) {
  struct Case {
    char letter;
    std::string focus;
    std::vector<std::string> clicks;
    int check;
  };
  // clang-format off
  const Case cases[] = {
      {'A', "Command1", {"Command1"}, 0},       // a button is pressed
      {'P', "Option1(1)", {}, 0},               // a frame: its chosen option takes the focus
      {'N', "Text1", {}, 0},                    // a label: the control after it
      {'L', "Check1", {"Check1"}, 1},           // a check box is ticked
  };
  // clang-format on
  for (const Case& c : cases) {
    // No case expects Command2, so the focus found afterwards must have been moved by the hot key.
    form.get<forms::Control>("Command2").SetFocus();
    form.clicks.clear();
    form.get<forms::CheckBox>("Check1").SetValue(0);
    script().alt(c.letter);
    run();
    EXPECT_EQ(form.focusName(), c.focus) << c.letter;
    EXPECT_EQ(form.clicks, c.clicks) << c.letter;
    EXPECT_EQ(form.get<forms::CheckBox>("Check1").Value(), c.check) << c.letter;
  }
}

TEST_F(Navigation, FrameWithoutAChosenOptionFocusesItsFirstOption) {
  // Clearing the one chosen option leaves the group without a choice, so Alt+P falls back to index
  // 0 instead of Option1(1).
  form.get<forms::OptionButton>("Option1", 1).SetValue(0);
  form.get<forms::Control>("Command1").SetFocus();
  script().alt('P');
  run();
  EXPECT_EQ(form.focusName(), "Option1(0)");
}

TEST_F(Navigation, EscPressesTheCancelButtonFromAnyControl) {
  form.get<forms::Control>("Text1").SetFocus();
  script().keys({kKeyEscape});
  run();
  EXPECT_EQ(form.clicks, (std::vector<std::string>{"Command2"}));
}

TEST_F(Navigation, EnterAndSpacePressTheFocusedButton) {
  form.get<forms::Control>("Command1").SetFocus();
  script().keys({kKeyReturn, kKeySpace});
  run();
  EXPECT_EQ(form.clicks, (std::vector<std::string>{"Command1", "Command1"}));
}

TEST_F(Navigation, ArrowsMoveAndChooseWithinTheOptionGroup) {
  struct Case {
    int key;
    int chosen;
  };
  // From Option1(1): down, down wraps to 0, up wraps back to 2, left, right.
  const Case steps[] = {{kKeyDown, 2}, {kKeyDown, 0}, {kKeyUp, 2}, {kKeyLeft, 1}, {kKeyRight, 2}};
  std::vector<std::string> expectedClicks;
  for (const Case& c : steps) {
    // c is copied because the callback runs in run(), after the loop has ended. The steps build on
    // one another: the choice goes 1, 2, 0, 2, 1, 2.
    script().keys({c.key}).then([this, c] {
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(form.get<forms::OptionButton>("Option1", i).Value(), i == c.chosen ? -1 : 0) << i;
      EXPECT_EQ(form.focusName(), "Option1(" + std::to_string(c.chosen) + ")");
    });
    expectedClicks.push_back("Option1(" + std::to_string(c.chosen) + ")");
  }
  run();
  EXPECT_EQ(form.clicks, expectedClicks);
}

TEST_F(Navigation, ProgramSetValueRunsNoClickAndClearsTheGroup) {
  // -1 is chosen and 0 is not; setting one member to -1 must reset its neighbour in the group, but
  // unlike an arrow key it records no click.
  form.get<forms::OptionButton>("Option1", 2).SetValue(-1);
  EXPECT_EQ(form.get<forms::OptionButton>("Option1", 1).Value(), 0);
  EXPECT_TRUE(form.clicks.empty());
}

TEST_F(Navigation, SpaceTogglesACheckBox) {
  form.get<forms::Control>("Check1").SetFocus();
  std::vector<int> values;
  for (int i = 0; i < 2; ++i)
    script().keys({kKeySpace}).then([&] { values.push_back(form.get<forms::CheckBox>("Check1").Value()); });
  run();
  EXPECT_EQ(values, (std::vector<int>{1, 0}));
  EXPECT_EQ(form.clicks.size(), 2u);
}

TEST_F(Navigation, KeyDownSeesKeysAndCanSwallowThem) {
  auto& box = form.get<forms::TextBox>("Text1");
  std::vector<int> codes;
  // code comes by reference, so the handler can change it; 0 drops the key before the box enters
  // it.
  box.KeyDown = [&](int& code, int) {
    codes.push_back(code);
    if (code == 'X') code = 0;
  };
  box.SetFocus();
  script().type("aXb").keys({kKeyEscape});
  run();
  // Letters arrive as upper-case codes, so a is seen as 'A' while the text keeps its lower case; X
  // is seen here but missing from the text.
  EXPECT_EQ(codes, (std::vector<int>{'A', 'X', 'B', kKeyEscape}));
  EXPECT_EQ(box.Text(), "ab");
  EXPECT_EQ(form.clicks, (std::vector<std::string>{"Command2"})) << "Esc still reaches the cancel button";
}

TEST_F(Navigation, LostFocusRunsWhenTheFocusLeavesAndMayTakeItBack) {
  auto& box = form.get<forms::TextBox>("Text1");
  int lost = 0;
  box.LostFocus = [&] {
    ++lost;
    box.SetFocus();  // refuses to let go, as an input check does
  };
  box.SetFocus();
  script().keys({kKeyTab});
  run();
  // A count of one shows that taking the focus back inside the handler does not run LostFocus
  // again.
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(form.focusName(), "Text1");
}

TEST_F(Navigation, MouseClicksFocusPressChooseAndTick) {
  auto at = [&](const char* name, int index = -1) {
    forms::Control& c = *form.find(name, index);
    // A contained control's place counts from inside the frame, hence the frame's own place plus 1
    // for its border. Option1(2) at 1,2 in Frame1 at 0,0 gives 2,3 from the client corner.
    return std::pair{form.clientLeft() + c.Left() + (c.container() ? c.container()->Left() + 1 : 0),
                     form.clientTop() + c.Top() + (c.container() ? c.container()->Top() + 1 : 0)};
  };
  auto [ox, oy] = at("Option1", 2);
  auto [cx, cy] = at("Check1");
  auto [bx, by] = at("Command1");
  auto [tx, ty] = at("Text1");
  script().click(ox + 1, oy).click(cx, cy).click(bx + 3, by).click(tx + 2, ty);
  run();
  EXPECT_EQ(form.get<forms::OptionButton>("Option1", 2).Value(), -1);
  EXPECT_EQ(form.get<forms::CheckBox>("Check1").Value(), 1);
  // Text1 was clicked last but is not listed: a click there moves the focus and records nothing.
  EXPECT_EQ(form.clicks, (std::vector<std::string>{"Option1(2)", "Check1", "Command1"}));
  EXPECT_EQ(form.focusName(), "Text1");
}

TEST_F(Navigation, ClicksOutsideTheActiveFormAreIgnored) {
  // This cell must lie outside the form; if the 42 by 10 dialog grows or moves, check that it
  // still does.
  script().click(70, 20);
  run();
  EXPECT_TRUE(form.clicks.empty());
  EXPECT_EQ(form.focusName(), "Option1(1)");
}

}  // namespace
}  // namespace formtest
