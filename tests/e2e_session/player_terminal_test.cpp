// A player that leaves the terminal changed (a crashed full-screen program
// does: its scroll region, origin mode, insert mode, line-drawing character
// set and keypad modes left on, the alternate screen left; a program dumping
// binary data leaves a device control string open, which tmux takes every
// later byte into): QORM takes the terminal back whole, and the main screen
// comes back drawn where it belongs; a session killed while such a player runs
// leaves the shell a whole screen.
#include <signal.h>

#include <string>

#include "tmux_pane.h"

namespace {

class PlayerTerminal : public e2e::SessionPane {
 protected:
  // The session with DMP chosen and one module, played: DMP is the sh script
  // body, then a line that notes it ran, then after.
  void playWithDmp(const std::string& body, const std::string& after = "") {
    writeDmpTree("#!/bin/sh\n" + body + "echo ran >" + e2e::ShellWord(file("ran")) + "\n" + after);
    startSession(c("QORM"), "");
    ASSERT_TRUE(shows("Choose Player"));
    keys("M-p");
    ASSERT_TRUE(exists(file("ran")));
  }
  // The session: the process the pane's shell started it as.
  pid_t session() { return e2e::FirstChildOf(std::atoi(paneFormat("#{pane_pid}").c_str())); }
};

TEST_F(PlayerTerminal, LeftChangedByAPlayerIsTakenBackWhole) {
  ASSERT_NO_FATAL_FAILURE(
      playWithDmp("printf '\\033[?1049l\\033[5;15r\\033[?6h\\033[4h\\033[?1h\\033=\\033(0\\033Popen'\n"));
  ASSERT_TRUE(waitFor([&] { return cells(0, 29, 22) == "QORM v1.00 - Wavernook"; })) << pane();

  EXPECT_EQ(paneFormat("#{alternate_on}"), "1") << "QORM's screen is not the alternate screen";
  EXPECT_EQ(paneFormat("#{scroll_region_upper},#{scroll_region_lower}"), "0,24");
  EXPECT_EQ(paneFormat("#{origin_flag}#{insert_flag}#{keypad_cursor_flag}#{keypad_flag}"), "0000");
  // Every row where the form puts it: the player options from row 3, the
  // bottom border on row 24, and letters as letters (not line drawing).
  EXPECT_EQ(cells(3, 9, 16), "DMP (MOD Player)") << pane();
  EXPECT_EQ(cells(24, 0, 2), "\xE2\x94\x94\xE2\x94\x80") << pane();  // "└─"
  // Keys still arrive as the main screen knows them: Esc ends QORM.
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  expectTerminalSane();
}

// A player that leaves the terminal raw and without echo: QORM's screen comes
// back and takes keys, and after QORM ends the shell has line input and echo.
TEST_F(PlayerTerminal, LeftRawWithoutEchoTheShellGetsItsModesBack) {
  ASSERT_NO_FATAL_FAILURE(playWithDmp("stty raw -echo\n"));
  ASSERT_TRUE(shows("Choose Player"));
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(exitStatus(), 0);
  expectTerminalSane();
}

// Ctrl+O shows the normal screen with what the last run printed, as
// Midnight Commander does, until a key or Ctrl+O again; QORM's screen then
// comes back as it was.
TEST_F(PlayerTerminal, CtrlOShowsTheLastRunsOutputUntilAKey) {
  ASSERT_NO_FATAL_FAILURE(playWithDmp("echo \"DMP says: playing $*\"\n"));
  ASSERT_TRUE(waitFor([&] { return paneFormat("#{alternate_on}") == "1" && pane().find("Choose Player") != std::string::npos; }));
  const std::string qormScreen = pane();
  for (const char* back : {"x", "C-o"}) {
    SCOPED_TRACE(back);
    keys("C-o");
    ASSERT_TRUE(shows("DMP says: playing")) << pane();
    EXPECT_EQ(pane().find("Choose Player"), std::string::npos);
    EXPECT_EQ(paneFormat("#{alternate_on}"), "0");
    keys(back);
    ASSERT_TRUE(shows("Choose Player"));
    ASSERT_TRUE(waitFor([&] { return pane() == qormScreen; })) << pane();
  }
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  expectTerminalSane();
}

TEST_F(PlayerTerminal, LeftChangedByAPlayerIsPutBackWhenTheSessionIsKilled) {
  ASSERT_NO_FATAL_FAILURE(playWithDmp("printf '\\033[5;15r\\033[?6h\\033[4h\\033Popen'\n", "sleep 30\n"));
  const pid_t pid = session();
  ASSERT_GT(pid, 1);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(paneFormat("#{scroll_region_upper},#{scroll_region_lower}"), "0,24");
  EXPECT_EQ(paneFormat("#{origin_flag}#{insert_flag}"), "00");
  expectTerminalSane();
}

}  // namespace
