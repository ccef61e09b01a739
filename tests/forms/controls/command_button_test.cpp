// Command buttons: the one-row and the boxed look, focused, disabled, the
// hot letter; Enter, space, Alt with the hot key and Esc for the cancel button.
#include "solo.h"

namespace formtest {
namespace {

using term::kKeyEscape;
using term::kKeyReturn;
using term::kKeySpace;

// The & marks O as the hot letter and is not drawn; the two edge characters leave eight of the ten
// columns for a caption.
const LayoutRow kOneRow{Kind::CommandButton, "Command1", -1, nullptr, 0, 0, 10, 1, "&OK", 1};
// Differs from kOneRow in height alone: three rows select the boxed look.
const LayoutRow kBoxed{Kind::CommandButton, "Command1", -1, nullptr, 0, 0, 10, 3, "&OK", 1};
const LayoutRow kCancel{Kind::CommandButton, "Command1", -1, nullptr, 0, 0, 10, 1, "&OK", 1, -1, -1, Align::Left, {.cancel = true}};

// A cell is column, row and attribute, background in the high hex digit, foreground in the low
// one. OK is centred in eight cells, so three blanks put the hot O in column 4. In the box the
// pointers take columns 2 and 7; WIDEST fills columns 2 to 7 itself, so they give way.
TEST_F(SoloTest, CommandButtonDraws) {
  auto disable = [](forms::Control& c) { c.SetEnabled(false); };
  // clang-format off
  expectDraws(kOneRow, {
      {"plain", {}, false, {"<   OK   >"}, {{4, 0, 0x7F}, {5, 0, 0x70}, {0, 0, 0x70}}},
      {"focused", {}, true, {"\x10   OK   \x11"}, {{4, 0, 0x7E}, {5, 0, 0x7F}}},
      {"disabled", disable, false, {"<   OK   >"}, {{4, 0, 0x78}, {5, 0, 0x78}, {0, 0, 0x78}}},
      {"longer caption cut", [](forms::Control& c) { c.SetCaption("Much Too Long"); }, false, {"<Much Too>"}},
  });
  // clang-format on
  // clang-format off
  expectDraws(kBoxed, {
      {"plain", {}, false, {"\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF", "\xB3   OK   \xB3",
                            "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"}},
      {"focused: a double border, pointers beside the caption", {}, true,
       {"\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB", "\xBA \x10 OK \x11 \xBA",
        "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC"},
       {{0, 0, 0x7F}, {4, 1, 0x7E}, {2, 1, 0x7F}, {7, 1, 0x7F}}},
      {"focused, no room for the pointers: the border alone",
       [](forms::Control& c) { c.SetCaption("WIDEST"); }, true, {"\xC9", "\xBA WIDEST \xBA"}},
  });
  // clang-format on
}

TEST_F(SoloTest, CommandButtonCursorSitsOnItsHotLetter) {
  // Set after the build, so the hot letter must follow the new caption, not the O of &OK.
  build(kBoxed).find("Command1")->SetCaption("Sa&ve");
  control().SetFocus();
  session.screen();
  // Save has two blanks before it inside the border, so it starts in column 3, and v is two
  // letters on, in column 5.
  EXPECT_EQ(session.screen().cursorCol(), 3 + 2);
  EXPECT_EQ(session.screen().cursorRow(), 1);
}

// Esc is tried on both rows, so .cancel is what makes the difference; with the focus on Other, it
// still reaches the cancel button.
TEST_F(SoloTest, CommandButtonKeys) {
  auto describe = [this](forms::Control&, const TestForm&) { return clicks(); };
  // clang-format off
  expectKeys(kOneRow, describe, {
      {"Enter presses it", {}, Keys({kKeyReturn}), "clicks=1"},
      {"space presses it", {}, Keys({kKeySpace}), "clicks=1"},
      {"a letter does nothing", {}, Typed("x"), "clicks=0"},
      {"Alt with its hot key", {}, [](auto& s) { s.alt('o'); }, "clicks=1"},
      {"Esc: it is no cancel button", {}, Keys({kKeyEscape}), "clicks=0"},
      {"disabled: Alt does nothing", [](forms::Control& c) { c.SetEnabled(false); },
       [](auto& s) { s.alt('o'); }, "clicks=0"},
  });
  // clang-format on
  // clang-format off
  expectKeys(kCancel, describe, {
      {"Esc presses the cancel button", {}, Keys({kKeyEscape}), "clicks=1"},
      {"also from elsewhere on the form", [](forms::Control& c) { c.form().find("Other")->SetFocus(); },
       Keys({kKeyEscape}), "clicks=1"},
  });
  // clang-format on
}

}  // namespace
}  // namespace formtest
