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

}  // namespace
}  // namespace formtest
