/*
 * Exercises an 80 by 25 grid of character and colour cells through raw image copies, cursor-driven
 * printing, zone stops, scrolling and direct cell writes, then checks a separate function that
 * breaks text into lines. Each test, and each case in a looped test, builds its own screen, so no
 * cursor position or colour carries over. Printing tests set colours and clear first, then move or
 * print, and read the result back cell by cell or as row text.
 */
#include "platform/screen/text_lines.h"
#include "platform/screen/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using screen::Cell;
using screen::TextScreen;

namespace {

// Even offsets hold a letter that cycles through A to Z and odd offsets the colour 0x4E, so cell i
// carries 'A' + i % 26. An odd n ends on a letter with no colour byte after it.
std::vector<uint8_t> imageBytes(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i % 2 == 0 ? 'A' + (i / 2) % 26 : 0x4E);
  return bytes;
}

// Strips only trailing blanks, so a row compares equal whatever its padding, while leading blanks
// still count. A row of blanks becomes the empty string.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

TEST(TextScreenCopy, FullImageReplacesEveryCell) {
  TextScreen s;
  s.locate(5, 7);
  auto bytes = imageBytes(4000);
  s.copyBytes(bytes.data(), bytes.size());
  EXPECT_EQ(s.at(0, 0), (Cell{'A', 0x4E}));
  // The last cell is number 24 * 80 + 79 = 1999, and 1999 % 26 is 23, so it holds 'X'.
  EXPECT_EQ(s.at(79, 24), (Cell{static_cast<uint8_t>('A' + 1999 % 26), 0x4E}));
  EXPECT_EQ(s.cursorCol(), 5);
  EXPECT_EQ(s.cursorRow(), 7);
}

TEST(TextScreenCopy, PartialImagesLeaveTheRestAlone) {
  struct Case {
    size_t n;
    int lastCol, lastRow;
    bool oddTail;
  };
  for (Case c : {Case{160, 79, 0, false}, Case{161, 79, 0, true}, Case{2, 0, 0, false}}) {
    TextScreen s;
    // The colours are set before clear so that the blanks carry them; a cell the image missed can
    // then be told from one coloured 0x4E.
    s.setColor(7, 1);
    s.clear();
    auto bytes = imageBytes(c.n);
    s.copyBytes(bytes.data(), bytes.size());
    EXPECT_EQ(s.at(c.lastCol, c.lastRow).attr, 0x4E) << c.n;
    // Steps to the following cell in reading order: after column 79 of row 0 comes column 0 of row
    // 1.
    int nextCol = (c.lastCol + 1) % 80, nextRow = c.lastRow + (c.lastCol == 79);
    Cell next = s.at(nextCol, nextRow);
    EXPECT_EQ(next.attr, screen::makeAttr(7, 1)) << "cell after the image keeps its colour, n=" << c.n;
    // With 161 bytes, the last one is the letter for cell 80 ('A' + 80 % 26, a 'C'): it replaces
    // the character there while the old colour stays.
    EXPECT_EQ(next.ch, c.oddTail ? bytes.back() : ' ') << c.n;
    EXPECT_EQ(s.at(79, 24), (Cell{' ', screen::makeAttr(7, 1)})) << c.n;
  }
}

TEST(TextScreenCopy, OversizedImageIsCutToTheScreen) {
  TextScreen s;
  auto bytes = imageBytes(5000);
  s.copyBytes(bytes.data(), bytes.size());  // must not write past the cells
  EXPECT_EQ(s.at(79, 24).ch, static_cast<uint8_t>('A' + 1999 % 26));
}

TEST(TextScreenPrint, PrintStaysOnTheLineAndPrintLineEndsIt) {
  TextScreen s;
  s.clear();
  s.print("AB");
  s.print("CD");
  EXPECT_EQ(s.cursorCol(), 4);
  s.printLine("E");
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorCol(), 0);
  s.printLine("next");
  EXPECT_EQ(trimmed(s.rowText(0)), "ABCDE");
  EXPECT_EQ(trimmed(s.rowText(1)), "next");
}

TEST(TextScreenPrint, UsesTheCurrentColours) {
  TextScreen s;
  s.setColor(14, 4);
  s.clear();
  EXPECT_EQ(s.at(40, 12).attr, screen::makeAttr(14, 4));
  s.setColor(15, 1);
  s.print("x");
  EXPECT_EQ(s.at(0, 0), (Cell{'x', screen::makeAttr(15, 1)}));
}

TEST(TextScreenPrint, WrapsPastTheLastColumn) {
  TextScreen s;
  s.clear();
  s.locate(78, 3);
  s.print("abc");
  EXPECT_EQ(s.at(78, 3).ch, 'a');
  EXPECT_EQ(s.at(79, 3).ch, 'b');
  EXPECT_EQ(s.at(0, 4).ch, 'c');
}

// Filling column 79 must not cost a line by itself: if the wrap and the line end both counted, the
// x would land on row 2.
TEST(TextScreenPrint, ExactlyFullLineThenLineEndMakesOneLine) {
  TextScreen s;
  s.clear();
  s.printLine(std::string(80, '='));
  s.print("x");
  EXPECT_EQ(s.at(0, 1).ch, 'x');
}

TEST(TextScreenZones, LabelThenNumberInTheNextZone) {
  TextScreen s;
  s.clear();
  std::string label(34, 'L');
  s.print(label);
  s.nextZone();
  // Zones are 14 columns wide, so from column 34 the next stop is 3 * 14 = 42.
  EXPECT_EQ(s.cursorCol(), 42);
  s.print(" 7");  // BASIC prints a positive number with a leading sign blank
  EXPECT_EQ(s.at(42, 0).ch, ' ');
  EXPECT_EQ(s.at(43, 0).ch, '7');
}

TEST(TextScreenZones, ZoneStops) {
  struct Case {
    int from, to, row;
  };
  // Starting on a stop still moves a whole zone on, as 14 to 28 shows. From 70 the next stop would
  // be 84, beyond the row, so the cursor goes to the start of the next row.
  for (Case c : {Case{0, 14, 0}, Case{13, 14, 0}, Case{14, 28, 0}, Case{69, 70, 0}, Case{70, 0, 1}}) {
    TextScreen s;
    s.clear();
    s.locate(c.from, 0);
    s.nextZone();
    EXPECT_EQ(s.cursorCol(), c.to) << "from " << c.from;
    EXPECT_EQ(s.cursorRow(), c.row) << "from " << c.from;
  }
}

TEST(TextScreenScroll, PrintLineOnTheBottomRowScrollsUp) {
  TextScreen s;
  s.setColor(7, 0);
  s.clear();
  for (int i = 0; i < 25; ++i) s.printLine("line" + std::to_string(i));
  // 25 line ends from the top: the first line has scrolled off.
  EXPECT_EQ(trimmed(s.rowText(0)), "line1");
  EXPECT_EQ(trimmed(s.rowText(23)), "line24");
  EXPECT_EQ(trimmed(s.rowText(24)), "");
  EXPECT_EQ(s.cursorRow(), 24);
  s.locate(79, 24);
  s.print("ab");  // wrapping off the bottom row scrolls too
  // The a was written at row 24 and moved up to row 23 when the b needed a new row.
  EXPECT_EQ(s.at(79, 23).ch, 'a');
  EXPECT_EQ(s.at(0, 24).ch, 'b');
}

TEST(TextScreenCells, OutOfRangeIsIgnoredAndReadsBlank) {
  TextScreen s;
  s.set(-1, 0, Cell{'x', 1});
  s.set(80, 0, Cell{'x', 1});
  s.set(0, 25, Cell{'x', 1});
  EXPECT_EQ(s.at(-1, 0), Cell{});
  EXPECT_EQ(s.at(80, 24), Cell{});
  // Of the 10 by 10 block only columns 78 and 79 of rows 23 and 24 are on the screen.
  s.fill(78, 23, 10, 10, '#', 0x1F);  // clipped, not overflowing
  EXPECT_EQ(s.at(79, 24).ch, '#');
  EXPECT_EQ(s.at(77, 24).ch, ' ');
}

TEST(TextScreenCells, VersionChangesOnWrites) {
  TextScreen s;
  auto v = s.version();
  s.putText(0, 0, "hi", 0x07);
  EXPECT_GT(s.version(), v);
}

namespace {

// Each span is a start and length within text; the pieces are copied out as strings to compare
// with the expected lines.
std::vector<std::string> Broken(std::string_view text, size_t width) {
  std::vector<std::string> out;
  for (const screen::LineSpan& l : screen::breakLines(text, width)) out.emplace_back(text.substr(l.start, l.length));
  return out;
}

// Empty text still gives one empty line, and width 0 means no breaking. At width 4, "ab abcdefgh"
// first breaks at its blank, then the long word is cut into "abcd" and "efgh".
TEST(BreakLinesTest, BreaksAtTheLastBlankThatFitsAndCutsLongWords) {
  struct Case {
    const char* text;
    size_t width;
    std::vector<std::string> lines;
    // clang-format off
  } cases[] = {
      {"", 10, {""}},
      {"fits", 10, {"fits"}},
      {"exactly ten", 11, {"exactly ten"}},
      {"two words", 5, {"two", "words"}},
      {"a  b", 2, {"a", "b"}},                        // every blank at a break goes
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},      // no blank: cut at the width
      {"ab abcdefgh", 4, {"ab", "abcd", "efgh"}},
      {"no width here", 0, {"no width here"}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(Broken(c.text, c.width), c.lines) << '"' << c.text << "\" at " << c.width;
}

}  // namespace
