// Text boxes: the text, scrolled to keep the insertion point in view, with a
// border when three rows high, greyed when disabled; the editing keys, the
// Insert key's overwrite, MaxLength, pasted text and a click placing the
// insertion point.
#include "solo.h"

namespace formtest {
namespace {

using forms::TextBox;
using term::kKeyBack;
using term::kKeyDelete;
using term::kKeyEnd;
using term::kKeyHome;
using term::kKeyInsert;
using term::kKeyLeft;
using term::kKeyRight;

const LayoutRow kLine{Kind::TextBox, "Text1", -1, nullptr, 0, 0, 8, 1, nullptr, 1, 15, 1};
const LayoutRow kBoxed{Kind::TextBox, "Text1", -1, nullptr, 0, 0, 8, 3, nullptr, 1, 15, 1};
const LayoutRow kShort{Kind::TextBox, "Text1", -1, nullptr, 0, 0, 8, 1, nullptr, 1, 15, 1,
                       Align::Left, {.maxLength = 4}};

TextBox& Box(forms::Control& c) { return static_cast<TextBox&>(c); }
auto Text(const char* t) {
  return [t](forms::Control& c) { Box(c).SetText(t); };
}

TEST_F(SoloTest, TextBoxDraws) {
  expectDraws(kLine, {
      {"empty", {}, false, {"        "}, {{0, 0, 0x1F}, {7, 0, 0x1F}, {8, 0, 0x70}}},
      {"text", Text("C:\\GUS"), false, {"C:\\GUS  "}},
      {"longer than the box: its start", Text("C:\\GUS\\PLAYERS"), false, {"C:\\GUS\\P"}},
      {"disabled: greyed", [](forms::Control& c) { Box(c).SetText("ab"), c.SetEnabled(false); }, false,
       {"ab      "}, {{0, 0, 0x18}}},
  });
  expectDraws(kBoxed, {
      {"boxed", Text("ab"), false, {"\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF", "\xB3" "ab    \xB3",
                                    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xD9"}},
  });
}

TEST_F(SoloTest, TextBoxKeys) {
  auto describe = [](forms::Control& c, const TestForm&) {
    return Box(c).Text() + "|" + std::to_string(Box(c).SelStart());
  };
  auto abc = [](forms::Control& c) { Box(c).SetText("abc"), Box(c).SetSelStart(3); };
  expectKeys(kLine, describe, {
      {"typing", {}, Typed("hi there"), "hi there|8"},
      {"Left, Left, then typing inserts", abc, [](auto& s) { s.keys({kKeyLeft, kKeyLeft}).type("X"); }, "aXbc|2"},
      {"Home and End", abc, [](auto& s) { s.keys({kKeyHome}).type("<").keys({kKeyEnd}).type(">"); }, "<abc>|5"},
      {"Backspace", abc, Keys({kKeyBack, kKeyBack}), "a|1"},
      {"Backspace at the start does nothing", abc, Keys({kKeyHome, kKeyBack}), "abc|0"},
      {"Delete", abc, Keys({kKeyHome, kKeyDelete}), "bc|0"},
      {"Delete at the end does nothing", abc, Keys({kKeyDelete}), "abc|3"},
      {"Right stops at the end", abc, Keys({kKeyRight, kKeyRight}), "abc|3"},
      {"Insert: overwrite", abc, [](auto& s) { s.keys({kKeyHome, kKeyInsert}).type("XYZW"); }, "XYZW|4"},
      {"Ctrl with a letter is no text", abc, [](auto& s) { s.ctrl('x'); }, "abc|3"},
      {"pasted lines are joined", {}, [](auto& s) { s.paste("C:\\A\r\nB"); }, "C:\\AB|5"},
      {"a click places the insertion point", abc, [](auto& s) { s.click(1, 0); }, "abc|1"},
      {"a click past the end goes to the end", abc, [](auto& s) { s.click(6, 0); }, "abc|3"},
  });
  expectKeys(kShort, describe, {
      {"MaxLength stops typing", {}, Typed("abcdef"), "abcd|4"},
      {"and pasting", {}, [](auto& s) { s.paste("123456"); }, "1234|4"},
  });
}

TEST_F(SoloTest, TextBoxScrollsToKeepTheInsertionPointInView) {
  build(kLine);
  control().SetFocus();
  script().type("0123456789");
  session.runScript();
  EXPECT_EQ(session.text(0, 0, 8), "3456789 ") << "the end shows, with room for the insertion point";
  EXPECT_EQ(session.screen().cursorCol(), 7);
  script().keys({kKeyHome});
  session.runScript();
  EXPECT_EQ(session.text(0, 0, 8), "01234567");
  EXPECT_EQ(session.screen().cursorCol(), 0);
}

}  // namespace
}  // namespace formtest
