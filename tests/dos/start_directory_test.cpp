// The start directory: which directory QORM keeps its files in, that the
// per-user one is made on first use and entered, and that one no drive
// reaches is refused with a line that says what to do.
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "drive_tree.h"

namespace {

TEST(StartDirectoryChoice, TheCurrentDirectoryOnlyWithItsOwnQormDatOrWhenAskedForElseThePerUserOne) {
  struct Case {
    const char* what;
    // In the order the rows fill it: the current directory, whether it holds QORM.DAT, whether
    // --here was given, then the values of QORM_HOME, XDG_DATA_HOME and HOME, with "" for one that
    // is not set.
    dos::StartInputs in;
    const char* dir;
    // The variable that decided the directory, or "" when the current one is kept; the refusal
    // message further down quotes it.
    const char* from;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"QORM.DAT here", {"/w", true, false, "/q", "/x", "/h"}, "/w", ""},
      {"--here", {"/w", false, true, "/q", "/x", "/h"}, "/w", ""},
      {"QORM_HOME first", {"/w", false, false, "/q", "/x", "/h"}, "/q", "QORM_HOME"},
      {"then XDG_DATA_HOME", {"/w", false, false, "", "/x", "/h"}, "/x/qorm", "XDG_DATA_HOME"},
      {"a relative XDG_DATA_HOME is ignored", {"/w", false, false, "", "x", "/h"}, "/h/.local/share/qorm", "HOME"},
      {"then HOME", {"/w", false, false, "", "", "/h"}, "/h/.local/share/qorm", "HOME"},
      {"no home at all", {"/w", false, false, "", "", ""}, "/w", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    const dos::StartChoice choice = dos::chooseStartDirectory(c.in);
    EXPECT_EQ(choice.hostDir, c.dir) << c.what;
    EXPECT_EQ(choice.from, c.from) << c.what;
  }
}

class StartDirectory : public DriveTree {
 protected:
  void SetUp() override {
    DriveTree::SetUp();
    for (const char* v : {"QORM_HOME", "XDG_DATA_HOME", "HOME", "QORM_DRIVES"}) {
      const char* value = std::getenv(v);
      // The value is copied before unsetenv, which may invalidate getenv's pointer. An unset
      // variable is kept as nullopt, so that TearDown can tell it from one set to "".
      saved_.push_back({v, value ? std::optional<std::string>(value) : std::nullopt});
      unsetenv(v);
    }
    // C: is the only drive mapped, so a directory beside c under top is out of reach, which the
    // refusal test relies on.
    setenv("QORM_DRIVES", ("C=" + c()).c_str(), 1);
    std::filesystem::current_path(dir("c/MUSIC"));
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    // Not among the saved variables, so it is dropped rather than restored; a value left behind
    // would carry over into the next test.
    unsetenv("QORM_LAUNCH_DIR");
    DriveTree::TearDown();
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(StartDirectory, ThePerUserDirectoryIsMadeAndEnteredAndTheBrowserKnowsWhereQormWasStarted) {
  // SetUp has cleared QORM_HOME and XDG_DATA_HOME, so the choice falls through to HOME with
  // .local/share/qorm appended.
  setenv("HOME", (top / "c/ANN").c_str(), 1);
  ASSERT_EQ(dos::enterStartDirectory(false), std::nullopt);
  EXPECT_EQ(std::filesystem::current_path(), top / "c/ANN/.local/share/qorm");
  ASSERT_TRUE(dos::startFromEnvironment() == std::nullopt);
  // The leading dot keeps .local from being a plain DOS name, hence the alias LOCAL~1; share and
  // qorm are only upper-cased.
  EXPECT_EQ(dos::currentPath(), "C:\\ANN\\LOCAL~1\\SHARE\\QORM");
  EXPECT_EQ(dos::launchDirectory(), "C:\\MUSIC");
}

TEST_F(StartDirectory, ADirectoryWithItsOwnQormDatIsKept) {
  // Set so that there is a per-user directory to pass over: the qorm.dat in the current directory,
  // here in lower case, must win against it.
  setenv("QORM_HOME", (top / "c/HOME").c_str(), 1);
  file("c/MUSIC/qorm.dat");
  ASSERT_EQ(dos::enterStartDirectory(false), std::nullopt);
  EXPECT_EQ(std::filesystem::current_path(), top / "c/MUSIC");
  EXPECT_FALSE(std::filesystem::exists(top / "c/HOME")) << "made although unused";
  EXPECT_EQ(dos::launchDirectory(), "");
}

TEST_F(StartDirectory, APerUserDirectoryNoDriveReachesIsRefused) {
  setenv("QORM_HOME", (top / "elsewhere").c_str(), 1);
  const std::optional<std::string> fault = dos::enterStartDirectory(false);
  ASSERT_TRUE(fault);
  EXPECT_EQ(*fault, "QORM's directory " + (top / "elsewhere").string() +
                        " (from QORM_HOME) lies outside every drive (QORM_DRIVES); map a drive on it, set "
                        "QORM_HOME, or start QORM with --here");
  // A refusal leaves no trace: the reach of the drives has to be checked before anything is
  // created or entered.
  EXPECT_EQ(std::filesystem::current_path(), top / "c/MUSIC");
  EXPECT_FALSE(std::filesystem::exists(top / "elsewhere")) << "made although no drive reaches it";
}

}  // namespace
