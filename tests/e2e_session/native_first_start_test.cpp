// A new user's first start with a Linux player installed: QORM started in a
// directory of modules without QORM.DAT, the search run, the offer accepted,
// and Play plays a module with the player it found. Once with a stand-in xmp
// that logs what it was given, once with the real xmp writing a WAV file.
#include <cstdlib>
#include <string>

#include "mkmusic/music_maker.h"
#include "tmux_pane.h"

namespace {

using e2e::ShellWord;
using e2e::Slurp;
using e2e::kMainScreenMark;
using e2e::kNativeOfferMark;
namespace fs = std::filesystem;

class NativeFirstStart : public e2e::SessionPane {
 protected:
  fs::path perUserRecord() const { return c("ANN/.local/share/qorm/QORM.DAT"); }

  // QORM from C:\MUSIC, the user's home on C: (so is the per-user directory),
  // C:\USR\BIN first on PATH.
  void startInMusic() {
    const char* path = std::getenv("PATH");
    startSession(c("MUSIC"), "HOME=" + ShellWord(c("ANN")) + " XDG_DATA_HOME= QORM_HOME= PATH=" +
                                 ShellWord(c("USR/BIN").string() + ":" + (path ? path : "/usr/bin:/bin")));
  }
  // The locate dialog, Start Searching, its result, then the offer with XMP
  // ticked for custom player 1, accepted.
  void searchAndAccept() {
    ASSERT_TRUE(shows("Locate Emulators/Players"));
    keys("Enter");  // Start Searching has the focus
    ASSERT_TRUE(shows("QORM will be using the following files:"));
    keys("Enter");
    ASSERT_TRUE(shows(kNativeOfferMark));
    ASSERT_TRUE(shows("C:\\USR\\BIN\\XMP"));
    ASSERT_TRUE(shows("Ticked players become custom players 1, 2 and 3, in this order."));
    EXPECT_TRUE(shows("[\u221a] XMP")) << "XMP comes ticked";
    keys("M-a");
    ASSERT_TRUE(shows(kMainScreenMark));
    ASSERT_TRUE(shows("(\u2022) XMP")) << "custom player 1 is XMP, and chosen";
    EXPECT_FALSE(fs::exists(c("MUSIC/QORM.DAT")));
    EXPECT_EQ(Slurp(perUserRecord()).substr(15 * 64, 14), "C:\\USR\\BIN\\XMP");
  }
};

TEST_F(NativeFirstStart, SearchOfferAcceptAndPlayRunTheFoundPlayerWithTheModule) {
  write(c("MUSIC/SONG.MOD"), "module");
  const fs::path log = file("xmp.log");
  write(c("USR/BIN/xmp"), "#!/bin/sh\nfor a in \"$@\"; do echo \"arg:$a\"; done >>" + ShellWord(log) + "\n", true);
  startInMusic();
  ASSERT_NO_FATAL_FAILURE(searchAndAccept());
  ASSERT_TRUE(shows("SONG.MOD")) << "the browser is where QORM was started";
  keys("M-p");
  ASSERT_TRUE(waitFor([&] { return !Slurp(log).empty(); })) << "the player never ran";
  EXPECT_EQ(Slurp(log), "arg:" + c("MUSIC/SONG.MOD").string() + "\n");
  ASSERT_TRUE(shows(kMainScreenMark));
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(exitStatus(), 0);
}

TEST_F(NativeFirstStart, WithTheRealXmpThePlayedModuleBecomesAWavFileThatIsNotSilent) {
  if (!e2e::Installed("xmp")) GTEST_SKIP() << "xmp is not installed (scripts/install-deps.sh installs it)";
  const std::string found = e2e::Output("command -v xmp");
  fs::create_directories(c("USR/BIN"));
  fs::create_symlink(fs::canonical(found.substr(0, found.find('\n'))), c("USR/BIN/xmp"));
  fs::create_directories(c("OUT"));
  write(c("MUSIC/TUNE.MOD"), music::makeMod());
  startInMusic();
  ASSERT_NO_FATAL_FAILURE(searchAndAccept());
  // No sound device here: the user gives XMP switches that write a file.
  keys("M-s");
  for (int i = 0; i < 6; ++i) keys("Tab");
  keys("Enter");
  ASSERT_TRUE(shows("Command Line Switches:"));
  keys("Tab");
  tmux("send-keys -t e2e -l -- " + ShellWord("-q --nocmd -t 3 -o C:\\OUT\\SONG.WAV"));
  keys("M-a");
  ASSERT_TRUE(gone("Command Line Switches:"));
  ASSERT_TRUE(shows("TUNE.MOD"));
  keys("M-p");
  ASSERT_NO_FATAL_FAILURE(expectTuneRenderedTo(c("OUT/SONG.WAV")));
  ASSERT_TRUE(shows(kMainScreenMark));
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
}

}  // namespace
