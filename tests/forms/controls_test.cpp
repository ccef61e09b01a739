// Drawing of controls, captions with hot keys, and the form's geometry.
#include "test_forms.h"

namespace formtest {
namespace {

using screen::makeAttr;

// The frame takes column 0 and row 0 and the menu bar takes row 1, so a form at the screen's
// corner has its client area at 1, 2. A label at client 0, 0 lands on that cell.
TEST_F(FormsTest, FullScreenFormWithMenuHasItsClientBelowTheMenuBar) {
  TestForm f("Main", {{Kind::Label, "Label1", -1, nullptr, 0, 0, 5, 1, "ABCDE", 0}}, 80, 25);
  f.SetCaption("QORM v1.00 - Wavernook");
  f.SetForeColor(0);
  f.SetBackColor(3);
  f.setMenu({{"mnuFile", "&File", "", 0, {}, {{"mnuExit", "E&xit", "", 0, {}, {}}}}});
  f.Show();
  EXPECT_EQ(f.clientLeft(), 1);
  EXPECT_EQ(f.clientTop(), 2);
  EXPECT_EQ(session.text(1, 2, 5), "ABCDE");
  auto title = session.find("QORM v1.00 - Wavernook");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->row, 0);
  EXPECT_EQ(session.text(2, 1, 4), "File");
  // An 80 by 25 form ends at column 79 and row 24, so these cells are its two bottom corners and a
  // piece of its right side.
  EXPECT_EQ(session.cell(0, 24).ch, 0xC0);  // bottom border
  EXPECT_EQ(session.cell(79, 24).ch, 0xD9);
  EXPECT_EQ(session.cell(79, 12).ch, 0xB3);
}

// The main screen's shape: frames with arrays inside, a boxed five-row button,
// a blue drive line, lists on the right; all positions relative to the client area.
TEST_F(FormsTest, MainScreenShapedFormDrawsWhereItsLayoutSays) {
  // clang-format off
  TestForm f("Main", {
      {Kind::Frame, "Frame1", -1, nullptr, 2, 0, 29, 11, "&Choose Player", 1},
      {Kind::OptionButton, "Option1", 0, "Frame1", 1, 0, 25, 1, "DMP (MOD Player)", 2},
      {Kind::OptionButton, "Option1", 8, "Frame1", 1, 8, 25, 1, "Custom Player 3", 10},
      {Kind::Frame, "Frame2", -1, nullptr, 2, 11, 29, 11, "&Setup Players", 11},
      {Kind::CommandButton, "Command1", 0, "Frame2", 1, 0, 25, 1, "Set DMP", 12},
      {Kind::DriveList, "Drive1", -1, nullptr, 34, 0, 23, 1, nullptr, 21, 15, 1},
      {Kind::CommandButton, "Command2", -1, nullptr, 34, 11, 23, 5, "&P l a y", 25},
      {Kind::ListBox, "List1", -1, nullptr, 60, 0, 16, 16, nullptr, 23},
      {Kind::Label, "Label1", -1, nullptr, 61, 16, 14, 1, " 3 Files", 0, -1, -1, Align::Center},
  }, 80, 25);
  // clang-format on
  f.SetForeColor(0), f.SetBackColor(3);
  // Drive1 is left out because its layout row gives it 15 on 1, and the check on the drive line
  // needs that pair to survive.
  for (const auto& c : f.controls())
    if (c->Name() != "Drive1") c->SetForeColor(0), c->SetBackColor(3);
  f.setMenu({{"mnuFile", "&File", "", 0, {}, {{"mnuExit", "E&xit", "", 0, {}, {}}}}});
  // -1 is the value of a chosen option; element 8 is left alone and is drawn with empty
  // parentheses.
  f.get<forms::OptionButton>("Option1", 0).SetValue(-1);
  f.Show();
  EXPECT_EQ(session.cell(3, 2).ch, 0xDA) << "Frame1's corner at client 2,0";
  EXPECT_EQ(session.text(5, 2, 13), "Choose Player");
  // A child's place counts from inside its frame: client origin 1, 2 plus frame 2, 0 plus one cell
  // of frame border plus the child's 1, 0 gives 5, 3. Element 8 sits eight rows lower, on row 11.
  EXPECT_EQ(session.text(5, 3, 20), "(\x07) DMP (MOD Player)");
  EXPECT_EQ(session.text(5, 11, 19), "( ) Custom Player 3");
  EXPECT_EQ(session.cell(3, 13).ch, 0xDA) << "Frame2 at client 2,11";
  EXPECT_EQ(session.cell(3, 23).ch, 0xC0) << "Frame2's bottom on the last client row";
  EXPECT_EQ(session.cell(5, 14).ch, '<');
  EXPECT_EQ(session.cell(35, 2).attr, screen::makeAttr(15, 1)) << "the drive line in its own colours";
  EXPECT_EQ(session.cell(35, 13).ch, 0xDA) << "the Play box at client 34,11";
  // The box starts at 35, 13 and is 23 by 5, so its last corner is 57, 17. Its 21 inner columns
  // leave 14 blanks around the seven-character caption, 7 on each side, so the text starts at 36 +
  // 7 = 43 on the middle row.
  EXPECT_EQ(session.cell(57, 17).ch, 0xD9);
  EXPECT_EQ(session.text(43, 15, 7), "P l a y");
  EXPECT_EQ(session.cell(61, 2).attr, screen::makeAttr(0, 3));
  // Centring counts the caption's own leading blank: " 3 Files" is 8 wide in 14 cells, so 3 blanks
  // go on each side and the digit appears after 4.
  EXPECT_EQ(session.text(62, 18, 14), "    3 Files   ");
  // Label1 and Frame1 have lower tab indexes but take no focus, so it starts on the option with
  // index 2.
  EXPECT_EQ(f.focusName(), "Option1(0)");
}

// A border moves the client area one cell in from the form's corner, 10, 5 to 11, 6; without a
// border the two coincide.
TEST_F(FormsTest, WithoutAMenuTheClientStartsBelowTheTopBorder) {
  TestForm bordered("A", {}, 20, 6);
  bordered.SetLeft(10), bordered.SetTop(5);
  EXPECT_EQ(bordered.clientLeft(), 11);
  EXPECT_EQ(bordered.clientTop(), 6);
  TestForm bare("B", {}, 20, 6, forms::Border::None);
  bare.SetLeft(10), bare.SetTop(5);
  EXPECT_EQ(bare.clientLeft(), 10);
  EXPECT_EQ(bare.clientTop(), 5);
}

TEST_F(FormsTest, EngineColoursAreUsedForBorderAndTitle) {
  TestForm f("A", {}, 30, 8);
  // These colours belong to the engine and not to the form, so they are set before Show for the
  // first drawing to use them.
  session.engine().colors.activeBorderFg = 0, session.engine().colors.activeBorderBg = 3;
  session.engine().colors.titleFg = 15, session.engine().colors.titleBg = 4;
  f.Show();
  EXPECT_EQ(session.cell(0, 0).attr, makeAttr(0, 3));
  // The default title "Test" centred in 30 columns covers 13 to 16, so column 15 is a title cell,
  // while the corners show the border's pair.
  EXPECT_EQ(session.cell(15, 0).attr, makeAttr(15, 4));
  EXPECT_EQ(session.cell(0, 7).attr, makeAttr(0, 3));
}

TEST_F(FormsTest, HotKeysAreHighlightedAndDoubleAmpersandPrintsOne) {
  // clang-format off
  TestForm f("A", {
      {Kind::Label, "Label1", -1, nullptr, 0, 0, 20, 1, "Save && E&xit", 0},
      {Kind::Label, "Label2", -1, nullptr, 0, 1, 20, 1, "&Go", 0},
  }, 30, 6, forms::Border::None);
  // clang-format on
  f.Show();
  EXPECT_EQ(session.text(0, 0, 11), "Save & Exit");
  // The trailing blank shows that a single & takes up no cell: "&Go" prints two wide.
  EXPECT_EQ(session.text(0, 1, 3), "Go ");
  // The S of "Save" supplies the plain colour to compare with, so the test does not fix which
  // colour marks a hot key. The x is the caption's character 10 but prints at column 8, as &&
  // shrinks to one cell and the & before x to none.
  uint8_t normal = session.cell(0, 0).attr;
  EXPECT_NE(session.cell(8, 0).attr, normal) << "the x of E&xit";
  EXPECT_EQ(session.cell(5, 0).attr, normal) << "the printed &";
  EXPECT_NE(session.cell(0, 1).attr, normal) << "the G of &Go";
}

TEST_F(FormsTest, LabelAlignment) {
  // clang-format off
  TestForm f("A", {
      {Kind::Label, "L", 0, nullptr, 0, 0, 10, 1, "ab", 0, -1, -1, Align::Left},
      {Kind::Label, "L", 1, nullptr, 0, 1, 10, 1, "ab", 0, -1, -1, Align::Right},
      {Kind::Label, "L", 2, nullptr, 0, 2, 10, 1, "ab", 0, -1, -1, Align::Center},
  }, 20, 5, forms::Border::None);
  // clang-format on
  f.Show();
  EXPECT_EQ(session.text(0, 0, 10), "ab        ");
  // Two letters in ten cells leave eight blanks: all of them in front for Right, four on each side
  // for Center.
  EXPECT_EQ(session.text(0, 1, 10), "        ab");
  EXPECT_EQ(session.text(0, 2, 10), "    ab    ");
}

TEST_F(FormsTest, ButtonsOptionsAndChecksLook) {
  // clang-format off
  TestForm f("A", {
      {Kind::CommandButton, "B1", -1, nullptr, 0, 0, 10, 1, "&OK", 1},
      {Kind::CommandButton, "B2", -1, nullptr, 12, 0, 10, 3, "Big", 2},
      {Kind::OptionButton, "O", 0, nullptr, 0, 4, 12, 1, "One", 3},
      {Kind::OptionButton, "O", 1, nullptr, 0, 5, 12, 1, "Two", 4},
      {Kind::CheckBox, "C", -1, nullptr, 0, 6, 12, 1, "Tick", 5},
  }, 30, 8, forms::Border::None);
  // clang-format on
  f.get<forms::OptionButton>("O", 1).SetValue(-1);
  f.get<forms::CheckBox>("C").SetValue(1);
  f.Show();
  // Show starts with the focus on B1, the lowest tab index. Moving it afterwards lets B1 be seen
  // with its plain < and > and B2 with the focused frame.
  f.get<forms::CommandButton>("B2").SetFocus();
  EXPECT_EQ(session.text(0, 0, 10), "<   OK   >");
  EXPECT_EQ(session.cell(12, 0).ch, 0xC9) << "the focused boxed button has a double frame";
  EXPECT_EQ(session.text(15, 1, 3), "Big");
  EXPECT_EQ(session.text(0, 4, 7), "( ) One");
  EXPECT_EQ(session.text(0, 5, 7), "(\x07) Two");
  EXPECT_EQ(session.text(0, 6, 8), "[\xFB] Tick");
  // The frame leaves 8 cells for "Big", and (8 - 3) / 2 gives 2 blanks in front, so the B is at 12
  // + 1 + 2 = 15.
  EXPECT_EQ(session.screen().cursorCol(), 15);  // on the caption's first letter
  EXPECT_EQ(session.screen().cursorRow(), 1);
  EXPECT_TRUE(session.screen().cursorVisible());
}

TEST_F(FormsTest, FocusedOneRowButtonShowsMarkers) {
  TestForm f("A", {{Kind::CommandButton, "B1", -1, nullptr, 0, 0, 10, 1, "&OK", 1}}, 30, 8, forms::Border::None);
  f.Show();
  // With the focus, the end markers 0x10 and 0x11 take the place of < and >. The 8 cells between
  // them centre "OK" after 3 blanks, which puts the O at column 4.
  EXPECT_EQ(session.cell(0, 0).ch, 0x10);
  EXPECT_EQ(session.cell(9, 0).ch, 0x11);
  EXPECT_EQ(session.screen().cursorCol(), 4);  // on the hot letter O
}

TEST_F(FormsTest, DisabledControlsAreGreyedAndSkipped) {
  // clang-format off
  TestForm f("A", {
      {Kind::CommandButton, "B1", -1, nullptr, 0, 0, 10, 1, "One", 1},
      {Kind::CommandButton, "B2", -1, nullptr, 0, 1, 10, 1, "Two", 2},
  }, 30, 8, forms::Border::None);
  // clang-format on
  f.get<forms::Control>("B1").SetEnabled(false);
  f.Show();
  EXPECT_EQ(f.focusName(), "B2");
  // The low four bits of an attribute are the foreground. "One" starts at column 3, so column 4 is
  // one of its letters and not padding.
  EXPECT_EQ(session.cell(4, 0).attr & 0x0F, 8);
}

TEST_F(FormsTest, FrameCaptionSitsInItsTopBorderAndChildrenInside) {
  // clang-format off
  TestForm f("A", {
      {Kind::Frame, "Frame1", -1, nullptr, 2, 0, 20, 5, "&Choose", 1},
      {Kind::OptionButton, "O", 0, "Frame1", 1, 0, 10, 1, "One", 2},
  }, 30, 8, forms::Border::None);
  // clang-format on
  f.Show();
  EXPECT_EQ(session.cell(2, 0).ch, 0xDA);
  // The caption is set off from the border line by a blank on each side, so it starts one cell
  // after the corner.
  EXPECT_EQ(session.text(3, 0, 8), " Choose ");
  EXPECT_EQ(session.text(4, 1, 7), "( ) One");
}

TEST_F(FormsTest, TextBoxWithBorderShowsTextInside) {
  TestForm f("A", {{Kind::TextBox, "T", -1, nullptr, 0, 0, 12, 3, nullptr, 1, 15, 1}}, 30, 8, forms::Border::None);
  f.get<forms::TextBox>("T").SetText("C:\\MODS");
  f.Show();
  // Three rows leave one for the text between the borders, so it starts one cell in from the box's
  // corner.
  EXPECT_EQ(session.text(1, 1, 7), "C:\\MODS");
  EXPECT_EQ(session.cell(1, 1).attr, makeAttr(15, 1));
  EXPECT_EQ(session.cell(0, 0).ch, 0xDA);
}

TEST_F(FormsTest, DesktopFillsWhereNoFormIsAndZeroKeepsTheProgramsScreen) {
  TestForm f("A", {}, 10, 5);
  f.SetLeft(30), f.SetTop(10);
  f.Show();
  EXPECT_EQ(session.cell(0, 0).ch, 0xB0);
  // Changed while the form is shown: from here the area around it is no longer filled, and what
  // the program writes there stays visible.
  session.engine().colors.desktopChar = 0;
  session.engine().textScreen().putText(0, 0, "SPLASH", 0x4F);
  EXPECT_EQ(session.text(0, 0, 6), "SPLASH");
  EXPECT_EQ(session.cell(30, 10).ch, 0xDA);
}

TEST_F(FormsTest, HideAllHandsTheBareScreenToTheProgram) {
  TestForm f("A", {{Kind::TextBox, "T", -1, nullptr, 0, 0, 12, 1, nullptr, 1}}, 20, 5);
  f.Show();
  f.get<forms::TextBox>("T").SetText("kept");
  session.engine().hideAll();
  EXPECT_TRUE(session.engine().allHidden());
  auto& s = session.engine().textScreen();
  s.setColor(7, 0);
  s.clear();
  s.printLine("C:\\>");
  EXPECT_EQ(session.text(0, 0, 4), "C:\\>");
  // Column 0 of row 1 is where the form's left side was, so a blank here shows that neither form
  // nor desktop is painted over the cleared screen.
  EXPECT_EQ(session.cell(0, 1).ch, ' ');
  session.engine().showAll();
  EXPECT_TRUE(f.shown());
  // Hiding does not unload, so the text set before hideAll comes back with the form.
  EXPECT_EQ(session.text(1, 1, 4), "kept");
}

TEST_F(FormsTest, ScreenSizeIs80By25) {
  EXPECT_EQ(session.engine().ScreenWidth(), 80);
  EXPECT_EQ(session.engine().ScreenHeight(), 25);
}

}  // namespace
}  // namespace formtest
