// List boxes: lines with the highlight in inverse colours, a border when at
// least three rows high, a scroll bar when the lines do not fit; the moving
// keys, the first letter, Click for the user's moves only, the wheel, and
// presses on lines and on the scroll bar.
#include "solo.h"

namespace formtest {
namespace {

using forms::ListBox;
using term::kKeyDown;
using term::kKeyEnd;
using term::kKeyHome;
using term::kKeyPageDown;
using term::kKeyPageUp;
using term::kKeyUp;

// The border takes two of the five rows and two of the eight columns, so a line shows six
// characters ("CHARLIE" is drawn as "CHARLI"), and a list of eight lines scrolls no further than
// top 8 - 3 = 5.
const LayoutRow kBordered{Kind::ListBox, "List1", -1, nullptr, 0, 0, 8, 5, nullptr, 1};  // three lines inside
// Two rows are below the height that earns a border, so both hold lines, and a third item is
// enough to bring up the scroll bar.
const LayoutRow kBare{Kind::ListBox, "List1", -1, nullptr, 0, 0, 8, 2, nullptr, 1};      // two lines, no border

// The cast is unchecked, so this is only for controls built from a Kind::ListBox row.
ListBox& List(forms::Control& c) { return static_cast<ListBox&>(c); }
// The returned setup holds its own copy of the vector, so one value can serve many cases; the
// strings themselves are only pointed to, which suits literals. The index is set after the lines
// are added because it refers to them; -1 leaves nothing highlighted.
auto Items(std::vector<const char*> items, int index = -1) {
  return [=](forms::Control& c) {
    for (const char* i : items) List(c).AddItem(i);
    List(c).SetListIndex(index);
  };
}

// Literals are split after \xB3 because a hex escape swallows every hex digit that follows: in
// "\xB3" "ALPHA" the A would otherwise join the escape. A row string shorter than the control
// checks just its first cells, so "\xDA" looks at the corner alone.
TEST_F(SoloTest, ListBoxDraws) {
  const std::vector<const char*> five = {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO"};
  // clang-format off
  expectDraws(kBordered, {
      {"empty", {}, false,
       {"\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF", "\xB3      \xB3", "\xB3      \xB3", "\xB3      \xB3",
        "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xD9"}},
      {"two lines, the second highlighted", Items({"ALPHA", "BRAVO"}, 1), false,
       {"\xDA", "\xB3" "ALPHA \xB3", "\xB3" "BRAVO \xB3", "\xB3      \xB3"},
       {{1, 1, 0x70}, {1, 2, 0x07}, {6, 2, 0x07}, {7, 2, 0x70}}},
      {"more than fit: the scroll bar in the right border", Items(five, 0), false,
       {"\xDA", "\xB3" "ALPHA \x18", "\xB3" "BRAVO \xDB", "\xB3" "CHARLI\x19"}},
      {"scrolled to the end: the thumb at the bottom", Items(five, 4), false,
       {"\xDA", "\xB3" "CHARLI\x18", "\xB3" "DELTA \xDB", "\xB3" "ECHO  \x19"}, {{1, 3, 0x07}}},
      {"focused: a double border, the highlight in the focus colours", Items({"ALPHA", "BRAVO"}, 1), true,
       {"\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB", "\xBA" "ALPHA \xBA", "\xBA" "BRAVO \xBA"},
       {{1, 1, 0x70}, {1, 2, 0x0F}, {6, 2, 0x0F}, {0, 0, 0x70}}},
      {"disabled: greyed, the highlight too", [&](forms::Control& c) { Items({"ALPHA"}, 0)(c), c.SetEnabled(false); },
       false, {"\xDA", "\xB3" "ALPHA \xB3"}, {{0, 0, 0x78}, {1, 1, 0x87}}},
  });
  // clang-format on
  // clang-format off
  expectDraws(kBare, {
      {"without a border the scroll bar takes the last column", Items({"ALPHA", "BRAVO", "CHARLIE"}, 0), false,
       {"ALPHA  \x18", "BRAVO  \x19"}},
  });
  // clang-format on
}

// The moves follow from three visible lines: four Downs reach index 3, so top becomes 3 - 2 = 1;
// PgUp from 7 goes to 4; two presses on the track go from top 0 to 3 and then to 5, the limit, not
// 6.
TEST_F(SoloTest, ListBoxKeys) {
  auto describe = [this](forms::Control& c, const TestForm&) {
    // The top line is reported beside the highlight because the wheel and the scroll bar must move
    // the one and leave the other.
    return "ListIndex=" + std::to_string(List(c).ListIndex()) + " top=" + std::to_string(List(c).TopIndex()) +
           " " + clicks();
  };
  // No index is given, so cases start at -1 and the first Down lands on 0. BRAVO and BETA share a
  // letter on purpose: "bbb" goes 1, 2 and back to 1.
  auto eight = Items({"ALPHA", "BRAVO", "BETA", "CHARLIE", "DELTA", "ECHO", "FOXTROT", "GOLF"});
  // clang-format off
  expectKeys(kBordered, describe, {
      {"Down from none: the first", eight, Keys({kKeyDown}), "ListIndex=0 top=0 clicks=1"},
      {"Down past the view scrolls", eight, Keys({kKeyDown, kKeyDown, kKeyDown, kKeyDown}), "ListIndex=3 top=1 clicks=4"},
      {"End", eight, Keys({kKeyEnd}), "ListIndex=7 top=5 clicks=1"},
      {"Home after End", eight, Keys({kKeyEnd, kKeyHome}), "ListIndex=0 top=0 clicks=2"},
      {"PgDn moves a page", eight, Keys({kKeyDown, kKeyPageDown}), "ListIndex=3 top=1 clicks=2"},
      {"PgUp from the end", eight, Keys({kKeyEnd, kKeyPageUp}), "ListIndex=4 top=4 clicks=2"},
      {"Up at the top: no move, no Click", eight, Keys({kKeyDown, kKeyUp}), "ListIndex=0 top=0 clicks=1"},
      {"a first letter", eight, Typed("c"), "ListIndex=3 top=1 clicks=1"},
      {"the same letter again: the next", eight, Typed("bb"), "ListIndex=2 top=0 clicks=2"},
      {"round to the first with it", eight, Typed("bbb"), "ListIndex=1 top=0 clicks=3"},
      {"no such letter", eight, Typed("z"), "ListIndex=-1 top=0 clicks=0"},
      {"an empty list takes no key", {}, Keys({kKeyDown}), "ListIndex=-1 top=0 clicks=0"},
      {"the wheel scrolls without moving the highlight", eight, [](auto& s) { s.wheel(2, 2, false); },
       "ListIndex=-1 top=3 clicks=0"},
      {"a press highlights its line", eight, [](auto& s) { s.click(2, 2); }, "ListIndex=1 top=0 clicks=1"},
      {"the scroll bar's down arrow", eight, [](auto& s) { s.click(7, 3); }, "ListIndex=-1 top=1 clicks=0"},
      {"its track pages", eight, [](auto& s) { s.click(7, 2).click(7, 2); }, "ListIndex=-1 top=5 clicks=0"},
  });
  // clang-format on
}

TEST_F(SoloTest, ListBoxFromTheProgramRunsNoClick) {
  build(kBordered);
  Items({"ALPHA", "BRAVO", "CHARLIE", "DELTA"}, 3)(control());
  EXPECT_EQ(List(control()).TopIndex(), 1) << "scrolled into view";
  // The line removed lies above the highlight, so DELTA moves up from 3 to 2 and CHARLIE takes
  // index 1.
  List(control()).RemoveItem(1);
  EXPECT_EQ(List(control()).ListIndex(), 2) << "the highlight follows its line";
  EXPECT_EQ(List(control()).List(1), "CHARLIE");
  // Now the highlighted line itself goes; the highlight is dropped and does not pass to a
  // neighbour.
  List(control()).RemoveItem(2);
  EXPECT_EQ(List(control()).ListIndex(), -1) << "its line is gone";
  // An index past the last line gives an empty string.
  EXPECT_EQ(List(control()).List(9), "");
  EXPECT_EQ(clicks(), "clicks=0");
}

}  // namespace
}  // namespace formtest
