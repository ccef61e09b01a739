// Frames: the box with its caption in the top border; Alt with the caption's
// hot key moves into the first tab stop inside; a frame never takes the focus
// and disabling or hiding it does the same to what it holds.
#include "solo.h"

namespace formtest {
namespace {

const LayoutRow kFrame{Kind::Frame, "Frame1", -1, nullptr, 0, 0, 12, 4, "&Speed", 0};

TEST_F(SoloTest, FrameDraws) {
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
}

TEST_F(SoloTest, FrameHotKeyMovesIntoItAndItsStateReachesWhatItHolds) {
  session.engine().reset();
  TestForm f("F", {
      {Kind::CommandButton, "Command1", -1, nullptr, 20, 0, 8, 1, "&Go", 1},
      {Kind::Frame, "Frame1", -1, nullptr, 0, 0, 12, 4, "&Speed", 0},
      {Kind::CheckBox, "Check1", -1, "Frame1", 1, 0, 9, 1, "Fast", 2},
  }, 40, 8, forms::Border::None);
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

}  // namespace
}  // namespace formtest
