/*
 * Checks the text that goes into a launch, on plain strings and numbers with no console, drives or
 * swap kernel behind it. The restart batch is tested in two steps: BatchFileLines builds its eight
 * lines, and PaddedToRestartLength is tried on two made-up lines so that each length can be hit
 * exactly. The rest pins the wording of the error report and the DOS prompt banner.
 */
#include <gtest/gtest.h>

#include "core/launch_text.h"

namespace {

TEST(BatchFile, LinesForEachKindOfPath) {
  struct Case {
    const char* name;
    std::string p, a, c;
    std::vector<std::string> lines;
    // clang-format off
  } cases[] = {
      {"program in a directory", "C:\\ULTRASND\\ULTRAMID.EXE", "-F", "D:\\QORM",
       {"@echo off", "cls", "C:", "CD\\ULTRASND", "C:\\ULTRASND\\ULTRAMID.EXE -F", "D:", "CD\\QORM",
        "QORM.EXE /NOSCREEN"}},
      {"batch program in a root is CALLed", "C:\\SBOS.BAT", "", "C:\\QORM",
       {"@echo off", "cls", "C:", "CD\\", "CALL C:\\SBOS.BAT ", "C:", "CD\\QORM", "QORM.EXE /NOSCREEN"}},
      {"current directory is a root", "C:\\ULTRASND\\ULTRAMID.EXE", "-F", "D:\\",
       {"@echo off", "cls", "C:", "CD\\ULTRASND", "C:\\ULTRASND\\ULTRAMID.EXE -F", "D:", "CD\\",
        "QORM.EXE /NOSCREEN"}},
      {"deep directories, lower-case .bat", "E:\\GUS\\EMU\\SBOS\\go.bat", "/x", "C:\\A\\B",
       {"@echo off", "cls", "E:", "CD\\GUS\\EMU\\SBOS", "CALL E:\\GUS\\EMU\\SBOS\\go.bat /x", "C:", "CD\\A\\B",
        "QORM.EXE /NOSCREEN"}},
      {"a name ending in BAT without the dot is no batch", "C:\\X\\COMBAT", "", "C:\\",
       {"@echo off", "cls", "C:", "CD\\X", "C:\\X\\COMBAT ", "C:", "CD\\", "QORM.EXE /NOSCREEN"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(core::BatchFileLines(c.p, c.a, c.c), c.lines);
  }
}

// Whatever the user typed into the volume, and whatever a path holds, reaches
// the program as it was and runs nothing else from the batch file.
TEST(BatchFile, VariablePartsAreLiteral) {
  struct Case {
    const char* name;
    std::string p, a;
    // Counted from one, so these are lines[3] and lines[4]. Percent signs are doubled in both
    // because the batch interpreter reads %% as one %; a single-signed %PATH% would be replaced by
    // the variable's value.
    std::string line4, line5;
    // clang-format off
  } cases[] = {
      {"percent signs are doubled", "C:\\100%\\U.EXE", "-m%PATH%", "CD\\100%%", "C:\\100%%\\U.EXE -m%%PATH%%"},
      {"line breaks and Ctrl+Z are left out", "C:\\U.EXE", std::string("-m9\r\nDEL *.*\x1a\t0"), "CD\\",
       "C:\\U.EXE -m9DEL *.*0"},
      {"redirection and pipes are left out", "C:\\U.EXE", "-m9>C:\\X|FORMAT<Y", "CD\\", "C:\\U.EXE -m9C:\\XFORMATY"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = core::BatchFileLines(c.p, c.a, "C:\\QORM");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3], c.line4);
    EXPECT_EQ(lines[4], c.line5);
  }
}

// Every restart batch has the one length, its eight lines in order with lines
// of blanks before the last, none longer than the 127 bytes DOS reads of a
// batch line; lines that cannot fit give nothing.
TEST(BatchFile, PaddedToTheRestartLength) {
  const size_t full = core::kRestartBatchLength;
  const std::string last = "QORM.EXE /NOSCREEN";
  // A line costs its length plus 2 for CR LF, so the last line takes 20 bytes and a first line of
  // full - 22 needs no padding. At full - 23 one byte is left, which no line can fill; at full -
  // 24 an empty line fills the gap. A gap of 128 is over the limit for one line and cannot be
  // split as 127 + 1.
  struct Case {
    const char* name;
    size_t firstLineLength;  // the first line's length; the second is the last line
    bool fits;
    // clang-format off
  } cases[] = {
      {"short lines", 9, true},
      {"padding needs one odd line", 10, true},
      {"exactly the length", full - 2 - last.size() - 2, true},
      {"one byte short: no line is that short", full - 2 - last.size() - 3, false},
      {"two bytes short: one empty line", full - 2 - last.size() - 4, true},
      {"padding of 128 bytes", full - 2 - last.size() - 2 - 128, true},
      {"one byte too long", full - 2 - last.size() - 1, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string first(c.firstLineLength, 'x');
    const auto padded = core::PaddedToRestartLength({first, last});
    ASSERT_EQ(padded.has_value(), c.fits);
    if (!padded) continue;
    ASSERT_GE(padded->size(), 2u);
    EXPECT_EQ(padded->front(), first);
    EXPECT_EQ(padded->back(), last);
    size_t bytes = 0;
    for (size_t i = 0; i < padded->size(); ++i) {
      const std::string& line = (*padded)[i];
      bytes += line.size() + 2;
      // The first line is exempt from the limit, as the cases stretch it to set the gap.
      if (i == 0 || i + 1 == padded->size()) continue;
      EXPECT_EQ(line, std::string(line.size(), ' ')) << "line " << i;
      EXPECT_LE(line.size() + 2, 127u) << "line " << i;
    }
    EXPECT_EQ(bytes, full);
  }
  EXPECT_FALSE(core::PaddedToRestartLength({}).has_value());
}

TEST(SwapErrorReport, MajorCodeTexts) {
  // clang-format off
  const std::pair<int, const char*> cases[] = {
      {1, "(disk full error)"},        {2, "(unknown error)"},
      {3, "(disk error)"},             {4, "(change directory error)"},
      {5, "(create file error)"},      {6, "(change drive error)"},
      {7, "(EMS error)"},              {8, "(XMS error)"},
      {9, "(SHELL error)"},            {10, "(handle table too large error)"},
      {11, "(top of memory address changed)"}, {12, "(corrupt memory chain error)"},
      {13, "(unknown error)"},         {254, "(unknown error)"},
      {-1, "(unknown error)"},
  };
  // clang-format on
  for (const auto& [major, text] : cases) EXPECT_EQ(core::MajorErrorText(major), text) << major;
}

// The blank before 5 holds the place of a minus, so 5 and -5 take equal width.
TEST(SwapErrorReport, NumbersPrintWithSignPositionAndTrailingBlank) {
  const std::pair<int, const char*> cases[] = {{0, " 0 "}, {5, " 5 "}, {-5, "-5 "}, {12345, " 12345 "}};
  for (const auto& [value, text] : cases) EXPECT_EQ(core::PrintedNumber(value), text);
}

// 20 stars, 29 characters with the outer blanks, and 20 stars.
TEST(DosPromptBanner, IsSixtyNineCharacters) {
  const std::string banner = core::DosPromptBanner();
  EXPECT_EQ(banner.size(), 69u);
  EXPECT_EQ(banner, std::string(20, '*') + " Type EXIT to return to QORM " + std::string(20, '*'));
}

}  // namespace
