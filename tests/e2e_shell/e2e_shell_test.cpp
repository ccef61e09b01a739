// End to end in a real terminal (tmux on its own server socket): dosshell /C
// runs a stand-in player with the right argument vector, the interactive
// prompt, and build/qorm's session through a full batch-file restart.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/e2e_util.h"

namespace {

namespace fs = std::filesystem;

using e2e::Output;
using e2e::ShellWord;
using e2e::Slurp;

class Tmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    char tmpl[] = "/tmp/qorm-e2e-shell-XXXXXX";
    root_ = mkdtemp(tmpl);
    fs::create_directories(root_ / "c");
    fs::create_directories(root_ / "d");
    socket_ = "qorm-e2e-shell-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    if (socket_.empty()) return;
    std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path c(const std::string& rel = "") const { return root_ / "c" / rel; }
  fs::path d(const std::string& rel = "") const { return root_ / "d" / rel; }
  void write(const fs::path& p, const std::string& bytes, bool exec = false) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    if (exec) chmod(p.c_str(), 0755);
  }
  // Starts command in a detached 100x30 session whose pane stays after it ends.
  void start(const fs::path& cwd, const std::string& env, const std::string& command) {
    std::string drives = "C=" + c().string() + ";D=" + d().string();
    std::string inner = "cd " + ShellWord(cwd) + " && env QORM_DRIVES=" + ShellWord(drives) + " " + env + " " + command;
    // The option comes from the server's configuration, so it holds before the
    // command can end.
    write(root_ / "tmux.conf", "set-option -g remain-on-exit on\n");
    std::string cmd = "tmux -L " + socket_ + " -f " + ShellWord(root_ / "tmux.conf") +
                      " new-session -d -x 100 -y 30 " + ShellWord("sh -c " + ShellWord(inner));
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string pane() { return Output("tmux -L " + socket_ + " capture-pane -p -S -100"); }
  bool paneDead() {
    return Output("tmux -L " + socket_ + " display-message -p '#{pane_dead}'").rfind("1", 0) == 0;
  }
  void keys(const std::string& text) {
    std::system(("tmux -L " + socket_ + " send-keys -l " + ShellWord(text)).c_str());
    std::system(("tmux -L " + socket_ + " send-keys Enter").c_str());
  }
  // Polls until pred holds or five seconds pass.
  template <typename Pred>
  bool waitFor(Pred pred) {
    return e2e::WaitFor(pred, std::chrono::seconds(5));
  }
  bool paneShows(const std::string& text) {
    return waitFor([&] { return pane().find(text) != std::string::npos; });
  }

  fs::path root_;
  std::string socket_;
};

TEST_F(Tmux, DosshellRunsAPlayerWithHostPathsAndTheDosCommandLine) {
  fs::path log = root_ / "player.log";
  write(c("PLAYERS/PLAYER.EXE"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " + ShellWord(log) +
                                     "\necho \"$CMDLINE\" >> " + ShellWord(log) + "\necho played it\n", true);
  write(d("MODS/SONG.MOD"), "M");
  start(c(), "", std::string(DOSSHELL_BIN) + " /C " + ShellWord("C:\\PLAYERS\\PLAYER.EXE -x D:\\MODS\\SONG.MOD"));
  ASSERT_TRUE(paneShows("played it")) << pane();
  ASSERT_TRUE(waitFor([&] { return paneDead(); }));
  EXPECT_EQ(Slurp(log), "-x\n" + d("MODS/SONG.MOD").string() + "\nC:\\PLAYERS\\PLAYER.EXE -x D:\\MODS\\SONG.MOD\n");
}

TEST_F(Tmux, PromptShowsThePathAndExitEndsTheInterpreter) {
  fs::create_directories(c("QORM"));
  fs::create_directories(c("MODS"));
  start(c("QORM"), ShellWord("PROMPT=QORM DOS - $p$g"), DOSSHELL_BIN);
  ASSERT_TRUE(paneShows("QORM DOS - C:\\QORM>")) << pane();
  keys("CD \\MODS");
  ASSERT_TRUE(paneShows("QORM DOS - C:\\MODS>")) << pane();
  keys("NOSUCH");
  ASSERT_TRUE(paneShows("Bad command or file name")) << pane();
  EXPECT_FALSE(paneDead());
  keys("EXIT");
  EXPECT_TRUE(waitFor([&] { return paneDead(); })) << pane();
}

TEST_F(Tmux, SessionRunsTheRestartBatchAndEndsWhenNothingIsLeft) {
  fs::create_directories(d("QORM"));
  fs::path emuLog = root_ / "emu.log";
  write(c("EMU/EMU.EXE"), "#!/bin/sh\necho \"$(pwd) $*\" >> " + ShellWord(emuLog) + "\n", true);
  start(d("QORM"), "QORM_PROGRAM_STANDIN=" + ShellWord(STANDIN_BIN), std::string(QORM_BIN) + "; echo session-ended");
  ASSERT_TRUE(paneShows("session-ended")) << pane();
  EXPECT_EQ(Slurp(d("QORM/RUNS.TXT")), "2");
  EXPECT_EQ(Slurp(emuLog), c("EMU").string() + " -F\n");
  EXPECT_EQ(Slurp(d("QORM/PWD.TXT")), d("QORM").string() + "\n" + d("QORM").string() + "\n");
  EXPECT_EQ(Slurp(d("QORM/Q$$.BAT")), "\r\n");
  EXPECT_EQ(pane().find("Batch file missing"), std::string::npos) << pane();
}

}  // namespace
