// Where the real program keeps its files, started by a user from several
// directories: one QORM.DAT in the per-user directory for every directory
// without one, and the current directory's own with --here or when it holds
// a QORM.DAT.
#include <string>

#include "qorm_files.h"
#include "tmux_pane.h"

namespace {

using e2e::Record;
using e2e::Slurp;
using e2e::kMainScreenMark;
namespace fs = std::filesystem;

constexpr int kChosenPlayerOffset = 2304;
constexpr int kPlayMidi = 3, kGusMod = 5;
constexpr const char* kLocateTitle = "Locate Emulators/Players";

class StartDirectory : public e2e::SessionPane {
 protected:
  // The user's home lies on drive C:, so the per-user directory does too.
  fs::path home() const { return c("ANN"); }
  fs::path perUserRecord() const { return home() / ".local/share/qorm/QORM.DAT"; }

  void start(const fs::path& cwd, const std::string& args = "") {
    tmux("kill-server 2>/dev/null");  // the session before, if any
    fs::create_directories(cwd);
    startSession(cwd, "HOME=" + e2e::ShellWord(home()) + " XDG_DATA_HOME= QORM_HOME=", args);
  }
  // A first start: the locate dialog comes up; Cancel leaves it unsearched.
  void cancelTheFirstStartsSearch() {
    ASSERT_TRUE(shows(kLocateTitle));
    keys("M-c");
    ASSERT_TRUE(shows(kMainScreenMark));
  }
  void end() {
    keys("Escape");
    ASSERT_TRUE(sessionEnded());
    EXPECT_EQ(exitStatus(), 0);
  }
  static int chosenPlayer(const fs::path& record) {
    const std::string bytes = Slurp(record);
    return bytes.size() > kChosenPlayerOffset ? static_cast<unsigned char>(bytes[kChosenPlayerOffset]) : -1;
  }
};

TEST_F(StartDirectory, DirectoriesWithoutQormDatShareThePerUserOneAndHereOrAnOwnQormDatKeepsItsOwn) {
  // From ~/ONE: a first start; GusMOD chosen is stored in the per-user QORM.DAT.
  start(c("ONE"));
  ASSERT_NO_FATAL_FAILURE(cancelTheFirstStartsSearch());
  keys("M-c");
  for (int i = 0; i < kGusMod; ++i) keys("Down");
  ASSERT_TRUE(waitFor([&] { return chosenPlayer(perUserRecord()) == kGusMod; })) << "not stored per user";
  end();
  EXPECT_FALSE(fs::exists(c("ONE/QORM.DAT")));

  // From TWO: no first start again; the same settings, the browser where QORM was started.
  write(c("TWO/SONG.MOD"), "module");
  start(c("TWO"));
  ASSERT_TRUE(shows(kMainScreenMark));
  EXPECT_EQ(pane().find(kLocateTitle), std::string::npos);
  EXPECT_TRUE(shows("(\u2022) GusMOD"));
  EXPECT_TRUE(shows("SONG.MOD")) << "the browser is not where QORM was started";
  end();
  EXPECT_FALSE(fs::exists(c("TWO/QORM.DAT")));

  // From THREE with --here: a first start of its own, in THREE.
  start(c("THREE"), "--here");
  ASSERT_NO_FATAL_FAILURE(cancelTheFirstStartsSearch());
  end();
  EXPECT_TRUE(fs::exists(c("THREE/QORM.DAT")));
  EXPECT_EQ(chosenPlayer(c("THREE/QORM.DAT")), 0);

  // From FOUR, which holds a QORM.DAT: that one, with PlayMIDI chosen.
  write(c("FOUR/QORM.DAT"), Record({}, kPlayMidi));
  start(c("FOUR"));
  ASSERT_TRUE(shows(kMainScreenMark));
  EXPECT_TRUE(shows("(\u2022) PlayMIDI"));
  end();
  EXPECT_EQ(chosenPlayer(perUserRecord()), kGusMod) << "the per-user QORM.DAT was changed";
}

TEST_F(StartDirectory, APerUserDirectoryNoDriveReachesIsOneLineAndNoStart) {
  fs::create_directories(c("ONE"));
  startSession(c("ONE"), "QORM_HOME=" + e2e::ShellWord(file("outside")));
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(exitStatus(), 1);
  const std::string line = "QORM: QORM's directory " + file("outside").string() + " (from QORM_HOME) lies outside";
  std::string shown = paneWithHistory();
  std::erase(shown, '\n');  // the line is longer than the pane is wide
  EXPECT_NE(shown.find(line), std::string::npos);
  EXPECT_FALSE(fs::exists(file("outside")));
}

}  // namespace
