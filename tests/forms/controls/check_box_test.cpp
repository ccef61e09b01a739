// Check boxes: the tick and caption, focused and disabled; space, Alt with
// the hot key and a click toggle it and run Click; other keys do nothing.
#include "solo.h"

namespace formtest {
namespace {

using forms::CheckBox;
using term::kKeyReturn;
using term::kKeySpace;

const LayoutRow kBox{Kind::CheckBox, "Check1", -1, nullptr, 0, 0, 12, 1, "&Repeat", 1};

CheckBox& Box(forms::Control& c) { return static_cast<CheckBox&>(c); }

TEST_F(SoloTest, CheckBoxDraws) {
  // clang-format off
  expectDraws(kBox, {
      {"clear", {}, false, {"[ ] Repeat  "}, {{4, 0, 0x7F}, {5, 0, 0x70}}},
      {"ticked", [](forms::Control& c) { Box(c).SetValue(1); }, false, {"[\xFB] Repeat"}},
      {"focused: the caption on a bar of the focus colours", {}, true, {"[ ] Repeat  "},
       {{3, 0, 0x0F}, {4, 0, 0x0E}, {5, 0, 0x0F}, {10, 0, 0x0F}, {11, 0, 0x70}, {1, 0, 0x70}}},
      {"disabled", [](forms::Control& c) { c.SetEnabled(false); }, false, {"[ ] Repeat"}, {{1, 0, 0x78}}},
  });
  // clang-format on
}

TEST_F(SoloTest, CheckBoxKeys) {
  auto describe = [this](forms::Control& c, const TestForm&) {
    return "Value=" + std::to_string(Box(c).Value()) + " " + clicks();
  };
  // clang-format off
  expectKeys(kBox, describe, {
      {"space ticks", {}, Keys({kKeySpace}), "Value=1 clicks=1"},
      {"space again clears", {}, Keys({kKeySpace, kKeySpace}), "Value=0 clicks=2"},
      {"Alt with the hot key", {}, [](auto& s) { s.alt('r'); }, "Value=1 clicks=1"},
      {"a click", {}, [](auto& s) { s.click(5, 0); }, "Value=1 clicks=1"},
      {"Enter does nothing", {}, Keys({kKeyReturn}), "Value=0 clicks=0"},
      {"any value set counts as ticked", [](forms::Control& c) { Box(c).SetValue(7); }, Keys({kKeySpace}),
       "Value=0 clicks=1"},
  });
  // clang-format on
}

}  // namespace
}  // namespace formtest
