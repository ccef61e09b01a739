// Labels: aligned left, right or centred, run onto their rows at blanks or
// character by character, the hot letter; Alt with it moves the focus to the
// next control after the label, which itself never takes the focus.
#include "solo.h"

namespace formtest {
namespace {

using forms::Wrap;

const LayoutRow kLabel{Kind::Label, "Label1", -1, nullptr, 0, 0, 10, 2, "&Name:", 0};

TEST_F(SoloTest, LabelDraws) {
  auto with = [](const char* caption, Align a, Wrap w) {
    return [=](forms::Control& c) {
      c.SetCaption(caption);
      c.SetAlignment(a);
      static_cast<forms::Label&>(c).SetWrapMode(w);
    };
  };
  // clang-format off
  expectDraws(kLabel, {
      {"left", {}, false, {"Name:     ", "          "}, {{0, 0, 0x7F}, {1, 0, 0x70}}},
      {"right", with("ab", Align::Right, Wrap::Words), false, {"        ab"}},
      {"centred", with("ab", Align::Center, Wrap::Words), false, {"    ab    "}},
      {"at blanks", with("one two three", Align::Left, Wrap::Words), false, {"one two   ", "three     "}},
      {"character by character", with("one two three", Align::Left, Wrap::Chars), false,
       {"one two th", "ree       "}},
      {"centred rows", with("one two three", Align::Center, Wrap::Words), false, {" one two  ", "  three   "}},
      {"&& prints one &", with("A && B", Align::Left, Wrap::Words), false, {"A & B     "}},
      {"longer than its rows: cut", with("0123456789abcdefghijKLM", Align::Left, Wrap::Chars), false,
       {"0123456789", "abcdefghij"}},
  });
  // clang-format on
}

TEST_F(SoloTest, LabelHotKeyMovesTheFocusToTheNextControl) {
  TestForm& f = build(kLabel);
  EXPECT_FALSE(control().canFocus());
  control().SetFocus();
  EXPECT_EQ(f.focusName(), "Other") << "a label takes no focus";
  f.find("Other")->SetFocus();
  script().alt('n');
  session.runScript();
  EXPECT_EQ(f.focusName(), "Other");
  EXPECT_TRUE(f.clicks.empty()) << "the next control takes the focus and is not pressed";
}

// Alt with a label's hot key from the button "First": the focus goes to the
// next usable control after the label (in declaration order while the label
// has no tab index, else in tab order); nothing is pressed on the way.
TEST_F(SoloTest, LabelKeys) {
  // clang-format off
  const std::vector<LayoutRow> rows = {
      kLabel,
      {Kind::TextBox, "Text1", -1, nullptr, 12, 0, 10, 1, nullptr, 2},
      {Kind::TextBox, "Text2", -1, nullptr, 12, 1, 10, 1, nullptr, 3},
      {Kind::CommandButton, "Last", -1, nullptr, 12, 2, 10, 1, "Last", 4},
      {Kind::CommandButton, "First", -1, nullptr, 12, 4, 10, 1, "First", 1},
  };
  // clang-format on
  auto on = [](const char* name, ControlChange change) { return On(name, -1, std::move(change)); };
  auto describe = [this](forms::Control&, const TestForm& f) { return "focus=" + f.focusName() + " " + clicks(); };
  auto altN = [](forms::HeadlessConsole& s) { s.alt('n'); };
  // clang-format off
  expectKeys(rows, describe, {
      {"to the control declared after it", {}, altN, "focus=Text1 clicks=0"},
      {"past a disabled one", on("Text1", Disable), altN, "focus=Text2 clicks=0"},
      {"past a hidden one", on("Text1", Hide), altN, "focus=Text2 clicks=0"},
      {"onto a button without pressing it", Both(on("Text1", Disable), on("Text2", Hide)), altN,
       "focus=Last clicks=0"},
      {"with a tab index: the next in tab order",
       Both(on("Label1", [](forms::Control& c) { c.SetTabIndex(3); }),
            on("Text2", [](forms::Control& c) { c.SetTabIndex(5); })),
       altN, "focus=Last clicks=0"},
      {"last in tab order: nowhere to go", on("Label1", [](forms::Control& c) { c.SetTabIndex(10); }), altN,
       "focus=First clicks=0"},
      {"a disabled label does nothing", Disable, altN, "focus=First clicks=0"},
      {"a hidden label does nothing", Hide, altN, "focus=First clicks=0"},
      {"a disabled label leaves its letter to a later control",
       Both(Disable, on("Last", [](forms::Control& c) { c.SetCaption("&Next"); })), altN, "focus=Last clicks=1"},
      {"another letter does nothing", {}, [](auto& s) { s.alt('x'); }, "focus=First clicks=0"},
      {"a click on it does nothing", {}, [](auto& s) { s.click(1, 0); }, "focus=First clicks=0"},
      {"Tab passes it by", {}, Keys({term::kKeyTab}), "focus=Text1 clicks=0"},
  });
  // clang-format on
}

}  // namespace
}  // namespace formtest
