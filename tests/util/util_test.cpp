/*
 * Checks the util string, file-system and keyboard helpers, mostly by running tables of inputs
 * against expected results. The file-system cases share a fixture that lays out host files and
 * directories, then reach them through DOS paths, so short names such as HIDDEN~1.MOD, hidden
 * entries and unusable drives are exercised too. Return conventions differ between helpers: the
 * existence checks give -1 for yes and 0 for no, ChangeDir gives 0 for success and -1 for failure,
 * and the counts go negative on an error.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../dos/drive_tree.h"
#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard_buffer.h"
#include "util/util.h"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST(Strings, StripCharsRemovesEverywhereAndCaps) {
  const std::string junk = util::MakeJunkChars();
  // The explicit length matters: the literal starts with a NUL, so without it the string would be
  // empty.
  EXPECT_EQ(junk, std::string("\0\b \xff", 4));
  struct Case {
    std::string text, set, out;
  };
  // clang-format off
  const Case cases[] = {
      {"C:\\MODS" + std::string(57, ' '), junk, "C:\\MODS"},
      {std::string(64, '\0'), junk, ""},
      {" -L -E", junk, "-L-E"},
      {std::string("C:\\A\0B\b C\xff", 10), junk, "C:\\ABC"},
      {"abcabc", "b", "acac"},
      {"abc", "", "abc"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(util::StripChars(c.text, c.set), c.out) << c.text;
  EXPECT_EQ(util::StripChars(std::string(2000, 'a'), junk), std::string(1025, 'a'));
  // The cap of 1025 applies to what is kept, not to what is read: the 1000 blanks go first, then
  // 1100 letters are cut to 1025. Capping the input would leave 25.
  EXPECT_EQ(util::StripChars(std::string(1000, ' ') + std::string(1100, 'a'), junk).size(), 1025u);
}

// NUL, space and tab go from both ends, while a backspace stays, unlike in StripChars with the
// junk set.
TEST(Strings, TrimBlanksKeepsInnerCharacters) {
  struct Case {
    std::string text, out;
  };
  // clang-format off
  const Case cases[] = {
      {"  My Player \t", "My Player"},
      {std::string("\0\0 x y\0", 7), "x y"},
      {std::string(64, ' '), ""},
      {"", ""},
      {"\bx\b", "\bx\b"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(util::TrimBlanks(c.text), c.out) << c.text;
}

// The count and list tests depend on this exact tree: two files and three directories in c/sub,
// one of each hidden, and one file and one directory in the root. Adding an entry changes their
// expected numbers.
class Utilities : public DriveTree {
 protected:
  void SetUp() override {
    DriveTree::SetUp();
    file("c/sub/song.mod");
    file("c/sub/.hidden.mod");
    dir("c/sub/inner");
    dir("c/sub/.git");
    dir("c/sub/Long Directory");
    file("c/top.exe");
  }
};

// A wildcard counts as existing when a file matches it; directories never do, even when named
// exactly.
TEST_F(Utilities, FileExists) {
  struct Case {
    const char* path;
    int result;
  };
  // clang-format off
  const Case cases[] = {
      {"C:\\SUB\\SONG.MOD", -1},   {"c:\\sub\\song.mod", -1}, {"C:\\SUB\\SONG.MOD\\", -1},
      {"C:\\SUB\\*.MOD", -1},      {"C:\\SUB\\HIDDEN~1.MOD", -1},  // a hidden file counts
      {"C:\\SUB\\H*.*", -1},       {"C:\\SUB", 0},            {"C:\\SUB\\INNER", 0},
      {"C:\\SUB\\*.XM", 0},        {"C:\\NOPE\\X.MOD", 0},    {"F:\\X.MOD", 0},
      {"Q:\\X.MOD", 0},            {"", 0},                   {"\\", 0},
      {"C:\\", 0},                 {"TOP.EXE", -1},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(util::FileExists(c.path), c.result) << c.path;
}

TEST_F(Utilities, DirExists) {
  struct Case {
    const char* path;
    int result;
  };
  // clang-format off
  const Case cases[] = {
      {"C:\\", -1},         {"\\", -1},          {"D:\\", -1},           {"C:\\SUB", -1},
      {"C:\\SUB\\", -1},    {"c:\\sub\\inner", -1}, {"C:\\SUB\\LONGDI~1", -1},
      {"C:\\SUB\\GIT~1", -1},  // hidden directories count
      {"C:\\SUB\\SONG.MOD", 0}, {"C:\\TOP.EXE\\", 0}, {"C:\\NOPE", 0},     {"F:\\", 0},
      {"Q:\\", 0},          {"F:\\SUB", 0},      {"", 0},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(util::DirExists(c.path), c.result) << c.path;
}

TEST_F(Utilities, DrivesAndCurrentDirectories) {
  EXPECT_EQ(util::DriveCount(), 6);
  util::SetDrive("C");
  EXPECT_EQ(util::ChangeDir("\\SUB\\INNER"), 0);
  EXPECT_EQ(util::CurDirOf(""), "\\SUB\\INNER");
  EXPECT_EQ(util::CurDirOf("c:"), "\\SUB\\INNER");
  EXPECT_EQ(util::CurDirOf("D"), "\\");
  // An unusable drive gives an empty string, which sets it apart from a root directory's
  // backslash.
  EXPECT_EQ(util::CurDirOf("Q"), "");
  EXPECT_EQ(util::CurDirOf("F"), "");
  EXPECT_EQ(util::ChangeDir("\\NOPE"), -1);
  EXPECT_EQ(util::ChangeDir(""), -1);
  EXPECT_EQ(util::ChangeDir("C:\\TOP.EXE"), -1);
  // The three failed changes above must leave the current directory as it was.
  EXPECT_EQ(util::CurDirOf(""), "\\SUB\\INNER");
  EXPECT_EQ(util::ChangeDir(".."), 0);
  EXPECT_EQ(util::CurDirOf(""), "\\SUB");
  // The host process's working directory follows the DOS one.
  EXPECT_EQ(fs::current_path(), top / "c/sub");

  util::SetDrive("Q:");  // ignored
  util::SetDrive("F");   // not ready: ignored
  util::SetDrive("");
  EXPECT_EQ(dos::currentDrive(), 'C');
  // Only the leading letter counts, in either case; the rest is ignored.
  util::SetDrive("d:\\whatever");
  EXPECT_EQ(dos::currentDrive(), 'D');
  EXPECT_EQ(fs::current_path(), top / "d");
}

TEST_F(Utilities, CountsAndLists) {
  // "*" matches only names without an extension, so in C:\SUB it finds the three directories but
  // neither .MOD file; "*.*" finds both kinds.
  struct Case {
    const char* pattern;
    int files;
    int subdirs;
  };
  // clang-format off
  const Case cases[] = {
      {"C:\\SUB\\*.*", 2, 3}, {"C:\\SUB\\*.MOD", 2, 0}, {"C:\\SUB\\*", 0, 3},
      {"C:\\SUB\\I*", 0, 1},  {"C:\\*.*", 1, 1},        {"C:\\SUB\\*.XM", 0, 0},
      {"", 0, -dos::kPathNotFound},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(util::FileCount(c.pattern), c.files) << c.pattern;
    EXPECT_EQ(util::SubdirCount(c.pattern), c.subdirs) << c.pattern;
  }
  // A missing path is negative, whereas an existing directory without a match gives 0.
  EXPECT_LT(util::FileCount("C:\\NOPE\\*.*"), 0);
  EXPECT_LT(util::FileCount("Q:\\*.*"), 0);
  EXPECT_LT(util::SubdirCount("C:\\NOPE\\*.*"), 0);

  Names names;
  EXPECT_EQ(util::SubdirList("C:\\SUB\\*.*", names), 3);  // "." and ".." left out, hidden .git kept
  // Directory names come padded with blanks to 12 characters; file names do not.
  EXPECT_EQ(names, (Names{"GIT~1       ", "INNER       ", "LONGDI~1    "}));
  EXPECT_EQ(util::FileList("C:\\SUB\\*.*", names), 2);
  EXPECT_EQ(names, (Names{"HIDDEN~1.MOD", "SONG.MOD"}));
  EXPECT_LT(util::FileList("C:\\NOPE\\*.*", names), 0);
}

TEST_F(Utilities, LinkedDirectoriesCanBeLeftOut) {
  // The link points back to its own grandparent, so a walk that followed it would never reach an
  // end.
  fs::create_directory_symlink(top / "c/sub", top / "c/sub/inner/loop");
  Names names;
  EXPECT_EQ(util::SubdirList("C:\\SUB\\INNER\\*.*", names), 1);
  EXPECT_EQ(names, (Names{"LOOP        "}));
  EXPECT_EQ(util::SubdirCount("C:\\SUB\\INNER\\*.*", true), 0);
  EXPECT_EQ(util::SubdirList("C:\\SUB\\INNER\\*.*", names, true), 0);
  // The vector still held LOOP from the first call, so an empty result must clear it.
  EXPECT_TRUE(names.empty());
}

TEST_F(Utilities, CountThenReadCostsOneDirectoryRead) {
  ASSERT_EQ(util::ChangeDir("C:\\SUB"), 0);
  // Taken after ChangeDir, so only reads made by the loop are counted: six counts and one list,
  // for *.MOD, must share one read.
  uint64_t before = dos::hostDirectoryReads();
  Names names;
  for (const char* p : {"*.MOD", "*.669", "*.MTM", "*.NST", "*.STM", "*.S3M"}) {
    int n = util::FileCount(p);
    if (n > 0) {
      EXPECT_EQ(util::FileList(p, names), n);
    }
  }
  EXPECT_EQ(dos::hostDirectoryReads() - before, 1u);
}

TEST(Keys, StuffKeysFillsTheBufferUpTo15) {
  keyboard::initSession();
  keyboard::clear();
  EXPECT_EQ(util::StuffKeys("Q$$.BAT\r"), 8);
  std::string got;
  while (auto k = keyboard::pop()) got += static_cast<char>(*k);
  EXPECT_EQ(got, "Q$$.BAT\r");
  // Twenty letters are offered, and the result is the number that fitted.
  EXPECT_EQ(util::StuffKeys("ABCDEFGHIJKLMNOPQRST"), keyboard::kCapacity);
  keyboard::clear();
}
