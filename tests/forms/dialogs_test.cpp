// Life cycle of forms, modal loops, the message box and forms reaching each other.
#include "test_forms.h"

namespace formtest {
namespace {

using term::kKeyEscape;
using term::kKeyReturn;
using term::kKeySpace;

// The final true makes Command2 the cancel button, which Esc clicks; Enter reaches Command1
// because the lower tab index gives it the first focus. In a bordered form at the screen's corner,
// OK covers columns 2 to 11 of row 2 and Cancel columns 13 to 22, which is where the scripted
// clicks aim.
std::vector<LayoutRow> okCancelRows() {
  return {
      {Kind::CommandButton, "Command1", -1, nullptr, 1, 1, 10, 1, "&OK", 1},
      {Kind::CommandButton, "Command2", -1, nullptr, 12, 1, 10, 1, "&Cancel", 2, -1, -1, Align::Left, true},
  };
}

TEST_F(FormsTest, FormLoadRunsOncePerLoadBeforeTheFirstDraw) {
  struct Probe : TestForm {
    Probe() : TestForm("Probe", {}, 20, 5) {}
    void Form_Load() override {
      // This override has to count for itself, since it does not call the base class's Form_Load.
      ++loads;
      drawnBeforeLoad = Engine().activeForm() == this;
    }
    static forms::Engine& Engine() { return forms::Engine::instance(); }
    // Overwritten at each load, so it is checked after the first load and before the reload below.
    bool drawnBeforeLoad = false;
  } f;
  // Showing a shown form and showing a hidden one both find it loaded, so four calls make one
  // load. Only the Show after Unload brings the count to 2.
  f.Show();
  f.Show();
  f.Hide();
  f.Show();
  EXPECT_EQ(f.loads, 1);
  EXPECT_FALSE(f.drawnBeforeLoad);
  f.Unload();
  f.Show();
  EXPECT_EQ(f.loads, 2);
}

TEST_F(FormsTest, ReloadStartsFromTheDesignState) {
  // clang-format off
  TestForm f("A", {
      {Kind::ListBox, "List1", -1, nullptr, 0, 0, 10, 4, nullptr, 1},
      {Kind::Label, "Label1", -1, nullptr, 0, 5, 10, 1, "design", 0},
      {Kind::OptionButton, "Option1", 0, nullptr, 12, 0, 10, 1, "A", 2},
      {Kind::OptionButton, "Option1", 1, nullptr, 12, 1, 10, 1, "B", 3},
  }, 30, 10);
  // clang-format on
  f.get<forms::OptionButton>("Option1", 0).SetValue(-1);
  f.Show();
  f.get<forms::ListBox>("List1").AddItem("x");
  f.get<forms::Label>("Label1").SetCaption("changed");
  f.get<forms::OptionButton>("Option1", 1).SetValue(-1);
  f.Unload();
  f.Show();
  EXPECT_EQ(f.get<forms::ListBox>("List1").ListCount(), 0);
  EXPECT_EQ(f.get<forms::Label>("Label1").Caption(), "design");
  EXPECT_EQ(f.get<forms::OptionButton>("Option1", 0).Value(), -1);
  EXPECT_EQ(f.get<forms::OptionButton>("Option1", 1).Value(), 0);
}

// The program's forms take their design when they are built: what is set on
// one between building and its first load is undone by that load as by any other.
TEST_F(FormsTest, AnOwnedFormsDesignIsTakenWhenItIsBuilt) {
  struct Owned : TestForm {
    Owned()
        // clang-format off
        : TestForm("Owned", {
              {Kind::Label, "Label1", -1, nullptr, 0, 0, 10, 1, "design", 0},
              {Kind::CheckBox, "Check1", -1, nullptr, 0, 1, 10, 1, "C", 1},
              {Kind::ListBox, "List1", -1, nullptr, 0, 2, 10, 3, nullptr, 2},
          }, 30, 8) {}
  };
  // clang-format on
  Owned& f = forms::Get<Owned>();
  f.get<forms::Label>("Label1").SetCaption("before load");
  f.get<forms::CheckBox>("Check1").SetValue(1);
  f.get<forms::ListBox>("List1").AddItem("x");
  // The design holds the form's own properties as well as its controls', so the caption and the
  // shadow are changed too, on the same unloaded form.
  f.SetCaption("Other");
  f.SetShadow(true);
  f.Show();
  EXPECT_EQ(f.get<forms::Label>("Label1").Caption(), "design");
  EXPECT_EQ(f.get<forms::CheckBox>("Check1").Value(), 0);
  EXPECT_EQ(f.get<forms::ListBox>("List1").ListCount(), 0);
  // "Test" is the title the form had when built; "Owned", passed to the constructor, is its name.
  EXPECT_EQ(f.Caption(), "Test");
  EXPECT_FALSE(f.Shadow());
  EXPECT_EQ(f.loads, 1);
}

// Every property the program changes while a form is loaded is back as designed
// on its next load, for each kind of control and for the form itself.
TEST_F(FormsTest, ReloadRestoresEveryDesignProperty) {
  // clang-format off
  TestForm f("A", {
      {Kind::CommandButton, "Command1", -1, nullptr, 0, 0, 10, 1, "&OK", 1, -1, -1, Align::Left, {.cancel = true}},
      {Kind::TextBox, "Text1", -1, nullptr, 0, 1, 10, 1, nullptr, 2, -1, -1, Align::Left, {.maxLength = 5}},
      {Kind::CheckBox, "Check1", -1, nullptr, 0, 2, 10, 1, "C", 3},
      {Kind::Label, "Label1", -1, nullptr, 0, 3, 10, 2, "L", 0, -1, -1, Align::Right, {.wrap = forms::Wrap::Chars}},
      {Kind::DriveList, "Drive1", -1, nullptr, 12, 0, 10, 1, nullptr, 4},
  }, 30, 10);
  // clang-format on
  f.setMenu({{"mnuFile", "&File", "", 0, {}, {{"mnuExit", "E&xit", "", 0, {}, {}}}}});
  // The first load comes after setMenu, so the menu belongs to the design that the second load
  // restores.
  f.Show();
  // These references are taken once and read again after the reload, so they rely on Unload and
  // Show restoring the same control objects and not building new ones.
  auto& button = f.get<forms::CommandButton>("Command1");
  auto& text = f.get<forms::TextBox>("Text1");
  auto& check = f.get<forms::CheckBox>("Check1");
  auto& label = f.get<forms::Label>("Label1");
  auto& drive = f.get<forms::DriveList>("Drive1");
  // The numbers 1, 2, 3, 4 differ from the designed 0, 0, 10, 1 in each place, so any one left
  // behind would show up in the comparison below.
  button.SetCancel(false), button.Move(1, 2, 3, 4), button.SetEnabled(false), button.SetVisible(false);
  text.SetMaxLength(0), text.SetText("typed"), text.SetForeColor(4), text.SetTabIndex(9);
  check.SetValue(1);
  label.SetWrapMode(forms::Wrap::Words), label.SetAlignment(Align::Center);
  drive.SetDrive("d");
  f.SetBorderStyle(forms::Border::None), f.SetTitleBar(false), f.SetShadow(true), f.SetCaption("Other");
  // findMenu reaches items nested under a top-level menu by name, here the entry inside mnuFile.
  f.findMenu("mnuExit")->Enabled = false;
  f.findMenu("mnuExit")->caption = "Quit";
  f.Unload();
  f.Show();
  EXPECT_TRUE(button.Cancel());
  EXPECT_EQ(std::vector<int>({button.Left(), button.Top(), button.Width(), button.Height()}),
            std::vector<int>({0, 0, 10, 1}));
  EXPECT_TRUE(button.Enabled() && button.Visible());
  EXPECT_EQ(text.MaxLength(), 5);
  EXPECT_EQ(text.Text(), "");
  // Restoring the text also puts the caret back at the start, so it cannot point past the end of
  // the now empty text.
  EXPECT_EQ(text.SelStart(), 0);
  // The layout row gives -1 for this colour, and the control reads 0 for it.
  EXPECT_EQ(text.ForeColor(), 0);
  EXPECT_EQ(text.TabIndex(), 2);
  EXPECT_EQ(check.Value(), 0);
  EXPECT_EQ(label.WrapMode(), forms::Wrap::Chars);
  EXPECT_EQ(label.Alignment(), Align::Right);
  // The layout row names no drive, so c: is the drive the control started with. It was set as "d"
  // without a colon, but is read back with one.
  EXPECT_EQ(drive.Drive(), "c:");
  EXPECT_EQ(f.BorderStyle(), forms::Border::Single);
  EXPECT_TRUE(f.TitleBar());
  EXPECT_FALSE(f.Shadow());
  EXPECT_EQ(f.Caption(), "Test");
  EXPECT_TRUE(f.findMenu("mnuExit")->Enabled);
  EXPECT_EQ(f.findMenu("mnuExit")->caption, "E&xit");
}

TEST_F(FormsTest, ModalOverModalReturnsInOrder) {
  TestForm outer("Outer", okCancelRows(), 30, 6);
  TestForm inner("Inner", okCancelRows(), 26, 4);
  std::vector<std::string> trace;
  // The inner modal loop runs inside the outer button's click handler, so the second entry is
  // added only once inner has been unloaded and its Show has returned.
  outer.find("Command1")->Click = [&] {
    trace.push_back("inner shown");
    inner.Show(true);
    trace.push_back("inner returned");
  };
  outer.find("Command2")->Click = [&] { outer.Unload(); };
  inner.find("Command2")->Click = [&] { inner.Unload(); };
  // The script is queued first because a modal Show does not return until its form closes. Return
  // presses the focused OK and opens inner, the first Esc closes inner and the second closes
  // outer, with the active form checked in between.
  script()
      .keys({kKeyReturn})
      .then([&] { EXPECT_EQ(session.engine().activeForm(), &inner); })
      .keys({kKeyEscape})
      .then([&] { EXPECT_EQ(session.engine().activeForm(), &outer); })
      .keys({kKeyEscape});
  outer.Show(true);
  trace.push_back("outer returned");
  EXPECT_EQ(trace, (std::vector<std::string>{"inner shown", "inner returned", "outer returned"}));
  EXPECT_FALSE(outer.loaded());
  // Nothing left over means that no loop ended early and left keys unread.
  EXPECT_EQ(script().pending(), 0u);
}

TEST_F(FormsTest, InputGoesToTheTopModalFormOnly) {
  TestForm below("Below", okCancelRows(), 30, 6);
  TestForm top("Top", okCancelRows(), 30, 6);
  // Moved to column 40 so that it does not cover the form below, which takes columns 0 to 29; the
  // click at 3, 2 would otherwise hit the top form.
  top.SetLeft(40);
  below.Show();
  top.find("Command2")->Click = [&] { top.Unload(); };
  // A click on the form below is ignored while the modal form is open.
  script().click(3, 2).keys({kKeyEscape});
  top.Show(true);
  EXPECT_TRUE(below.clicks.empty());
}

// A double click on a button that opens a dialog, or on the dialog's button
// that closes it: the second press lands on the other form and does nothing
// there (no box ticked, no button pressed); a press of its own still acts.
TEST_F(FormsTest, SecondPressOfADoubleClickDoesNothingOnTheFormTheFirstOpenedOrClosed) {
  TestForm outer("Outer", okCancelRows(), 30, 6);
  // clang-format off
  TestForm inner("Inner", {
      {Kind::CheckBox, "Check1", -1, nullptr, 1, 1, 10, 1, "&Tick", 1},
      {Kind::CommandButton, "Command2", -1, nullptr, 12, 1, 10, 1, "&Cancel", 2, -1, -1, Align::Left, true},
  }, 30, 6);
  // clang-format on
  auto& tick = inner.get<forms::CheckBox>("Check1");
  outer.find("Command1")->Click = [&] { inner.Show(true); };
  outer.find("Command2")->Click = [&] {
    // Recorded by the handler itself, so that a stray press on this Cancel is seen by the check in
    // the script. The closing Esc adds an entry too, but only after that check has run.
    outer.clicks.push_back("Command2");
    outer.Unload();
  };
  inner.find("Command2")->Click = [&] { inner.Unload(); };
  script()
      .doubleClick(3, 2)  // outer's OK, under inner's check box
      .then([&] {
        EXPECT_EQ(session.engine().activeForm(), &inner);
        EXPECT_EQ(tick.Value(), 0) << "ticked by the second press";
      })
      .click(3, 2)
      .then([&] { EXPECT_EQ(tick.Value(), 1); })
      .doubleClick(14, 2)  // inner's Cancel, over outer's
      .then([&] {
        EXPECT_EQ(session.engine().activeForm(), &outer);
        EXPECT_TRUE(outer.clicks.empty()) << "its Cancel pressed by the second press";
      })
      .keys({kKeyEscape});
  outer.Show(true);
  EXPECT_EQ(script().pending(), 0u) << "the outer form closed before its Esc";
}

TEST_F(FormsTest, MessageBoxIsCentredWithTitleAndLinesSplitAtReturns) {
  // Queued before MsgBox, which blocks until a key closes it; the step runs while the box is on
  // the screen.
  script().then([&] {
            auto title = session.find("QORM");
            auto first = session.find("Directory C:\\MODS does not exist!");
            auto second = session.find("Setting Default.");
            // A failed ASSERT leaves this lambda only, so the Return that follows still closes the
            // box.
            ASSERT_TRUE(title && first && second) << session.dump();
            EXPECT_EQ(second->row, first->row + 1);
            EXPECT_EQ(first->col, second->col);
            // Centred: the box's left and right edges are equally far from the screen's.
            int row = first->row;
            // Starts just left of the text and walks outwards to the vertical border; the limits 0
            // and 79 stop the walk when no border is found.
            int left = first->col - 1;
            while (left > 0 && session.cell(left, row).ch != 0xB3) --left;
            int right = first->col;
            while (right < 79 && session.cell(right, row).ch != 0xB3) ++right;
            // One cell of difference is allowed because the free columns may be odd in number: a
            // box 37 wide leaves 43, split 21 and 22.
            EXPECT_LE(std::abs(left - (79 - right)), 1) << session.dump();
            // Follows the left border up to its top corner, and below down to its bottom corner,
            // so both walks depend on left already being the border's column.
            int top = row;
            while (top > 0 && session.cell(left, top).ch != 0xDA) --top;
            int bottom = row;
            while (bottom < 24 && session.cell(left, bottom).ch != 0xC0) ++bottom;
            EXPECT_LE(std::abs(top - (24 - bottom)), 1) << session.dump();
            // The title is part of the top border and has no row of its own.
            EXPECT_EQ(title->row, top);
            EXPECT_TRUE(session.contains("OK"));
          })
      .keys({kKeyReturn});
  forms::MsgBox("Directory C:\\MODS does not exist!\rSetting Default.");
  EXPECT_EQ(script().pending(), 0u);
}

TEST_F(FormsTest, MessageBoxClosesWithEnterSpaceOrEscAndShowsItsTitle) {
  // Each key gets a box and a script of its own. A key that did not close its box would leave
  // MsgBox waiting on an empty script, which stops the run.
  for (int key : {kKeyReturn, kKeySpace, kKeyEscape}) {
    script().then([&] { EXPECT_TRUE(session.contains("Error")); }).keys({key});
    forms::MsgBox("Could not find file QORM4.DAT", "Error");
    EXPECT_EQ(script().pending(), 0u) << key;
  }
  EXPECT_FALSE(session.contains("Could not find"));
}

TEST_F(FormsTest, MessageBoxCastsAShadowOverTheFormBelow) {
  // A form full of letters, so the shadow is seen keeping the characters it darkens.
  std::string letters;
  while (letters.size() < 78 * 23) letters += "QORM-";
  TestForm below("Below", {{Kind::Label, "Label1", -1, nullptr, 0, 0, 78, 23, letters.c_str(), 0}}, 80, 25);
  below.Show();
  // A copy of the screen as it was without the box, against which the shadow's cells are compared.
  screen::TextScreen before = session.screen();
  script().then([&] {
            auto text = session.find("Disk error");
            ASSERT_TRUE(text) << session.dump();
            // Starts as a 2 by 2 area at the text and is fitted to the box in a fixed order: left
            // to the border, up to the corner, then width and height measured from that corner.
            // The letters below contain no frame characters that could end a walk early.
            Area box{text->col, text->row, 2, 2};
            while (box.left > 0 && session.cell(box.left, box.top).ch != 0xB3) --box.left;  // the left border
            while (box.top > 0 && session.cell(box.left, box.top).ch != 0xDA) --box.top;
            while (box.width < 80 && session.cell(box.left + box.width - 1, box.top).ch != 0xBF) ++box.width;
            while (box.height < 25 && session.cell(box.left, box.top + box.height - 1).ch != 0xC0) ++box.height;
            expectShadow(before, box, "message box");
          })
      .keys({kKeyReturn});
  forms::MsgBox("Disk error");
  // Once the box has closed, the screen's corner has both its character and its colour back.
  EXPECT_EQ(session.screen().at(0, 0), before.at(0, 0));
}

TEST_F(FormsTest, MessageBoxPrintsAmpersandsAsTheyAre) {
  script().then([&] { EXPECT_TRUE(session.contains("Tom & Jerry")) << session.dump(); }).keys({kKeyReturn});
  // In a label this & would mark a hot key and vanish; message text is not read that way.
  forms::MsgBox("Tom & Jerry");
}

// Two of the program's forms, as the owner holds them.
struct MainForm : TestForm {
  // Takes no arguments, as forms::Get builds the form from its type alone. Both controls have
  // index 6 with no elements 0 to 5, so an index is looked up as a number and is not a position in
  // a list.
  MainForm()
      // clang-format off
      : TestForm("Players", {
            {Kind::OptionButton, "Option1", 6, nullptr, 0, 0, 20, 1, "Custom Player 1", 1},
            {Kind::CommandButton, "Command1", 6, nullptr, 0, 1, 20, 1, "Set Custom Player 1", 2},
        }, 40, 6) {}
};
// clang-format on
struct SettingsForm : TestForm {
  // Row 10 keeps the dialog clear of MainForm, which takes rows 0 to 5. Set in the constructor, it
  // is part of the design and survives the load.
  SettingsForm() : TestForm("Customp", okCancelRows(), 30, 5) { SetTop(10); }
};

TEST_F(FormsTest, AFormSetsAPropertyOfAnotherFormsControlByNameAndIndex) {
  // Built only looks and gives null until Get has made the form; Get builds on first use and then
  // returns the same object.
  EXPECT_EQ(forms::Built<MainForm>(), nullptr) << "no form is built before its first use";
  MainForm& main = forms::Get<MainForm>();
  EXPECT_EQ(&forms::Get<MainForm>(), &main) << "one instance per run";
  EXPECT_EQ(forms::Built<MainForm>(), &main);
  main.Show();
  SettingsForm& dialog = forms::Get<SettingsForm>();
  dialog.find("Command1")->Click = [&] {
    // As the program's text names them: upper case, element 6.
    forms::Get<MainForm>().ControlNamed("OPTION1", 6).SetCaption("My Player");
    forms::Get<MainForm>().ControlNamed("COMMAND1", 6).SetCaption("My Player");
    dialog.Unload();
  };
  script().keys({kKeyReturn});
  dialog.Show(true);
  EXPECT_EQ(main.get<forms::OptionButton>("Option1", 6).Caption(), "My Player");
  EXPECT_EQ(main.get<forms::CommandButton>("Command1", 6).Caption(), "My Player");
  // Read from the screen after the dialog has closed, so the new caption was drawn as well as
  // stored. The option's value was not touched and its parentheses stay empty.
  EXPECT_TRUE(session.contains("( ) My Player"));
}

TEST_F(FormsTest, ResetForgetsTheProgramsForms) {
  // The reference is not kept, because after reset the engine no longer holds this form.
  forms::Get<MainForm>().Show();
  session.engine().reset();
  EXPECT_EQ(forms::Built<MainForm>(), nullptr);
  EXPECT_EQ(session.engine().activeForm(), nullptr);
}

using FormsDeathTest = FormsTest;

TEST_F(FormsDeathTest, AControlNamedThatDoesNotExistStopsWithAReport) {
  MainForm& main = forms::Get<MainForm>();
  // The death statement runs in a child process, so main is still usable for the second check.
  // Index 5 fails although the name exists, and the report gives the name as the caller wrote it;
  // the parentheses are escaped because the text is a regular expression.
  EXPECT_DEATH(main.ControlNamed("OPTION1", 5), "form Players has no control OPTION1\\(5\\)");
  EXPECT_DEATH(main.ControlNamed("OPTIONS1", 6), "has no control OPTIONS1\\(6\\)");
}

TEST_F(FormsTest, MainLoopEndsWhenNoFormIsShown) {
  TestForm f("A", okCancelRows(), 30, 5);
  f.find("Command2")->Click = [&] { f.Unload(); };
  // Shown without a modal loop, so the script is read only when run starts. Esc unloads the one
  // form, and run returns.
  f.Show();
  script().keys({kKeyEscape});
  session.engine().run();
  EXPECT_FALSE(f.loaded());
}

TEST_F(FormsTest, WaitKeyIgnoresTheMouseAndConsumesOneKey) {
  script().click(1, 1).key('A', 0, 'a').key('B', 0, 'b');
  term::KeyEvent k = session.engine().waitKey();
  EXPECT_EQ(k.keyCode, 'A');
  // Of three queued events the click was skipped and A returned, which leaves B for the next
  // reader.
  EXPECT_EQ(script().pending(), 1u);
}

using HeadlessDeathTest = FormsTest;

TEST_F(HeadlessDeathTest, ExhaustedScriptFailsLoudly) {
  // Nothing is queued, so a wait without a time limit could never end; the headless console stops
  // the process instead of hanging the test.
  EXPECT_DEATH(session.engine().waitKey(), "headless: script exhausted while waiting for input");
}

TEST_F(FormsTest, HeadlessConsoleRecordsChildHandOvers) {
  term::console().suspend();
  term::console().writeThrough("Press any key to return to QORM.\n");
  term::console().resume();
  EXPECT_EQ(script().suspends(), 1);
  EXPECT_EQ(script().resumes(), 1);
  EXPECT_EQ(script().written(), "Press any key to return to QORM.\n");
  int64_t t0 = term::console().nowMs();
  // A wait with a time limit may find the script empty: it returns no event and moves the
  // console's clock on by exactly the 250 ms asked for.
  EXPECT_FALSE(term::console().waitEvent(250).has_value());
  EXPECT_EQ(term::console().nowMs() - t0, 250);
}

}  // namespace
}  // namespace formtest

namespace formtest {
namespace {

TEST_F(FormsTest, MessageBoxWhileAllHiddenShowsOverTheBareScreenAndLeavesIt) {
  TestForm main("Players", okCancelRows(), 80, 25);
  main.Show();
  // Hidden before main is unloaded and before the program writes, so the text below goes to the
  // bare screen with no form over it.
  session.engine().hideAll();
  main.Unload();  // the program may unload the form it hid before it reports
  auto& s = session.engine().textScreen();
  s.setColor(7, 0);
  s.clear();
  s.printLine("child output");
  script().then([&] {
            EXPECT_TRUE(session.contains("Could not find file X.EXE")) << session.dump();
            EXPECT_TRUE(session.contains("child output")) << "the box sits over the program's screen";
          })
      .keys({kKeyReturn});
  forms::MsgBox("Could not find file X.EXE");
  EXPECT_FALSE(session.contains("Could not find"));
  // Closing the box gives back the cells it covered and leaves the forms hidden, so the program's
  // output is as it was.
  EXPECT_EQ(session.text(0, 0, 12), "child output");
  EXPECT_TRUE(session.engine().allHidden());
}

// On a terminal that shows 24 rows a message box centres on those rows, and
// the frame names its rows as the ones to be seen.
TEST_F(FormsTest, OnA24RowTerminalTheMessageBoxCentresOnTheRowsShown) {
  // Set before the box opens, since its place is worked out from the rows shown. With 25 rows the
  // top would be (25 - 7) / 2 = 9, so the 8 expected below tells the two cases apart.
  script().setShownRows(24);
  script()
      .then([&] {
        const screen::TextScreen& shown = script().frame();
        EXPECT_EQ(shown.wantedTop(), 8) << session.dump();  // (24 - 7) / 2: one line, 7 rows tall
        // Seven rows from row 8 end at 8 + 7 - 1 = 14, so the whole box is asked for.
        EXPECT_EQ(shown.wantedBottom(), 14);
        EXPECT_NE(shown.rowText(10).find("Disk error"), std::string::npos) << session.dump();
      })
      .key(kKeyReturn);
  forms::MsgBox("Disk error");
}

// A 25-row form does not fit 24 rows: only its focused control is wanted, so a
// control on the bottom row brings that row into view.
TEST_F(FormsTest, OnA24RowTerminalTheFocusedControlsRowsAreWanted) {
  script().setShownRows(24);
  TestForm f("Tall", {{Kind::CommandButton, "Top", -1, nullptr, 1, 0, 10, 1, "&Top", 1}, {Kind::CommandButton, "Bottom", -1, nullptr, 1, 24, 10, 1, "&Bottom", 2}},
             screen::kCols, screen::kRows, forms::Border::None);
  f.Show();
  // No loop runs in this test, so refresh is called to hand the console a frame whose wanted rows
  // can be read.
  forms::Engine::instance().refresh();
  EXPECT_EQ(script().frame().wantedTop(), 0);
  // Top and bottom are equal because the focused button is one row high.
  EXPECT_EQ(script().frame().wantedBottom(), 0);
  f.find("Bottom")->SetFocus();
  forms::Engine::instance().refresh();
  EXPECT_EQ(script().frame().wantedTop(), 24);
  EXPECT_EQ(script().frame().wantedBottom(), 24);
}

}  // namespace
}  // namespace formtest
