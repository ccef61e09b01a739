// The mouse on buttons, option buttons and check boxes: the press only takes
// the focus and shows the control pressed; the release over the same control
// acts; moving away before the release backs out (and the pressed look goes).
#include "solo.h"

namespace formtest {
namespace {

using Mouse = term::MouseEvent;

// These three controls all lie on row 0 and cover at least columns 0 to 9, so in the cases below
// columns 1 to 8 are on the control and 20 and 25 are off it, whichever is built.
const LayoutRow kButton{Kind::CommandButton, "Command1", -1, nullptr, 0, 0, 10, 1, "&OK", 1};
const LayoutRow kOption{Kind::OptionButton, "Option1", -1, nullptr, 0, 0, 12, 1, "&Fast", 1};
const LayoutRow kCheck{Kind::CheckBox, "Check1", -1, nullptr, 0, 0, 12, 1, "&Repeat", 1};

// Events are only queued here; they take effect when the session runs the script. The console is
// returned so that calls can be chained.
forms::HeadlessConsole& Mouses(forms::HeadlessConsole& s, std::initializer_list<std::pair<Mouse::Kind, int>> steps) {
  for (auto [kind, col] : steps) s.event(Mouse{kind, 0, col, 0, 0, false});
  return s;
}

// The fixture adds a record of how the control looked at chosen moments of a script.
class MouseRelease : public SoloTest {
 protected:
  // The attribute of the control's first cell, taken at each then().
  std::vector<uint8_t> looks;
  // The reading is queued as a step between the mouse events. Reading the cell directly while the
  // script is being written would see the screen before any event had played.
  void look(forms::HeadlessConsole& s) {
    s.then([this] { looks.push_back(session.cell(1, 0).attr); });
  }
};

TEST_F(MouseRelease, ActsOnTheReleaseOverTheSameControlOnly) {
  struct Case {
    const char* what;
    // An initializer_list does not own its elements; here they live as long as the cases array, so
    // do not copy the list into anything that outlasts it.
    std::initializer_list<std::pair<Mouse::Kind, int>> steps;  // on row 0, at a column
    size_t clicks;
  };
  // clang-format off
  const Case cases[] = {
      {"a press alone", {{Mouse::kPress, 3}}, 0},
      {"press and release on it", {{Mouse::kPress, 3}, {Mouse::kRelease, 3}}, 1},
      {"released elsewhere on it", {{Mouse::kPress, 1}, {Mouse::kRelease, 8}}, 1},
      {"moved away, released away", {{Mouse::kPress, 3}, {Mouse::kMove, 20}, {Mouse::kRelease, 20}}, 0},
      {"released away at once", {{Mouse::kPress, 3}, {Mouse::kRelease, 25}}, 0},
      {"away and back", {{Mouse::kPress, 3}, {Mouse::kMove, 20}, {Mouse::kMove, 4}, {Mouse::kRelease, 4}}, 1},
      {"a release without a press", {{Mouse::kRelease, 3}}, 0},
  };
  // clang-format on
  for (const LayoutRow& row : {kButton, kOption, kCheck}) {
    // A new form for each pair of control and case keeps values, focus and the click count from
    // carrying over.
    for (const Case& c : cases) {
      TestForm& f = build(row);
      // The focus starts elsewhere, so finding it on the control later proves that the press moved
      // it.
      f.find("Other")->SetFocus();
      Mouses(script(), c.steps);
      session.runScript();
      EXPECT_EQ(f.clicks.size(), c.clicks) << row.name << ": " << c.what;
      // No Click is not enough: a press that backs out must leave the value alone too.
      if (c.clicks == 0 && row.kind == Kind::CheckBox) {
        EXPECT_EQ(static_cast<forms::CheckBox&>(control()).Value(), 0) << c.what;
      }
      if (c.clicks == 0 && row.kind == Kind::OptionButton) {
        EXPECT_EQ(static_cast<forms::OptionButton&>(control()).Value(), 0) << c.what;
      }
      // Reading the first step requires a non-empty list. Cases that begin with a press must take
      // the focus even when the release happens elsewhere.
      if (c.steps.begin()->first == Mouse::kPress) {
        EXPECT_EQ(f.focusName(), row.name) << c.what << ": the press takes the focus";
      }
    }
  }
}

TEST_F(MouseRelease, LooksPressedWhileHeldOverIt) {
  for (const LayoutRow& row : {kButton, kOption, kCheck}) {
    // One fixture serves all three controls, so the samples of the last one must go before the
    // count of five is checked.
    looks.clear();
    build(row);
    // Focusing first makes the first sample the focused look; otherwise the press would change the
    // colours by moving the focus as well.
    control().SetFocus();
    look(script());
    script().event(Mouse{Mouse::kPress, 0, 3, 0, 0, false});
    look(script());
    script().event(Mouse{Mouse::kMove, 0, 20, 0, 0, false});
    look(script());
    script().event(Mouse{Mouse::kMove, 0, 3, 0, 0, false});
    look(script());
    script().event(Mouse{Mouse::kRelease, 0, 3, 0, 0, false});
    look(script());
    session.runScript();
    // The fatal check stops the test before the indexing below could run past the end.
    ASSERT_EQ(looks.size(), 5u);
    const uint8_t normal = looks[0];
    // Pressed means foreground and background exchanged: 0x70 becomes 0x07. The cast is there
    // because the shifts are computed as int.
    const uint8_t pressed = static_cast<uint8_t>(((normal & 0x0F) << 4) | (normal >> 4));
    EXPECT_EQ(looks[1], pressed) << row.name << ": held";
    EXPECT_EQ(looks[2], normal) << row.name << ": moved away";
    EXPECT_EQ(looks[3], pressed) << row.name << ": back over it";
    EXPECT_EQ(looks[4], normal) << row.name << ": released";
  }
}

}  // namespace
}  // namespace formtest
