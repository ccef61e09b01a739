// The SVG picture of a text screen: colours from the PC palette, characters
// through code page 437, XML's special characters escaped, blanks left out.
#include "screenshot/svg_screen.h"

#include <gtest/gtest.h>

namespace {

using screen::Cell;
using screen::makeAttr;

TEST(SvgScreen, CellsBecomeRectanglesAndTextInThePalette) {
  struct Case {
    const char* what;
    Cell cell;
    // A substring of the whole picture. Where it runs from the end of the opening tag to the
    // closing tag, the character must be the element's entire content, so an ampersand escaped
    // twice would not match.
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {"background run in blue", {'A', makeAttr(15, 1)}, "fill=\"#0000aa\""},
      {"foreground in bright white", {'A', makeAttr(15, 1)}, "fill=\"#ffffff\">A</text>"},
      {"ampersand escaped", {'&', makeAttr(0, 3)}, ">&amp;</text>"},
      {"less-than escaped", {'<', makeAttr(0, 3)}, ">&lt;</text>"},
      {"box corner through CP437", {0xC9, makeAttr(0, 3)}, ">\u2554</text>"},
      {"shade through CP437", {0xB0, makeAttr(7, 1)}, ">\u2591</text>"},
      {"brown is the PC's, not dark yellow", {'x', makeAttr(6, 0)}, "fill=\"#aa5500\""},
  };
  // clang-format on
  for (const Case& c : cases) {
    screen::TextScreen s;
    // Column and row differ, so a picture that swapped them would fail the position check below:
    // column 10 gives x 90, row 3 gives y 68.
    s.set(10, 3, c.cell);
    const std::string svg = screenshot::ToSvg(s, "t");
    EXPECT_NE(svg.find(c.expected), std::string::npos) << c.what << "\n"
                                                       << svg.substr(0, 400);
    EXPECT_NE(svg.find("<text x=\"90\" y=\"68\""), std::string::npos) << c.what << ": placed at column 10, row 3";
  }
}

TEST(SvgScreen, ABlankScreenHasNoTextAndOneRectanglePerRow) {
  screen::TextScreen s;
  const std::string svg = screenshot::ToSvg(s, "blank & empty");
  EXPECT_EQ(svg.find("<text"), std::string::npos);
  size_t rects = 0;
  // Each search starts one past the last hit, so no rectangle is counted twice and the loop ends
  // at npos.
  for (size_t at = svg.find("<rect"); at != std::string::npos; at = svg.find("<rect", at + 1)) ++rects;
  // Neighbouring cells of one background share a rectangle, but rows are not joined even when the
  // whole screen has one colour.
  EXPECT_EQ(rects, static_cast<size_t>(screen::kRows));
  EXPECT_NE(svg.find("<title>blank &amp; empty</title>"), std::string::npos);
}

TEST(SvgScreen, OneBlankInsideAWordStaysInItsRun) {
  screen::TextScreen s;
  s.putText(0, 0, "Go  to", makeAttr(0, 3));
  const std::string svg = screenshot::ToSvg(s, "t");
  // "Go" and "to" are two runs (two blanks between); "a b" below is one.
  EXPECT_NE(svg.find(">Go</text>"), std::string::npos);
  EXPECT_NE(svg.find(">to</text>"), std::string::npos);
  s.putText(0, 1, "a b", makeAttr(0, 3));
  // The single blank comes out as a no-break space, U+00A0, which is not collapsed or trimmed as a
  // plain one may be.
  EXPECT_NE(screenshot::ToSvg(s, "t").find(">a\u00a0b</text>"), std::string::npos);
}

}  // namespace
