// F3 in the real program in a real terminal: the module information of the
// highlighted file, with its CP437 names drawn as on DOS, and the main screen
// back as it was after Esc.
#include <chrono>
#include <thread>
#include <utility>

#include "config/config.h"
#include "mkmusic/music_maker.h"
#include "tmux_pane.h"

namespace {

class ModuleInfo : public e2e::SessionPane {
 protected:
  void startInModules() {
    write(c("QORM/QORM1.DAT"), e2e::ScreenImage("SPLASH"));
    write(c("QORM/QORM.DAT"), e2e::Record({{config::DmpDefaultDir, "C:\\MODS"}}));
    write(c("MODS/AAA.MOD"), "not a module");
    write(c("MODS/TUNE.MOD"), music::makeMod());
    write(c("MODS/TUNE.S3M"), music::makeS3m());
    startSession(c("QORM"), "");
    ASSERT_TRUE(shows(e2e::kMainScreenMark));
    ASSERT_TRUE(shows(" 3 Files"));
    // Alt+C to the player choice; back from there past the buttons and the queue to the file list.
    keys("M-c");
    for (int i = 0; i < 5; ++i) keys("BTab");
    keys("Home Down");
  }
  // The screen once it has stopped changing (two looks 200 ms apart agree).
  std::string settledPane() {
    std::string last = pane();
    waitFor([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const std::string now = pane();
      return std::exchange(last, now) == now;
    });
    return last;
  }
};

TEST_F(ModuleInfo, F3ShowsTitleAndPlayingTimeAndEscBringsTheMainScreenBack) {
  ASSERT_NO_FATAL_FAILURE(startInModules());
  const std::string before = settledPane();
  keys("F3");
  ASSERT_TRUE(shows("Module Information"));
  EXPECT_TRUE(shows("File: TUNE.MOD (6,228 bytes)"));
  EXPECT_TRUE(shows("Format: Protracker M.K."));
  EXPECT_TRUE(shows("Title: QORM demo tune"));
  EXPECT_TRUE(shows("Playing time: 0:30"));
  EXPECT_TRUE(shows("01 square lead"));
  keys("Escape");
  ASSERT_TRUE(gone("Module Information"));
  EXPECT_TRUE(waitFor([&] { return pane() == before; })) << "before:\n"
                                                         << before << "after:\n"
                                                         << pane();

  // The next file: CP437 in the title and names reaches the terminal as its glyphs.
  keys("Down F3");
  EXPECT_TRUE(shows("Title: Wavernook \u00e4 QORM \u266b"));
  EXPECT_TRUE(shows("01 \u2588\u2593\u2592 square lead \u2592\u2593\u2588"));
  keys("Escape");
  ASSERT_TRUE(gone("Module Information"));
  keys("Escape");  // Exit QORM
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(exitStatus(), 0);
  expectTerminalSane();
}

}  // namespace
