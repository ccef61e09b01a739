// Option buttons: the mark and caption, focused and disabled; space and the
// arrows choose within the group (round and round, past disabled buttons),
// Click only for a change; only the chosen button is a tab stop.
#include "solo.h"

namespace formtest {
namespace {

using forms::Array;
using forms::OptionButton;
using term::kKeyDown;
using term::kKeyLeft;
using term::kKeyRight;
using term::kKeySpace;
using term::kKeyTab;
using term::kKeyUp;

// One caption for each element of the group; their hot letters f, s and o differ, so Alt can pick
// any one of them.
constexpr const char* kCaptions[] = {"&Fast", "&Slow", "&Off"};
// A single layout row makes three buttons, stacked on rows 0 to 2, so the drawing cases can check
// the whole group from column 0.
const LayoutRow kGroup{Kind::OptionButton, "Option1", Array(3), nullptr, 0, 0, 12, 1, kCaptions, 1};

// The control passed in only leads to its form; any control of that form will do, and the index
// picks the button.
OptionButton& Element(forms::Control& c, int i) { return c.form().get<OptionButton>("Option1", i); }

// In the focused case the bar covers the caption and one blank on either side, columns 3 to 8; the
// mark in columns 0 to 2 and column 9 keep the plain 0x70.
TEST_F(SoloTest, OptionButtonDraws) {
  // clang-format off
  expectDraws(kGroup, {
      {"none chosen", {}, false, {"( ) Fast    ", "( ) Slow    ", "( ) Off     "}, {{4, 0, 0x7F}, {5, 0, 0x70}}},
      {"the second chosen", [](forms::Control& c) { Element(c, 1).SetValue(-1); }, false,
       {"( ) Fast", "(\x07) Slow", "( ) Off"}},
      {"focused: the caption on a bar of the focus colours", {}, true, {"( ) Fast    "},
       {{3, 0, 0x0F}, {4, 0, 0x0E}, {5, 0, 0x0F}, {8, 0, 0x0F}, {9, 0, 0x70}, {0, 0, 0x70}}},
      {"disabled: greyed", [](forms::Control& c) { c.SetEnabled(false); }, false, {"( ) Fast"},
       {{0, 0, 0x78}, {4, 0, 0x78}}},
  });
  // clang-format on
}

TEST_F(SoloTest, OptionButtonKeys) {
  auto describe = [this](forms::Control& c, const TestForm& f) {
    std::string out;
    // One character for each button, so ".x." shows both that the second is chosen and that the
    // others were cleared.
    for (int i = 0; i < 3; ++i) out += Element(c, i).Value() ? "x" : ".";
    return out + " " + clicks() + " focus=" + f.focusName();
  };
  // Chosen by code, this counts no Click, so the clicks in a case come from its keys alone: Right
  // twice goes from 0 to 2 and gives two. Tab twice goes to "Other" and back to button 0, without
  // stopping at the unchosen ones.
  auto chooseFirst = [](forms::Control& c) { Element(c, 0).SetValue(-1); };
  // clang-format off
  expectKeys(kGroup, describe, {
      {"space chooses", {}, Keys({kKeySpace}), "x.. clicks=1 focus=Option1(0)"},
      {"space on the chosen one: no Click", chooseFirst, Keys({kKeySpace}), "x.. clicks=0 focus=Option1(0)"},
      {"Down chooses the next", chooseFirst, Keys({kKeyDown}), ".x. clicks=1 focus=Option1(1)"},
      {"Right as Down", chooseFirst, Keys({kKeyRight, kKeyRight}), "..x clicks=2 focus=Option1(2)"},
      {"Up from the first goes round", chooseFirst, Keys({kKeyUp}), "..x clicks=1 focus=Option1(2)"},
      {"Left as Up", chooseFirst, Keys({kKeyLeft, kKeyLeft}), ".x. clicks=2 focus=Option1(1)"},
      {"a disabled button is passed over",
       [&](forms::Control& c) { chooseFirst(c), Element(c, 1).SetEnabled(false); }, Keys({kKeyDown}),
       "..x clicks=1 focus=Option1(2)"},
      {"Alt with a hot key chooses that one", chooseFirst, [](auto& s) { s.alt('o'); },
       "..x clicks=1 focus=Option1(2)"},
      {"Tab leaves the group: only the chosen one is a stop", chooseFirst, Keys({kKeyTab, kKeyTab}),
       "x.. clicks=0 focus=Option1(0)"},
  });
  // clang-format on
}

TEST_F(SoloTest, OptionButtonValueFromTheProgramClearsTheOthersWithoutClick) {
  build(kGroup);
  Element(control(), 0).SetValue(-1);
  // Choosing the third must clear the first, since at most one button of a group is chosen.
  Element(control(), 2).SetValue(-1);
  EXPECT_EQ(Element(control(), 0).Value(), 0);
  EXPECT_EQ(Element(control(), 2).Value(), -1);
  // Code may also clear the chosen button itself.
  Element(control(), 2).SetValue(0);
  EXPECT_EQ(Element(control(), 2).Value(), 0);
  EXPECT_EQ(clicks(), "clicks=0");
}

}  // namespace
}  // namespace formtest
