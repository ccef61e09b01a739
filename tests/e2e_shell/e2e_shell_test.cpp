// End to end in a real terminal (tmux on its own server socket): dosshell /C
// runs a stand-in player with the right argument vector, the interactive
// prompt, and build/qorm's session through a full batch-file restart.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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
  // dosshell in C:\ with the prompt C:\>; true once the prompt shows.
  bool startAtPrompt() {
    start(c(), ShellWord("PROMPT=$p$g"), DOSSHELL_BIN);
    return paneShows("C:\\>");
  }
  // EXIT at the prompt ends the interpreter and so the pane's command.
  void exitShell() {
    keys("EXIT");
    EXPECT_TRUE(waitFor([&] { return paneDead(); })) << pane();
  }
  // Keeps every byte the pane's program writes from now on, for bells().
  void recordOutput() {
    std::system(("tmux -L " + socket_ + " pipe-pane " + ShellWord("cat >>" + ShellWord(stream()))).c_str());
  }
  // The BELs written since recordOutput().
  long bells() {
    const std::string bytes = Slurp(stream());
    return std::count(bytes.begin(), bytes.end(), '\a');
  }
  fs::path stream() const { return root_ / "stream.out"; }
  std::string pane() { return Output("tmux -L " + socket_ + " capture-pane -p -S -100"); }
  bool paneDead() {
    return Output("tmux -L " + socket_ + " display-message -p '#{pane_dead}'").rfind("1", 0) == 0;
  }
  void keys(const std::string& text) {
    std::system(("tmux -L " + socket_ + " send-keys -l " + ShellWord(text)).c_str());
    std::system(("tmux -L " + socket_ + " send-keys Enter").c_str());
  }
  // tmux key names ("Left", "C-c", "F3"), sent as they are.
  void press(const std::string& names) {
    std::system(("tmux -L " + socket_ + " send-keys " + names).c_str());
  }
  void typeText(const std::string& text) {
    std::system(("tmux -L " + socket_ + " send-keys -l " + ShellWord(text)).c_str());
  }
  // How many times text stands on the pane (with what scrolled off it).
  int count(const std::string& text) {
    std::string p = pane();
    int n = 0;
    for (std::size_t at = p.find(text); at != std::string::npos; at = p.find(text, at + 1)) ++n;
    return n;
  }
  bool paneCounts(const std::string& text, int n) {
    return waitFor([&] { return count(text) == n; });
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
  write(c("PLAYERS/PLAYER.EXE"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " + ShellWord(log) + "\necho \"$CMDLINE\" >> " + ShellWord(log) + "\necho played it\n", true);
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
  exitShell();
}

TEST_F(Tmux, PromptEditsTheLineAndRecallsEarlierOnes) {
  fs::create_directories(c("MODS"));
  ASSERT_TRUE(startAtPrompt()) << pane();
  keys("echo hello");
  ASSERT_TRUE(paneShows("\nhello\n")) << pane();
  // Typing over the line (overwrite is DOS's default), then Esc clears it.
  typeText("dir /b mods");
  press("Left Left Left Left");
  typeText("X");
  ASSERT_TRUE(paneShows("C:\\>dir /b Xods")) << pane();
  press("Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // Esc alone, not Alt
  ASSERT_TRUE(waitFor([&] { return pane().find("Xods") == std::string::npos; })) << pane();
  // Home, Insert, End.
  typeText("ech hi");
  press("Home Right Right Right Insert");
  typeText("o");
  press("End");
  typeText("!");
  press("Enter");
  ASSERT_TRUE(paneShows("\nhi!\n")) << pane();
  // F3 copies the last line; Backspace and Delete edit it.
  press("F3 BSpace");
  press("Home Right Right Right Right Right Delete");
  press("Enter");
  ASSERT_TRUE(paneShows("C:\\>echo i\ni\n")) << pane();
  // Up and Down walk through the earlier lines; F1 copies one character.
  press("Up Up Down");
  ASSERT_TRUE(paneShows("C:\\>echo i")) << pane();
  press("Up Enter");
  ASSERT_TRUE(paneCounts("\nhi!\n", 2)) << pane();
  press("F1 F1 F1 F1");
  typeText(" f1");
  press("Enter");
  ASSERT_TRUE(paneShows("C:\\>echo f1\nf1\n")) << pane();
  // F2 copies up to a character, F4 deletes up to one, F5 makes a new template.
  press("F2 f");
  typeText("x");
  press("Enter");
  ASSERT_TRUE(paneShows("C:\\>echo x\nx\n")) << pane();
  typeText("echo abcdef");
  press("Home Right Right Right Right Right F4 d Enter");
  ASSERT_TRUE(paneShows("C:\\>echo def\ndef\n")) << pane();
  typeText("echo tmpl");
  press("F5");
  ASSERT_TRUE(waitFor([&] { return pane().find("echo tmpl") == std::string::npos; })) << pane();
  press("F3 Enter");
  ASSERT_TRUE(paneShows("C:\\>echo tmpl\ntmpl\n")) << pane();
  // PgUp recalls the oldest line; F8 the next earlier one beginning alike; F7 lists them.
  press("PPage Enter");
  ASSERT_TRUE(paneCounts("\nhello\n", 2)) << pane();
  typeText("echo d");
  press("F8 Enter");
  ASSERT_TRUE(paneCounts("\ndef\n", 2)) << pane();
  press("F7");
  ASSERT_TRUE(paneShows("\n1: echo hello\n2: echo hi!\n")) << pane();
  ASSERT_TRUE(paneShows("10: echo def\nC:\\>\n")) << pane();
  press("Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  exitShell();
}

// Tab puts a TAB in the line, shown as blanks to the next column of 8; Ctrl+Z
// and F6 put DOS's end-of-file mark there, shown as ^Z. The cursor moves
// over what each shows.
TEST_F(Tmux, TabAndCtrlZAtThePromptAreCharactersOfTheLine) {
  ASSERT_TRUE(startAtPrompt()) << pane();
  auto cursorCol = [&] { return Output("tmux -L " + socket_ + " display-message -p '#{cursor_x}'"); };
  typeText("echo a");
  press("Tab");
  typeText("b");
  press("C-z");
  typeText("c");
  press("F6");
  ASSERT_TRUE(paneShows("C:\\>echo a      b^Zc^Z")) << pane();  // the TAB from column 10 to 16
  EXPECT_TRUE(waitFor([&] { return cursorCol() == "22\n"; })) << cursorCol();
  press("Left Left Left Left Left");  // onto the TAB
  EXPECT_TRUE(waitFor([&] { return cursorCol() == "10\n"; })) << cursorCol();
  press("End");
  typeText(">T.TXT");
  press("Enter");
  ASSERT_TRUE(paneCounts("C:\\>", 2)) << pane();
  EXPECT_EQ(Slurp(c("T.TXT")),
            "a\tb\x1a"
            "c\x1a\r\n");
  exitShell();
}

// A prompt wider than the terminal wraps; the line is edited after it
// without the prompt drawn a second time below itself.
TEST_F(Tmux, APromptWiderThanTheTerminalIsDrawnOnce) {
  std::string prompt;
  for (int i = 0; i < 35; ++i) prompt += "$P$G";  // 140 columns of C:\> on a 100-column pane
  start(c(), ShellWord("PROMPT=" + prompt), DOSSHELL_BIN);
  ASSERT_TRUE(paneCounts("C:\\>", 35)) << pane();
  typeText("echo hi");
  press("Left");
  typeText("X");
  press("Enter");
  ASSERT_TRUE(paneShows("\nhX\n")) << pane();
  // The prompt the line was typed after, and the next one.
  EXPECT_TRUE(paneCounts("C:\\>", 70)) << pane();
  EXPECT_EQ(count("echo hX"), 1) << pane();
  exitShell();
}

// CHOICE at the prompt and in a batch file waits for a key of its list: a
// wrong key beeps (a BEL reaches the terminal) and is ignored; with /T the
// default is taken when no key comes in time.
TEST_F(Tmux, ChoiceTakesTypedKeysBeepsAtWrongOnesAndTimesOut) {
  write(c("MENU.BAT"),
        "@echo off\r\nchoice /c:pq Play or quit\r\nif errorlevel 2 goto quit\r\necho playing\r\n"
        "goto end\r\n:quit\r\necho quitting\r\n:end\r\n");
  start(c(), ShellWord("PROMPT=$p$g"), DOSSHELL_BIN);
  recordOutput();
  auto bellsReach = [&](long n) { return waitFor([&] { return bells() == n; }); };
  ASSERT_TRUE(paneShows("C:\\>")) << pane();

  keys("choice /c:abc Pick one");
  ASSERT_TRUE(paneShows("\nPick one [A,B,C]?")) << pane();
  typeText("x");
  ASSERT_TRUE(bellsReach(1)) << bells();
  typeText("b");
  ASSERT_TRUE(paneShows("\nPick one [A,B,C]?B\n")) << pane();
  keys("if errorlevel 2 echo two or more");
  ASSERT_TRUE(paneShows("\ntwo or more\n")) << pane();
  keys("if errorlevel 3 echo three");
  ASSERT_TRUE(paneCounts("C:\\>", 4)) << pane();
  EXPECT_EQ(count("\nthree"), 0) << pane();

  keys("MENU");
  ASSERT_TRUE(paneShows("\nPlay or quit [P,Q]?")) << pane();
  typeText("z");
  ASSERT_TRUE(bellsReach(2)) << bells();
  EXPECT_EQ(count("playing"), 0) << pane();
  typeText("q");
  ASSERT_TRUE(paneShows("\nPlay or quit [P,Q]?Q\nquitting\n")) << pane();

  auto asked = std::chrono::steady_clock::now();
  keys("choice /t:n,2 Wait for it");
  ASSERT_TRUE(paneShows("\nWait for it [Y,N]?N\n")) << pane();
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1900));
  keys("if errorlevel 2 echo took the default");
  ASSERT_TRUE(paneShows("\ntook the default\n")) << pane();
  exitShell();
}

// The line holds DOS's 127 characters; a key typed past them beeps, and a
// paste far too long gives a beep or a few, not one for each character.
TEST_F(Tmux, AFullLineBeepsAtWhatIsTypedPastIt) {
  start(c(), ShellWord("PROMPT=$p$g"), DOSSHELL_BIN);
  recordOutput();
  auto xs = [&] {
    const std::string shown = pane();
    return std::count(shown.begin(), shown.end(), 'x');
  };
  ASSERT_TRUE(paneShows("C:\\>")) << pane();
  typeText("echo " + std::string(295, 'x'));  // 300 characters at once: 173 too many
  ASSERT_TRUE(waitFor([&] { return xs() == 122; })) << pane();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const long afterPaste = bells();
  EXPECT_GE(afterPaste, 1);
  EXPECT_LE(afterPaste, 10);
  typeText("x");
  ASSERT_TRUE(waitFor([&] { return bells() == afterPaste + 1; })) << bells();
  press("Enter");
  // 122 x on the line typed and 122 in what ECHO printed.
  ASSERT_TRUE(paneCounts("C:\\>", 2)) << pane();
  EXPECT_EQ(xs(), 2 * 122) << pane();
  exitShell();
}

TEST_F(Tmux, CtrlCCancelsTheLineAndAsksBeforeEndingABatchFile) {
  // WAIT.EXE says when it runs, so Ctrl+C reaches it and not the line before.
  write(c("WAIT.EXE"), "#!/bin/sh\necho started >> " + ShellWord(root_ / "started") + "\nsleep 5\necho slept\n", true);
  auto started = [&](std::size_t n) {
    return waitFor([&] { return Slurp(root_ / "started").size() == n * std::string("started\n").size(); });
  };
  write(c("B.BAT"), "@echo off\r\necho before\r\nWAIT\r\necho after wait\r\npause\r\necho after pause\r\n");
  ASSERT_TRUE(startAtPrompt()) << pane();
  typeText("echo never");
  press("C-c");
  ASSERT_TRUE(paneShows("C:\\>echo never^C\n\nC:\\>")) << pane();
  EXPECT_EQ(count("never\n"), 0) << pane();

  // N: the program was interrupted, the batch goes on; PAUSE waits for a key.
  keys("B");
  ASSERT_TRUE(started(1)) << pane();
  press("C-c");
  ASSERT_TRUE(paneShows("Terminate batch job (Y/N)?")) << pane();
  press("n");
  ASSERT_TRUE(paneShows("Press any key to continue . . .")) << pane();
  EXPECT_EQ(count("slept"), 0) << "the program got the interrupt";
  EXPECT_EQ(count("after wait"), 1) << pane();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(count("after pause"), 0) << "PAUSE waits for a key";
  press("x");
  ASSERT_TRUE(paneShows("after pause")) << pane();

  // Y: the batch ends at once, the prompt comes back.
  keys("B");
  ASSERT_TRUE(started(2)) << pane();
  press("C-c");
  ASSERT_TRUE(paneCounts("Terminate batch job (Y/N)?", 2)) << pane();
  press("y");
  ASSERT_TRUE(paneShows("Terminate batch job (Y/N)? Y\n\nC:\\>")) << pane();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(count("after wait"), 1) << pane();
  exitShell();
}

// A command's long output stops at Ctrl+C, as on DOS, instead of running to
// its end: TYPE of a long file, SORT's sorted lines (once it has sorted them).
TEST_F(Tmux, CtrlCStopsALongOutput) {
  std::string text;
  for (int i = 1; i <= 2000000; ++i) text += "line " + std::to_string(i) + "\r\n";
  write(c("BIG.TXT"), text);
  ASSERT_TRUE(startAtPrompt()) << pane();
  const struct {
    const char* line;
    const char* last;  // the last line of the whole output
  } cases[] = {{"TYPE BIG.TXT", "line 2000000"}, {"SORT < BIG.TXT", "line 999999"}};
  for (const auto& k : cases) {
    keys("CLS");
    ASSERT_TRUE(waitFor([&] {
      std::system(("tmux -L " + socket_ + " clear-history").c_str());
      return count("line ") == 0;
    })) << pane();
    keys(k.line);
    ASSERT_TRUE(e2e::WaitFor([&] { return count("line ") > 0; }, std::chrono::seconds(60))) << k.line;
    press("C-c");
    ASSERT_TRUE(paneShows("\nC:\\>")) << k.line << " did not stop";
    EXPECT_EQ(count(k.last), 0) << k.line;
  }
  exitShell();
}

// A program that leaves the terminal raw (no line input, no echo, Ctrl+C a
// plain key) and a control string open (which tmux takes all later output
// into) leaves it so for none of the next programs: typed at the prompt or run
// by a batch file, each finds the terminal in its normal mode, and the prompt
// shows after it.
TEST_F(Tmux, ProgramsAfterOneThatLeftTheTerminalChangedGetItBack) {
  write(c("RAW.EXE"), "#!/bin/sh\nstty raw -echo\nprintf '\\033Popen'\n", true);
  write(c("MODES.EXE"), "#!/bin/sh\nstty -a >>" + ShellWord(root_ / "modes") + "\n", true);
  write(c("BOTH.BAT"), "@echo off\r\nRAW\r\nMODES\r\n");
  ASSERT_TRUE(startAtPrompt()) << pane();
  const std::vector<std::vector<std::string>> cases = {{"RAW", "MODES"}, {"BOTH"}};
  for (const auto& lines : cases) {
    std::filesystem::remove(root_ / "modes");
    for (const std::string& line : lines) {
      keys(line);
      ASSERT_TRUE(paneShows("C:\\>" + line)) << pane();
    }
    ASSERT_TRUE(waitFor([&] { return !Slurp(root_ / "modes").empty(); })) << lines.back() << "\n"
                                                                          << pane();
    std::string modes = " " + Slurp(root_ / "modes");
    std::replace(modes.begin(), modes.end(), '\n', ' ');
    for (const char* mode : {" icanon", " echo ", " isig"})
      EXPECT_NE(modes.find(mode), std::string::npos) << lines.back() << ": " << mode << " is off";
  }
  keys("ECHO shown");
  EXPECT_TRUE(paneShows("C:\\>ECHO shown\nshown\n")) << pane();
  exitShell();
}

TEST_F(Tmux, TypedTextEndsAtCtrlZWithoutStoppingTheInterpreter) {
  ASSERT_TRUE(startAtPrompt()) << pane();
  keys("copy con typed.txt");
  keys("hello there");
  press("C-z Enter");
  ASSERT_TRUE(paneShows("1 file(s) copied")) << pane();
  EXPECT_EQ(Slurp(c("TYPED.TXT")), "hello there\r\n");
  keys("sort");
  keys("b");
  keys("a");
  press("C-z Enter");
  ASSERT_TRUE(paneShows("^Z\na\nb\n")) << pane();
  exitShell();
}

// The command, its text and Ctrl+Z arrive at once, while the prompt is still
// reading: the keys past the command's Enter are the text, not lost.
TEST_F(Tmux, TextTypedAheadOfCopyConReachesIt) {
  ASSERT_TRUE(startAtPrompt()) << pane();
  press(ShellWord("copy con ahead.txt") + " Enter " + ShellWord("hello there") + " Enter " +
        ShellWord("second line") + " Enter C-z Enter");
  ASSERT_TRUE(paneShows("1 file(s) copied")) << pane();
  EXPECT_EQ(Slurp(c("AHEAD.TXT")), "hello there\r\nsecond line\r\n");
  exitShell();
}

// DOS text is CP437: a DOS file's box lines and accents show as such on the
// terminal, and what is typed there (UTF-8) is kept in CP437 by ECHO and
// COPY CON alike, so TYPE shows it as it was typed.
TEST_F(Tmux, DosTextShowsInTheTerminalsCharactersAndIsKeptInCp437) {
  write(c("BOX.TXT"), "\xC9\xCD\xBB caf\x82\r\n");
  ASSERT_TRUE(startAtPrompt()) << pane();
  keys("TYPE BOX.TXT");
  EXPECT_TRUE(paneShows("\n\u2554\u2550\u2557 caf\u00e9\n")) << pane();  // ╔═╗ café
  keys("COPY BOX.TXT CON");
  EXPECT_TRUE(paneCounts("\n\u2554\u2550\u2557 caf\u00e9\n", 2)) << pane();
  keys("ECHO na\u00efve");
  EXPECT_TRUE(paneShows("\nna\u00efve\n")) << pane();
  keys("ECHO na\u00efve > ECHOED.TXT");
  ASSERT_TRUE(waitFor([&] { return fs::exists(c("ECHOED.TXT")); }));
  EXPECT_EQ(Slurp(c("ECHOED.TXT")), "na\x8Bve \r\n");
  keys("COPY CON TYPED.TXT");
  keys("\u00bd \u2591");  // ½ ░
  press("C-z Enter");
  ASSERT_TRUE(paneShows("1 file(s) copied")) << pane();
  EXPECT_EQ(Slurp(c("TYPED.TXT")), "\xAB \xB0\r\n");
  keys("TYPE TYPED.TXT");
  EXPECT_TRUE(paneShows("C:\\>TYPE TYPED.TXT\n\u00bd \u2591\n")) << pane();
  exitShell();
}

TEST_F(Tmux, SessionRunsTheRestartBatchAndEndsWhenNothingIsLeft) {
  fs::create_directories(d("QORM"));
  fs::path emuLog = root_ / "emu.log";
  write(c("EMU/EMU.EXE"), "#!/bin/sh\necho \"$(pwd) $*\" >> " + ShellWord(emuLog) + "\n", true);
  start(d("QORM"), "QORM_PROGRAM_STANDIN=" + ShellWord(STANDIN_BIN),
        std::string(QORM_BIN) + " --here; echo session-ended");
  ASSERT_TRUE(paneShows("session-ended")) << pane();
  EXPECT_EQ(Slurp(d("QORM/RUNS.TXT")), "2");
  EXPECT_EQ(Slurp(emuLog), c("EMU").string() + " -F\n");
  EXPECT_EQ(Slurp(d("QORM/PWD.TXT")), d("QORM").string() + "\n" + d("QORM").string() + "\n");
  EXPECT_EQ(Slurp(d("QORM/Q$$.BAT")), "\r\n");
  EXPECT_EQ(pane().find("Batch file missing"), std::string::npos) << pane();
}

}  // namespace
