/*
 * Checks that a text drawing and a colour layout become a screen image and come back unchanged,
 * and that bad input is refused with a position. The maker tests parse strings into two grids,
 * encode them and compare bytes, while the fault tests run tables of broken input and look at the
 * first problem or the fault text. The shipped-image tests start from the other end: they read
 * files from QORM_BUILD_DIR, so the build must have made these first, then decode them and search
 * their text and colours. The character and colour grids share one cell index.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mkscreen/image_maker.h"

namespace {

using mkscreen::AttrGrid;
using mkscreen::CharGrid;
using mkscreen::Problem;

// A file that cannot be opened gives an empty string and no error, so it shows up only in the
// caller's check of the size or of the decoding.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Cells run row by row: column 3 of row 2 is 2 * 80 + 3 = 163.
int cell(int col, int row) { return row * mkscreen::kCols + col; }

// A small drawing and layout in, the exact image bytes out.
TEST(MakeImage, RoundTripGivesExactBytes) {
  // The CR before the first line feed must not become a cell: in the bytes expected for row 0 a
  // blank follows the 'i'.
  const std::string drawing = "╔═╗ Hi\r\n║♪║\n";
  const std::string layout =
      "# test legend\n"
      ". 7 1   grey on blue\n"
      "\n"
      "T 15 4\n"
      "y 14 9  yellow on bright blue\n"
      "---\n"
      "TTT.yy\n"
      "\n";
  CharGrid chars;
  AttrGrid attrs;
  std::vector<Problem> problems;
  ASSERT_TRUE(mkscreen::parseDrawing(drawing, chars, problems));
  ASSERT_TRUE(mkscreen::parseLayout(layout, attrs, problems));
  ASSERT_TRUE(problems.empty());
  const auto image = mkscreen::encodeImage(chars, attrs);

  ASSERT_EQ(image.size(), 4007u);
  // The last two header bytes are the data length, low byte first: 0x0FA0 is 4000, the whole image
  // less these 7 bytes.
  const std::vector<uint8_t> header = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F};
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 7), header);
  // Each cell is a CP437 code, then background * 16 + foreground: T is 15 on 4, so 0x4F, and y is
  // 14 on 9, so 0x9E. The seventh cell lies past the end of both lines and gets a blank in 0x17,
  // the colour of the first legend entry.
  const std::vector<uint8_t> row0 = {0xC9, 0x4F, 0xCD, 0x4F, 0xBB, 0x4F, 0x20, 0x17,
                                     'H', 0x9E, 'i', 0x9E, 0x20, 0x17};
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 7, image.begin() + 7 + 14), row0);
  // A row is 80 cells of two bytes. The layout's second grid line is empty, so this row falls back
  // to 0x17 throughout. The note is stored as 0x0D, which is a picture here and does not end the
  // line.
  const size_t row1 = 7 + 160;
  const std::vector<uint8_t> row1Start = {0xBA, 0x17, 0x0D, 0x17, 0xBA, 0x17, 0x20, 0x17};
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + row1, image.begin() + row1 + 8), row1Start);
  EXPECT_EQ(image[4005], 0x20);  // last cell: blank in the first legend entry's colour
  EXPECT_EQ(image[4006], 0x17);

  CharGrid chars2;
  AttrGrid attrs2;
  std::string fault;
  ASSERT_TRUE(mkscreen::decodeImage(std::string(image.begin(), image.end()), chars2, attrs2, fault));
  EXPECT_EQ(chars2, chars);
  EXPECT_EQ(attrs2, attrs);
  // substr counts UTF-8 bytes: three box characters of 3 bytes and " Hi" make 12, and 8 blanks
  // fill up the 20.
  EXPECT_EQ(mkscreen::renderText(chars2).substr(0, 20), "╔═╗ Hi" + std::string(74, ' ').substr(0, 8));
}

struct FaultCase {
  const char* name;
  std::string text;
  int line, column;
  const char* messagePart;
};

// Only the first problem is compared, so a case may cause more of them. On an empty list the
// ASSERT returns from this function, before problems[0] is touched.
void expectFirstProblem(const std::vector<Problem>& problems, const FaultCase& c) {
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0].line, c.line);
  EXPECT_EQ(problems[0].column, c.column);
  EXPECT_NE(problems[0].message.find(c.messagePart), std::string::npos) << problems[0].message;
}

TEST(MakeImage, DrawingFaultsNameLineAndColumn) {
  // clang-format off
  const FaultCase cases[] = {
      {"unknown character", "ok\nab€c\n", 2, 3, "U+20AC has no CP437 code"},
      {"column counts characters, not bytes", "═══☃\n", 1, 4, "U+2603"},
      {"tab", "a\tb", 1, 2, "U+0009"},
      {"bad UTF-8", "a\xC3(", 1, 2, "invalid UTF-8"},
      {"overlong UTF-8", "\xC0\xA0", 1, 1, "invalid UTF-8"},
      {"line too long", std::string(81, 'x'), 1, 81, "longer than 80"},
      {"too many lines", std::string(26, '\n') + "x", 26, 1, "more than 25 lines"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CharGrid chars;
    std::vector<Problem> problems;
    EXPECT_FALSE(mkscreen::parseDrawing(c.text, chars, problems));
    expectFirstProblem(problems, c);
  }
}

TEST(MakeImage, EveryUnknownCharacterIsReported) {
  CharGrid chars;
  std::vector<Problem> problems;
  EXPECT_FALSE(mkscreen::parseDrawing("€a€\n\n  ☃", chars, problems));
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ((std::pair{problems[1].line, problems[1].column}), (std::pair{1, 3}));
  EXPECT_EQ((std::pair{problems[2].line, problems[2].column}), (std::pair{3, 3}));
}

TEST(MakeImage, LayoutFaultsNameLineAndColumn) {
  // clang-format off
  const FaultCase cases[] = {
      {"letter not in legend", ". 7 1\n---\n...\n..x.\n", 4, 3, "'x' is not in the legend"},
      {"colour out of range", ". 7 16\n---\n", 1, 2, "expected"},
      {"missing background", ". 7\n---\n", 1, 2, "expected"},
      {"letter twice", ". 7 1\n. 1 7\n---\n", 2, 1, "twice"},
      {"no separator", ". 7 1\nT 15 4\n", 2, 1, "no \"---\""},
      {"empty legend", "# nothing\n---\n", 2, 1, "empty"},
      {"grid line too long", ". 7 1\n---\n" + std::string(81, '.'), 3, 81, "longer than 80"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AttrGrid attrs;
    std::vector<Problem> problems;
    EXPECT_FALSE(mkscreen::parseLayout(c.text, attrs, problems));
    expectFirstProblem(problems, c);
  }
}

// The last case has a header that agrees with its data, 160 bytes after the first 7, and must
// still be refused because a screen needs 4000.
TEST(MakeImage, DecodeRefusesWhatIsNotAFullScreenImage) {
  CharGrid chars;
  CharGrid attrs;
  const auto good = mkscreen::encodeImage(CharGrid{}, AttrGrid{});
  std::string bytes(good.begin(), good.end());
  std::string noSignature = bytes;
  noSignature[0] = '\xFE';
  // clang-format off
  struct Case { const char* name; std::string bytes; const char* fault; } cases[] = {
      {"empty", "", "header"},
      {"no signature", noSignature, "signature"},
      {"short", bytes.substr(0, 4006), "shorter than its header"},
      {"not 4000", bytes.substr(0, 167).replace(5, 2, std::string("\xA0\x00", 2)), "160"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string fault;
    EXPECT_FALSE(mkscreen::decodeImage(c.bytes, chars, attrs, fault));
    EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
  }
}

// The shipped images: made by the build, full size, and showing what they must.
TEST(ShippedImages, SplashAndAboutHoldTheirTexts) {
  // clang-format off
  struct Case { const char* file; std::vector<std::string> texts; } cases[] = {
      {"QORM1.DAT", {"QORM v1.00 - Wavernook"}},
      {"QORM4.DAT",
       {"QORM v1.00 - Wavernook", "Press any key", "Ctrl+I", "Esc",
        "Runs DMP, P669, Metal, PlayMIDI, FarPlay, GusMOD and 3 of your own."}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = readFile(std::string(QORM_BUILD_DIR) + "/" + c.file);
    ASSERT_EQ(bytes.size(), 4007u);
    CharGrid chars;
    AttrGrid attrs;
    std::string fault;
    ASSERT_TRUE(mkscreen::decodeImage(bytes, chars, attrs, fault)) << fault;
    const std::string text = mkscreen::renderText(chars);
    for (const auto& t : c.texts) EXPECT_NE(text.find(t), std::string::npos) << t;
    // No cell may be invisible text: where a cell holds a letter, its colours differ.
    for (int i = 0; i < mkscreen::kCells; ++i) {
      const uint8_t ch = chars[i];
      if (ch > ' ' && ch < 0x7F) {
        // The low four bits are the foreground and the high four the background: 0x4F gives 15 on
        // 4 and passes, 0x44 would hide the letter.
        EXPECT_NE(attrs[i] & 0x0F, (attrs[i] >> 4) & 0x0F) << "cell " << i % 80 << "," << i / 80;
      }
    }
  }
}

TEST(ShippedImages, SplashTitleSitsOnTheTitleBar) {
  const std::string bytes = readFile(std::string(QORM_BUILD_DIR) + "/QORM1.DAT");
  CharGrid chars;
  AttrGrid attrs;
  std::string fault;
  ASSERT_TRUE(mkscreen::decodeImage(bytes, chars, attrs, fault)) << fault;
  const std::string title = "QORM v1.00 - Wavernook";
  int found = 0;
  for (int row = 0; row < mkscreen::kRows; ++row) {
    // The title is 22 characters long, so column 58 is the last start; beyond it a match could run
    // on into the next row.
    for (int col = 0; col + 22 <= mkscreen::kCols; ++col) {
      if (std::string(reinterpret_cast<const char*>(&chars[cell(col, row)]), 22) != title) continue;
      ++found;
      for (int i = 0; i < 22; ++i) EXPECT_EQ(attrs[cell(col + i, row)], 0x4F) << "bright white on red";
    }
  }
  // Without this count a missing title would pass, since the colour check above runs only on a
  // match.
  EXPECT_EQ(found, 1);
}

}  // namespace
