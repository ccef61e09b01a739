// Frames: the box with its caption in the top border; Alt with the caption's
// hot key moves into the first tab stop inside; a frame never takes the focus
// and disabling or hiding it does the same to what it holds.
#include "solo.h"

namespace formtest {
namespace {

const LayoutRow kFrame{Kind::Frame, "Frame1", -1, nullptr, 0, 0, 12, 4, "&Speed", 0};

TEST_F(SoloTest, FrameDraws) {
  // clang-format off
  expectDraws(kFrame, {
      {"with a caption", {}, false,
       {"\xDA Speed \xC4\xC4\xC4\xBF", "\xB3          \xB3", "\xB3          \xB3",
        "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"},
       {{2, 0, 0x7F}, {3, 0, 0x70}}},
      {"without", [](forms::Control& c) { c.SetCaption(""); }, false,
       {"\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"}},
      {"a caption longer than the top border is cut", [](forms::Control& c) { c.SetCaption("Much too long"); },
       false, {"\xDA Much too \xBF"}},
  });
  // clang-format on
}

TEST_F(SoloTest, FrameHotKeyMovesIntoItAndItsStateReachesWhatItHolds) {
  session.engine().reset();
  // clang-format off
  TestForm f("F", {
      {Kind::CommandButton, "Command1", -1, nullptr, 20, 0, 8, 1, "&Go", 1},
      {Kind::Frame, "Frame1", -1, nullptr, 0, 0, 12, 4, "&Speed", 0},
      {Kind::CheckBox, "Check1", -1, "Frame1", 1, 0, 9, 1, "Fast", 2},
  }, 40, 8, forms::Border::None);
  // clang-format on
  f.Show();
  forms::Control& frame = *f.find("Frame1");
  forms::Control& check = *f.find("Check1");
  EXPECT_EQ(session.text(2, 1, 8), "[ ] Fast") << "one cell inside the frame's border";
  script().alt('s');
  session.runScript();
  EXPECT_EQ(f.focusName(), "Check1");
  frame.SetEnabled(false);
  EXPECT_FALSE(check.canFocus());
  frame.SetEnabled(true);
  frame.SetVisible(false);
  EXPECT_FALSE(check.canFocus());
  EXPECT_EQ(session.text(2, 1, 8), "        ") << "hidden with its frame";
}

// Alt with a frame's hot key from the button "First" goes to the first tab
// stop inside (of its option group, the chosen button); the keys of what it
// holds stay theirs, and an option group ends at the frame.
TEST_F(SoloTest, FrameKeys) {
  LayoutRow frame = kFrame;
  frame.height = 5;
  // clang-format off
  const std::vector<LayoutRow> rows = {
      frame,
      {Kind::OptionButton, "Option1", 0, "Frame1", 0, 0, 9, 1, "Slow", 2},
      {Kind::OptionButton, "Option1", 1, "Frame1", 0, 1, 9, 1, "Fast", 3},
      {Kind::CheckBox, "Check1", -1, "Frame1", 0, 2, 9, 1, "Loop", 4},
      {Kind::OptionButton, "Option2", -1, nullptr, 20, 2, 9, 1, "Outside", 5},
      {Kind::CommandButton, "First", -1, nullptr, 20, 0, 9, 1, "First", 1},
  };
  // clang-format on
  using forms::OptionButton;
  auto choose = [](forms::Control& c) { static_cast<OptionButton&>(c).SetValue(-1); };
  auto focus = [](forms::Control& c) { c.SetFocus(); };
  auto describe = [](forms::Control&, const TestForm& f) {
    std::string clicked;
    for (const std::string& c : f.clicks) clicked += " " + c;
    return "focus=" + f.focusName() + " clicked:" + clicked;
  };
  auto altS = [](forms::HeadlessConsole& s) { s.alt('s'); };
  // clang-format off
  expectKeys(rows, describe, {
      {"into the first stop inside", {}, altS, "focus=Option1(0) clicked:"},
      {"into its option group's chosen button", On("Option1", 1, choose), altS, "focus=Option1(1) clicked:"},
      {"past a hidden button", On("Option1", 0, Hide), altS, "focus=Option1(1) clicked:"},
      {"past a disabled group", Both(On("Option1", 0, Disable), On("Option1", 1, Disable)), altS,
       "focus=Check1 clicked:"},
      {"nothing usable inside: the focus stays",
       Both(Both(On("Option1", 0, Disable), On("Option1", 1, Disable)), On("Check1", -1, Hide)), altS,
       "focus=First clicked:"},
      {"a disabled frame does nothing", Disable, altS, "focus=First clicked:"},
      {"a hidden frame does nothing", Hide, altS, "focus=First clicked:"},
      {"a click on its border does nothing", {}, [](auto& s) { s.click(0, 3); }, "focus=First clicked:"},
      {"a click inside reaches what it holds", {}, [](auto& s) { s.click(3, 3); }, "focus=Check1 clicked: Check1"},
      {"Down inside moves within the group", On("Option1", 0, focus), Keys({term::kKeyDown}),
       "focus=Option1(1) clicked: Option1(1)"},
      {"the group ends at the frame", On("Option1", 1, Both(choose, focus)), Keys({term::kKeyDown}),
       "focus=Option1(0) clicked: Option1(0)"},
      {"space reaches the check box inside", On("Check1", -1, focus), Keys({term::kKeySpace}),
       "focus=Check1 clicked: Check1"},
      {"Tab leaves the frame for the next stop", On("Check1", -1, focus), Keys({term::kKeyTab}),
       "focus=Option2 clicked:"},
  });
  // clang-format on
}

}  // namespace
}  // namespace formtest
