// A player that fails (no sound device, a bad file) prints why: its output
// stays on the terminal with a line saying how it ended until a key, and only
// then does the main screen come back. A player that succeeds gives the main
// screen back at once, with no key asked. An emulator run with a key prompt of
// its own that fails asks for one key, not two.
#include <chrono>
#include <string>
#include <thread>

#include "tmux_pane.h"

namespace {

using e2e::kEmulatorsMark;
using e2e::kMainScreenMark;
using e2e::kReturnPrompt;
using e2e::ShellWord;

class FailingPlayer : public e2e::SessionPane {
 protected:
  // DMP chosen, one module; DMP prints its reason, marks that it ran and ends with status.
  void startWithDmpEnding(int status) {
    writeDmpTree("#!/bin/sh\necho 'DMP: no sound device here'\necho ran >" + ShellWord(file("ran")) +
                 "\nexit " + std::to_string(status) + "\n");
    startSession(c("QORM"), "");
    ASSERT_TRUE(shows(kMainScreenMark));
  }
};

TEST_F(FailingPlayer, ExitingOneKeepsItsMessageAndTheEndingLineUntilAKey) {
  ASSERT_NO_FATAL_FAILURE(startWithDmpEnding(1));
  keys("M-p");
  ASSERT_TRUE(shows("Press any key to continue"));
  std::string shown = pane();
  EXPECT_NE(shown.find("DMP: no sound device here"), std::string::npos) << shown;
  EXPECT_NE(shown.find("C:\\GUS\\DMP.EXE ended with exit status 1"), std::string::npos) << shown;
  // It stays: a while later the main screen has not come back over it.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  shown = pane();
  EXPECT_NE(shown.find("DMP: no sound device here"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(kMainScreenMark), std::string::npos) << shown;
  keys("q");
  ASSERT_TRUE(shows(kMainScreenMark));
  EXPECT_TRUE(gone("Press any key to continue"));
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  expectTerminalSane();
}

TEST_F(FailingPlayer, ExitingZeroReturnsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(startWithDmpEnding(0));
  keys("M-p");
  ASSERT_TRUE(exists(file("ran")));
  // No key is sent: the main screen comes back by itself.
  ASSERT_TRUE(shows(kMainScreenMark));
  EXPECT_EQ(stream().find("ended with exit status"), std::string::npos);
  EXPECT_EQ(stream().find("Press any key to continue"), std::string::npos);
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
}

TEST_F(FailingPlayer, AFailedEmulatorWithItsOwnPromptAsksForOneKey) {
  constexpr int kMegaEmPath = 0;
  write(c("QORM/QORM1.DAT"), e2e::ScreenImage("SPLASH"));
  write(c("QORM/QORM.DAT"), e2e::Record({{kMegaEmPath, "C:\\EMU\\MEGAEM.EXE"}}));
  write(c("EMU/MEGAEM.EXE"), "#!/bin/sh\necho 'MEGA-EM: no card found'\nexit 2\n", true);
  startSession(c("QORM"), "");
  ASSERT_TRUE(shows(kMainScreenMark));
  keys("M-g");
  ASSERT_TRUE(shows(kEmulatorsMark));
  keys("M-m");  // unloads MEGA-EM, with the key prompt after it
  ASSERT_TRUE(shows("Press any key to continue"));
  const std::string shown = pane();
  EXPECT_NE(shown.find("MEGA-EM: no card found"), std::string::npos) << shown;
  EXPECT_NE(shown.find("C:\\EMU\\MEGAEM.EXE ended with exit status 2"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(kReturnPrompt), std::string::npos) << shown;
  keys("q");
  ASSERT_TRUE(shows(kEmulatorsMark));
  keys("M-x");
  ASSERT_TRUE(sessionEnded());
}

}  // namespace
