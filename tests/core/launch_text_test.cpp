#include <gtest/gtest.h>

#include "core/launch_text.h"

namespace {

TEST(BatchFile, LinesForEachKindOfPath) {
  struct Case {
    const char* name;
    std::string p, a, c;
    std::vector<std::string> lines;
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(core::BatchFileLines(c.p, c.a, c.c), c.lines);
  }
}

TEST(SwapErrorReport, MajorCodeTexts) {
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
  for (const auto& [major, text] : cases) EXPECT_EQ(core::MajorErrorText(major), text) << major;
}

TEST(SwapErrorReport, NumbersPrintWithSignPositionAndTrailingBlank) {
  const std::pair<int, const char*> cases[] = {{0, " 0 "}, {5, " 5 "}, {-5, "-5 "}, {12345, " 12345 "}};
  for (const auto& [value, text] : cases) EXPECT_EQ(core::PrintedNumber(value), text);
}

TEST(DosPromptBanner, IsSixtyNineCharacters) {
  const std::string banner = core::DosPromptBanner();
  EXPECT_EQ(banner.size(), 69u);
  EXPECT_EQ(banner, std::string(20, '*') + " Type EXIT to return to QORM " + std::string(20, '*'));
}

}  // namespace
