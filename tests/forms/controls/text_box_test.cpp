// Text boxes: the text, scrolled to keep the insertion point in view, with a
// border when three rows high, greyed when disabled; the editing keys, the
// Insert key's overwrite, MaxLength, pasted text and a click placing the
// insertion point; the selection made by Shift with the moving keys, by the
// mouse and by code, what replaces and removes it, the word moves, and the
// clipboard keys between boxes.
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
using term::kCtrl;
using term::kShift;
using term::MouseEvent;

// The 15 and 1 after the tab index are the text's colours, white on blue, seen in the cases as
// attribute 0x1F. In eight columns, seven characters fit beside an insertion point at the end.
const LayoutRow kLine{Kind::TextBox, "Text1", -1, nullptr, 0, 0, 8, 1, nullptr, 1, 15, 1};
// The same box three rows high: the border leaves one line of six columns, on row 1.
const LayoutRow kBoxed{Kind::TextBox, "Text1", -1, nullptr, 0, 0, 8, 3, nullptr, 1, 15, 1};
// The alignment is spelled out only because maxLength comes after it in the row.
const LayoutRow kShort{Kind::TextBox, "Text1", -1, nullptr, 0, 0, 8, 1, nullptr, 1, 15, 1, Align::Left, {.maxLength = 4}};

// Unchecked cast, for controls built from a Kind::TextBox row.
TextBox& Box(forms::Control& c) { return static_cast<TextBox&>(c); }
// Setting the text does not move the insertion point to its end: in a fresh box it stays at 0,
// which is why a long text shows its start.
auto Text(const char* t) {
  return [t](forms::Control& c) { Box(c).SetText(t); };
}

// Column 8 is the first cell past the box, so its 0x70 checks that the box's colours stop at its
// own width. Disabled changes the foreground only, from 0x1F to 0x18.
TEST_F(SoloTest, TextBoxDraws) {
  // clang-format off
  expectDraws(kLine, {
      {"empty", {}, false, {"        "}, {{0, 0, 0x1F}, {7, 0, 0x1F}, {8, 0, 0x70}}},
      {"text", Text("C:\\GUS"), false, {"C:\\GUS  "}},
      {"longer than the box: its start", Text("C:\\GUS\\PLAYERS"), false, {"C:\\GUS\\P"}},
      {"disabled: greyed", [](forms::Control& c) { Box(c).SetText("ab"), c.SetEnabled(false); }, false,
       {"ab      "}, {{0, 0, 0x18}}},
  });
  // clang-format on
  // clang-format off
  expectDraws(kBoxed, {
      {"boxed", Text("ab"), false, {"\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF", "\xB3" "ab    \xB3",
                                    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xD9"}},
  });
  // clang-format on
}

// Overwriting runs on past the end of the text: from Home, "XYZW" replaces the three characters of
// "abc" and adds the W, leaving the insertion point at 4.
TEST_F(SoloTest, TextBoxKeys) {
  // With nothing selected, SelStart is the insertion point, so a case such as "aXbc|2" checks the
  // text and the position together.
  auto describe = [](forms::Control& c, const TestForm&) {
    return Box(c).Text() + "|" + std::to_string(Box(c).SelStart());
  };
  // The text goes in first because the insertion point cannot lie beyond it.
  auto abc = [](forms::Control& c) { Box(c).SetText("abc"), Box(c).SetSelStart(3); };
  // clang-format off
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
  // clang-format on
  // clang-format off
  expectKeys(kShort, describe, {
      {"MaxLength stops typing", {}, Typed("abcdef"), "abcd|4"},
      {"and pasting", {}, [](auto& s) { s.paste("123456"); }, "1234|4"},
  });
  // clang-format on
}

TEST_F(SoloTest, TextBoxScrollsToKeepTheInsertionPointInView) {
  build(kLine);
  control().SetFocus();
  // Ten characters put the insertion point at 10, and it needs a cell of its own; the view
  // therefore starts at character 3, and the cursor stands in the last column, 10 - 3 = 7.
  script().type("0123456789");
  session.runScript();
  EXPECT_EQ(session.text(0, 0, 8), "3456789 ") << "the end shows, with room for the insertion point";
  EXPECT_EQ(session.screen().cursorCol(), 7);
  // This starts from the scrolled view that the typing left, so it checks that the box scrolls
  // back as well.
  script().keys({kKeyHome});
  session.runScript();
  EXPECT_EQ(session.text(0, 0, 8), "01234567");
  EXPECT_EQ(session.screen().cursorCol(), 0);
}

// Thirty columns hold every text used with it unscrolled, which Marked() depends on to work out
// positions from the screen.
const LayoutRow kWide{Kind::TextBox, "Text1", -1, nullptr, 0, 0, 30, 1, nullptr, 1, 15, 1};
// As wide, but limited to four characters, for typing and pasting over a selection.
const LayoutRow kWideShort{Kind::TextBox, "Text1", -1, nullptr, 0, 0, 30, 1, nullptr, 1, 15, 1, Align::Left, {.maxLength = 4}};

// The text with the selection in brackets and the insertion point as '|'
// ("ab[cd]|ef", "ab|[cd]ef"): which end it is at decides what Shift moves next.
std::string Marked(forms::Control& c) {
  const TextBox& b = Box(c);
  const std::string& t = b.Text();
  // SelStart is always the selection's left end and cannot tell where the insertion point is, so
  // that is taken from the cursor's column. This is right only for a box without a border whose
  // text is not scrolled.
  int caret = c.cursor().col - c.screenLeft();
  int from = b.SelStart(), to = b.SelStart() + b.SelLength();
  std::string out;
  // The loop goes one step beyond the last character so that marks at the very end are written
  // too.
  for (int i = 0; i <= static_cast<int>(t.size()); ++i) {
    // At one position the closing bracket comes first, then the insertion point, then the opening
    // bracket. With 5 to 7 of "abc def" selected this gives "abc d|[ef]" or "abc d[ef]|". An empty
    // selection gets no brackets.
    if (b.SelLength() > 0 && i == to) out += ']';
    if (i == caret) out += '|';
    if (b.SelLength() > 0 && i == from) out += '[';
    if (i < static_cast<int>(t.size())) out += t[static_cast<size_t>(i)];
  }
  return out;
}
// Gives Marked() the signature that expectKeys wants of a describe function.
std::string MarkedText1(forms::Control& c, const TestForm&) { return Marked(c); }

// Keys with their shift state: Chords({{kKeyLeft, kShift}, {kKeyHome, 0}}).
std::function<void(forms::HeadlessConsole&)> Chords(std::vector<std::pair<int, int>> chords) {
  // The list is copied into the function because the script is filled later, when the case runs.
  return [chords](forms::HeadlessConsole& s) {
    for (auto [code, shift] : chords) s.key(code, shift, 0);
  };
}
// Named so that the tables can repeat them; each entry in a chord list is one key press.
const std::pair<int, int> kShiftLeft{kKeyLeft, kShift}, kShiftRight{kKeyRight, kShift};
// These are the Shift+Del, Ctrl+Ins and Shift+Ins forms of the clipboard keys.
const std::pair<int, int> kCut{kKeyDelete, kShift}, kCopy{kKeyInsert, kCtrl}, kPaste{kKeyInsert, kShift};
// expectKeys() calls a case's keys without testing for an empty function, unlike its setup, so
// cases that act by code alone need this one.
void NoKeys(forms::HeadlessConsole&) {}

// 999 is longer than any text here and is cut back to the text's length, which places the
// insertion point at the end.
auto TextAtEnd(const char* t) {
  return [t](forms::Control& c) { Box(c).SetText(t), Box(c).SetSelStart(999); };
}
// The order matters: setting SelStart ends a selection, so the length has to come last. The
// insertion point ends up at the right end, and a length of 10 from 4 in "abc def" takes only the
// three characters there are.
auto Selected(const char* t, int start, int length) {
  return [=](forms::Control& c) { Box(c).SetText(t), Box(c).SetSelStart(start), Box(c).SetSelLength(length); };
}

// One end of a selection stays put while Shift moves the other: from 7, two Shift+Lefts select 5
// to 7, and Shift+Right then shrinks it to 6 to 7. MaxLength counts what remains after the
// replacement: "abcd" with two selected has room for 4 - 2 = 2, so "XYZ" gives "aXY|d".
TEST_F(SoloTest, TextBoxSelects) {
  // The insertion point starts at 7; cases that need another place begin with Home.
  auto abc = TextAtEnd("abc def");
  // clang-format off
  expectKeys(kWide, MarkedText1, {
      {"Shift+Left selects backwards", abc, Chords({kShiftLeft, kShiftLeft}), "abc d|[ef]"},
      {"Shift+Home to the start", abc, Chords({{kKeyHome, kShift}}), "|[abc def]"},
      {"Shift+End to the end", abc, Chords({{kKeyHome, 0}, {kKeyRight, 0}, {kKeyEnd, kShift}}), "a[bc def]|"},
      {"Shift+Right takes back what Shift+Left took", abc, Chords({kShiftLeft, kShiftLeft, kShiftRight}),
       "abc de|[f]"},
      {"Shift+Right at the end selects nothing", abc, Chords({kShiftRight}), "abc def|"},
      {"Left ends a selection at its start", abc, Chords({kShiftLeft, kShiftLeft, {kKeyLeft, 0}}), "abc d|ef"},
      {"Right ends it at its end", abc, Chords({kShiftLeft, kShiftLeft, {kKeyRight, 0}}), "abc def|"},
      {"Home ends it", abc, Chords({kShiftLeft, {kKeyHome, 0}}), "|abc def"},
      {"typing replaces it", abc, [](auto& s) { Chords({kShiftLeft, kShiftLeft, kShiftLeft})(s), s.type("XY"); },
       "abc XY|"},
      {"in overwrite mode too, leaving what follows", abc,
       [](auto& s) { Chords({{kKeyHome, 0}, kShiftRight, kShiftRight, {kKeyInsert, 0}})(s), s.type("Z"); },
       "Z|c def"},
      {"a paste replaces it", abc, [](auto& s) { Chords({kShiftLeft, kShiftLeft, kShiftLeft})(s), s.paste("xyz"); },
       "abc xyz|"},
      {"a paste of nothing but line breaks keeps it", abc,
       [](auto& s) { Chords({kShiftLeft, kShiftLeft, kShiftLeft})(s), s.paste("\r\n"); }, "abc |[def]"},
      {"Backspace removes it", abc, Chords({kShiftLeft, kShiftLeft, kShiftLeft, {kKeyBack, 0}}), "abc |"},
      {"Del removes it", abc, Chords({{kKeyHome, 0}, kShiftRight, kShiftRight, kShiftRight, kShiftRight,
                                     {kKeyDelete, 0}}), "|def"},
      {"Ctrl+Left steps to the word's start, then the one before", abc, Chords({{kKeyLeft, kCtrl}}), "abc |def"},
      {"twice", abc, Chords({{kKeyLeft, kCtrl}, {kKeyLeft, kCtrl}}), "|abc def"},
      {"Ctrl+Right steps to the next word's start", abc, Chords({{kKeyHome, 0}, {kKeyRight, kCtrl}}), "abc |def"},
      {"and at the last word to the end", abc, Chords({{kKeyHome, 0}, {kKeyRight, kCtrl}, {kKeyRight, kCtrl}}),
       "abc def|"},
      {"Ctrl+Shift+Left selects a word", abc, Chords({{kKeyLeft, kCtrl | kShift}}), "abc |[def]"},
      {"Ctrl+Right ends a selection", abc, Chords({{kKeyHome, kShift}, {kKeyRight, kCtrl}}), "abc |def"},
      {"a path's parts are words", TextAtEnd("C:\\GUS\\PLAY.EXE"), Chords({{kKeyLeft, kCtrl}, {kKeyLeft, kCtrl}}),
       "C:\\GUS\\|PLAY.EXE"},
      {"blanks and marks between words are stepped over", TextAtEnd("a  -v, b"),
       Chords({{kKeyHome, 0}, {kKeyRight, kCtrl}, {kKeyRight, kCtrl}}), "a  -v, |b"},
      // Code's side: the VB properties.
      {"SelLength past the end takes what there is", Selected("abc def", 4, 10), NoKeys, "abc [def]|"},
      {"SelStart ends a selection", Both(Selected("abc def", 1, 3), [](auto& c) { Box(c).SetSelStart(2); }),
       NoKeys, "ab|c def"},
      {"SelText replaces it", Both(Selected("abc def", 4, 3), [](auto& c) { Box(c).SetSelText("X Y"); }), NoKeys,
       "abc X Y|"},
      {"Text ends it", Both(Selected("abc def", 0, 3), [](auto& c) { Box(c).SetText("xy"); }), NoKeys, "xy|"},
  });
  // clang-format on
  // clang-format off
  expectKeys(kWideShort, MarkedText1, {
      {"MaxLength holds for typing over a selection", Selected("abcd", 1, 2), Typed("XYZ"), "aXY|d"},
      {"and for a paste over it", Selected("abcd", 1, 2), [](auto& s) { s.paste("123456"); }, "a12|d"},
  });
  // clang-format on
}

TEST_F(SoloTest, TextBoxSelectionProperties) {
  build(kWide);
  control().SetFocus();
  Box(control()).SetText("abc def");
  Box(control()).SetSelStart(7);
  // Selecting backwards from 7 leaves the insertion point at 5, so start and length must be worked
  // out from either direction.
  script().key(kKeyLeft, kShift).key(kKeyLeft, kShift);
  session.runScript();
  EXPECT_EQ(Box(control()).SelStart(), 5) << "the selection's left end, though the insertion point is there";
  EXPECT_EQ(Box(control()).SelLength(), 2);
  EXPECT_EQ(Box(control()).SelText(), "ef");
}

// Cut, copy and paste between two boxes (the second takes four characters),
// and the focus coming to a box by Tab or a label's hot key, which selects nothing.
TEST_F(SoloTest, TextBoxClipboardKeys) {
  // clang-format off
  const std::vector<LayoutRow> rows = {
      kWide,
      {Kind::Label, "Label1", -1, nullptr, 0, 2, 6, 1, "&Name", 0},
      {Kind::TextBox, "Text2", -1, nullptr, 0, 3, 30, 1, nullptr, 2, 15, 1, Align::Left, {.maxLength = 4}},
      {Kind::CommandButton, "Other", -1, nullptr, 30, 7, 8, 1, "Other", 9},
  };
  // clang-format on
  auto both = [](forms::Control& c, const TestForm& f) { return Marked(c) + " / " + Marked(*f.find("Text2")); };
  // The second box gets its text without a move of the insertion point, which stays at 0; a paste
  // there goes in front of "xy". Two of its four characters are used, so "def" is cut to "de".
  auto abc = Both(TextAtEnd("abc def"), On("Text2", -1, [](auto& c) { Box(c).SetText("xy"); }));
  // From the first box, Tab passes the label by and reaches Text2, the next tab index.
  const std::pair<int, int> kTab{term::kKeyTab, 0};
  // clang-format off
  expectKeys(rows, both, {
      {"Shift+Del cuts, Shift+Ins pastes in another box as far as its MaxLength goes", abc,
       Chords({kShiftLeft, kShiftLeft, kShiftLeft, kCut, kTab, kPaste}), "abc | / de|xy"},
      {"Ctrl+Ins copies and the selection stays", abc,
       Chords({kShiftLeft, kShiftLeft, kShiftLeft, kCopy, kTab, {kKeyEnd, 0}, kPaste}), "abc |[def] / xyde|"},
      {"the paste takes the selection's place", abc,
       Chords({kShiftLeft, kCopy, kTab, {kKeyEnd, kShift}, kPaste}), "abc de|[f] / f|"},
      {"cut and copy with nothing selected keep the clipboard", abc,
       Chords({kShiftLeft, kCopy, {kKeyRight, 0}, kCut, kCopy, kTab, kPaste}), "abc def| / f|xy"},
      {"Shift+Del with nothing selected deletes nothing", abc, Chords({{kKeyHome, 0}, kCut}), "|abc def / |xy"},
      {"Shift+Ins with the clipboard empty pastes nothing", abc, Chords({kShiftLeft, kPaste}), "abc de|[f] / |xy"},
      {"the clipboard's text is pasted again", abc, Chords({kShiftLeft, kCut, kPaste, kPaste}), "abc deff| / |xy"},
      {"Tab to a box selects nothing", abc, Chords({kTab}), "abc def| / |xy"},
      {"nor does a label's hot key", abc, [](auto& s) { s.alt('n'); }, "abc def| / |xy"},
  });
  // clang-format on
}

// The left button pressed at a column of the box's row, moved with it held,
// and let go.
std::function<void(forms::HeadlessConsole&)> Drag(int from, std::vector<int> over, int shift = 0) {
  // Columns are those of the screen, on row 0, so a box that does not start at column 0 needs its
  // offset added.
  return [=](forms::HeadlessConsole& s) {
    // Only the press carries the shift state, since it decides whether the old selection is
    // extended.
    s.event(MouseEvent{MouseEvent::kPress, 0, from, 0, shift, false});
    // Follows the latest column so that the button is let go where the last move ended, or at the
    // press itself when there were no moves.
    int at = from;
    for (int col : over) s.event(MouseEvent{MouseEvent::kMove, 0, at = col, 0, 0, false});
    s.event(MouseEvent{MouseEvent::kRelease, 0, at, 0, 0, false});
  };
}

// The press fixes one end and the moves carry the other: pressing at 4, going to 6 and back to 3
// selects only the character at 3. With Shift the fixed end is the old insertion point, here 11,
// so a press at 4 selects 4 to 11.
TEST_F(SoloTest, TextBoxMouseSelects) {
  auto abc = TextAtEnd("abc def ghi");
  // clang-format off
  expectKeys(kWide, MarkedText1, {
      {"a drag selects", abc, Drag(1, {2, 3, 4}), "a[bc ]|def ghi"},
      {"a drag to the left", abc, Drag(6, {4, 2}), "ab|[c de]f ghi"},
      {"a drag past the text stops at its end", abc, Drag(0, {20, 35}), "[abc def ghi]|"},
      {"a drag back over its start", abc, Drag(4, {6, 3}), "abc|[ ]def ghi"},
      {"a press without a drag selects nothing", Selected("abc def ghi", 0, 3), Drag(5, {}), "abc d|ef ghi"},
      {"Shift with a press selects up to it", abc, Drag(4, {}, kShift), "abc |[def ghi]"},
      {"a double click selects a word", abc, [](auto& s) { s.doubleClick(5, 0); }, "abc [def]| ghi"},
      {"on blanks, the blanks", TextAtEnd("abc  def"), [](auto& s) { s.doubleClick(4, 0); }, "abc[  ]|def"},
      {"past the text, nothing", abc, [](auto& s) { s.doubleClick(20, 0); }, "abc def ghi|"},
      {"then typing replaces the word", abc, [](auto& s) { s.doubleClick(9, 0).type("x"); }, "abc def x|"},
      {"a second press whose first was on another control is a click", abc,
       [](auto& s) {
         // This press is marked as the second of a double click, but the first landed on "Other",
         // so it must only place the insertion point and not select "def".
         s.click(30, 7).event(MouseEvent{MouseEvent::kPress, 0, 5, 0, 0, true});
       },
       "abc d|ef ghi"},
  });
  // clang-format on
}

TEST_F(SoloTest, TextBoxDragScrollsPastTheEdge) {
  // Starting at column 2 leaves cells to the left to drag onto; the box covers columns 2 to 9.
  build(LayoutRow{Kind::TextBox, "Text1", -1, nullptr, 2, 0, 8, 1, nullptr, 1, 15, 1});
  Box(control()).SetText("0123456789abc");
  // The press at column 4 fixes character 2. Column 9 is still in the box and gives position 7;
  // columns 11 and 12 are off it and add one each, so the insertion point ends at 9 however far
  // away the mouse is.
  Drag(4, {7, 9, 11, 12})(script());
  session.runScript();
  EXPECT_EQ(Box(control()).SelText(), "2345678") << "a character more for each step off the box";
  EXPECT_EQ(session.text(2, 0, 8), "23456789") << "scrolled on to show the insertion point";
  // The view now starts at character 2, so column 8 shows character 8, the last one selected; its
  // colours are 0x1F with the halves exchanged.
  EXPECT_EQ(session.cell(8, 0).attr, 0xF1);
  EXPECT_EQ(session.cell(9, 0).attr, 0x1F) << "the insertion point's cell is not selected";
  // In the scrolled view column 6 is character 2 + 4 = 6. The two steps off the left edge bring
  // the start of the view from 2 to 1 and then 0, selecting 0 to 6.
  Drag(6, {1, 0})(script());  // back off the box's left edge
  session.runScript();
  EXPECT_EQ(session.text(2, 0, 8), "01234567");
  EXPECT_EQ(Box(control()).SelText(), "012345");
}

// In the scrolled case the insertion point at 10 makes the view start at 3, so the selected
// characters 6 to 9 fall on columns 3 to 6, and column 7 is the insertion point's plain cell.
// Without the focus the same selection is set but not shown.
TEST_F(SoloTest, TextBoxDrawsItsSelection) {
  constexpr uint8_t kPlain = 0x1F, kInverse = 0xF1;
  // clang-format off
  expectDraws(kLine, {
      {"focused: inverted", Selected("abcdef", 1, 2), true, {"abcdef  "},
       {{0, 0, kPlain}, {1, 0, kInverse}, {2, 0, kInverse}, {3, 0, kPlain}}},
      {"without the focus it is hidden", Selected("abcdef", 1, 2), false, {"abcdef  "}, {{1, 0, kPlain}}},
      {"scrolled: the part in view", Selected("0123456789", 6, 4), true, {"3456789 "},
       {{2, 0, kPlain}, {3, 0, kInverse}, {6, 0, kInverse}, {7, 0, kPlain}}},
  });
  // clang-format on
  // clang-format off
  expectDraws(kBoxed, {
      {"boxed: the line inside the border", Selected("ab", 0, 2), true, {"\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF", "\xB3" "ab    \xB3"},
       {{0, 1, kPlain}, {1, 1, kInverse}, {2, 1, kInverse}, {3, 1, kPlain}}},
  });
  // clang-format on
}

}  // namespace
}  // namespace formtest
