// Ctrl+Z while a program has the terminal: under a parent that cannot resume a
// stopped job (a shell script, the pane's own process) the stop is undone at
// once and the program carries on; under an interactive shell with job control
// the whole session stops as one job, the shell has a sane terminal, and `fg`
// brings back the program and then QORM's screen.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tmux_pane.h"

namespace {

using e2e::ShellWord;
using e2e::Slurp;
using e2e::kMainScreenMark;

constexpr const char* kPrompt = "QORM DOS - C:\\QORM>";

class Stops : public e2e::SessionPane {
 protected:
  void SetUp() override {
    SessionPane::SetUp();
    if (IsSkipped()) return;
    writeDmpTree(playerScript());
  }

  // The player reads single keys, plays until the test lets it finish, and
  // then tells its terminal's modes.
  std::string playerScript() {
    return "#!/bin/sh\nstty -icanon\necho started >>" + ShellWord(file("player.log")) + "\nwhile [ ! -e " +
           ShellWord(file("go")) + " ]; do sleep 0.05; done\nstty -a >" + ShellWord(file("player.stty")) +
           "\necho PLAYED-ON-TO-THE-END\necho finished >>" + ShellWord(file("player.log")) + "\n";
  }
  // The player behind a wrapper that catches the stop itself: only the
  // player, whose parent does not look, stops.
  void wrapPlayer() {
    write(c("GUS/PLAYER.SH"), playerScript(), true);
    write(c("GUS/DMP.EXE"), "#!/bin/sh\ntrap true TSTP\n" + ShellWord(c("GUS/PLAYER.SH").string()) + "\n", true);
  }

  std::string playerLog() { return Slurp(file("player.log")); }
  // The player's terminal was still in its own single-key mode as it ended.
  bool playerKeptItsModes() {
    const std::vector<std::string> modes = e2e::SttyModes(Slurp(file("player.stty")));
    return std::find(modes.begin(), modes.end(), "-icanon") != modes.end();
  }
  bool playerSays(const std::string& line) {
    return waitFor([&] { return playerLog().find(line) != std::string::npos; });
  }
  void letPlayerFinish() { write(file("go"), ""); }

  // QORM as the pane's own process: a session leader, whose group the kernel
  // never stops for the terminal.
  void startAsPaneProcess() {
    newPane("-c " + ShellWord(c("QORM").string()), "exec env QORM_DRIVES=" + ShellWord(drives()) + " " +
                                                       ShellWord(QORM_BIN));
  }

  // An interactive bash with job control in the pane.
  void startInteractiveShell() {
    newPane("", "env HISTFILE=/dev/null PS1='jc$ ' bash --norc --noprofile -i");
    ASSERT_TRUE(shows("jc$"));
  }

  // QORM run by an interactive shell with job control, its DOS prompt open.
  void openDosPromptUnderAJobControlShell() {
    startInteractiveShell();
    type("cd " + ShellWord(c("QORM").string()) + " && QORM_DRIVES=" + ShellWord(drives()) + " " + ShellWord(QORM_BIN));
    ASSERT_TRUE(shows(kMainScreenMark));
    keys("M-f");
    ASSERT_TRUE(shows("DOS Command Prompt"));
    keys("d");
    ASSERT_TRUE(shows(kPrompt));
  }

  std::string drives() const { return "C=" + c().string() + ";D=" + d().string(); }

  void newPane(const std::string& options, const std::string& command) {
    write(file("tmux.conf"), "set-option -g status off\nset-option -g remain-on-exit on\n");
    const std::string cmd = "tmux -L " + socket_ + " -f " + ShellWord(file("tmux.conf")) +
                            " new-session -d -s e2e -x 80 -y 25 " + options + " " + ShellWord(command);
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
};

// --- No parent that could resume it: the stop is undone --------------------------

enum class Parent { kShellScript,
                    kPaneProcess };
enum class Runs { kPlayer,
                  kWrappedPlayer,
                  kAtDosPrompt };

struct UndoneCase {
  const char* name;
  Parent parent;
  Runs runs;
};

// clang-format off
const UndoneCase kUndone[] = {
    {"PlayerUnderAShellScript", Parent::kShellScript, Runs::kPlayer},
    {"WrappedPlayerUnderAShellScript", Parent::kShellScript, Runs::kWrappedPlayer},
    {"DosPromptProgramUnderAShellScript", Parent::kShellScript, Runs::kAtDosPrompt},
    {"PlayerAsThePanesProcess", Parent::kPaneProcess, Runs::kPlayer},
};
// clang-format on

void PrintTo(const UndoneCase& k, std::ostream* out) { *out << k.name; }

class StopUndone : public Stops, public ::testing::WithParamInterface<UndoneCase> {};

TEST_P(StopUndone, TheProgramCarriesOnAndQormComesBack) {
  const UndoneCase& k = GetParam();
  if (k.runs == Runs::kWrappedPlayer) wrapPlayer();
  if (k.parent == Parent::kShellScript)
    startSession(c("QORM"), "");
  else
    startAsPaneProcess();
  ASSERT_TRUE(shows(kMainScreenMark));
  if (k.runs != Runs::kAtDosPrompt) {
    keys("M-p");
  } else {
    keys("M-f");
    ASSERT_TRUE(shows("DOS Command Prompt"));
    keys("d");
    ASSERT_TRUE(shows(kPrompt));
    type("\\GUS\\DMP");
  }
  ASSERT_TRUE(playerSays("started"));
  keys("C-z");
  ASSERT_TRUE(shows("^Z")) << "the terminal took Ctrl+Z as its stop key";
  letPlayerFinish();
  ASSERT_TRUE(playerSays("finished")) << "the player was left stopped";
  EXPECT_TRUE(playerKeptItsModes());

  if (k.runs == Runs::kAtDosPrompt) {
    ASSERT_TRUE(waitFor([&] { return pane().rfind(kPrompt) > pane().find("^Z"); })) << pane();
    type("EXIT");
  }
  ASSERT_TRUE(waitFor([&] { return cells(0, 29, 22) == "QORM v1.00 - Wavernook"; })) << pane();
  EXPECT_TRUE(shows(kMainScreenMark));
  keys("Escape");
  if (k.parent == Parent::kPaneProcess) {
    // (tmux does not always have the status of a pane's own process to show.)
    EXPECT_TRUE(waitFor([&] { return paneFormat("#{pane_dead}") == "1"; })) << "Esc did not end QORM";
    return;
  }
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(exitStatus(), 0);
  expectTerminalSane();
}

INSTANTIATE_TEST_SUITE_P(Parents, StopUndone, ::testing::ValuesIn(kUndone),
                         [](const auto& info) { return std::string(info.param.name); });

// --- An interactive shell with job control: the session stops as one job -------

TEST_F(Stops, FromAJobControlShellTheSessionStopsAsOneJobAndFgResumesIt) {
  startInteractiveShell();
  type("cd " + ShellWord(c("QORM").string()) + " && stty -a >" + ShellWord(file("stty.before")) +
       " && QORM_DRIVES=" + ShellWord(drives()) + " " + ShellWord(QORM_BIN));
  ASSERT_TRUE(shows(kMainScreenMark));
  // On QORM's own screen Ctrl+Z is a key like any other: nothing stops, and
  // the next key still reaches QORM.
  keys("C-z");
  keys("M-p");
  ASSERT_TRUE(playerSays("started"));
  keys("C-z");
  ASSERT_TRUE(shows("Stopped")) << "the shell did not get its job back";
  ASSERT_TRUE(shows("jc$"));
  // The shell has its terminal as it expects, off QORM's screen.
  EXPECT_EQ(paneFormat("#{alternate_on}"), "0");
  type("stty -a >" + ShellWord(file("stty.stopped")));
  ASSERT_TRUE(waitFor([&] { return !e2e::SttyModes(Slurp(file("stty.stopped"))).empty(); }));
  EXPECT_EQ(e2e::SttyModes(Slurp(file("stty.stopped"))), e2e::SttyModes(Slurp(file("stty.before"))));

  // The player goes on on the normal screen, where it was writing; what it
  // writes from there is among its output that Ctrl+O shows.
  type("fg");
  ASSERT_TRUE(shows("QORM_DRIVES=")) << "the shell's fg did not echo the job";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(paneFormat("#{alternate_on}"), "0") << "the player was taken off its screen";
  letPlayerFinish();
  ASSERT_TRUE(playerSays("finished"));
  EXPECT_TRUE(playerKeptItsModes()) << "the player has the shell's modes";
  ASSERT_TRUE(waitFor([&] { return cells(0, 29, 22) == "QORM v1.00 - Wavernook"; })) << pane();
  EXPECT_TRUE(shows(kMainScreenMark));
  EXPECT_EQ(paneFormat("#{alternate_on}"), "1");
  keys("C-o");
  ASSERT_TRUE(waitFor([&] { return paneFormat("#{alternate_on}") == "0"; }));
  EXPECT_TRUE(shows("PLAYED-ON-TO-THE-END")) << pane();
  keys("Space");
  ASSERT_TRUE(waitFor([&] { return paneFormat("#{alternate_on}") == "1"; }));
  ASSERT_TRUE(shows(kMainScreenMark));

  keys("Escape");
  ASSERT_TRUE(waitFor([&] { return paneFormat("#{alternate_on}") == "0"; }));
  type("stty -a >" + ShellWord(file("stty.after")) + "; echo SESSION-ENDED-$((6*7))");
  ASSERT_TRUE(sessionEnded());
  expectTerminalSane();
}

// The same stop while a program runs at the DOS prompt: after fg the program
// and then the prompt go on on the normal screen, and EXIT brings QORM back.
TEST_F(Stops, FromAJobControlShellTheDosPromptGoesOnOnItsScreenAfterFg) {
  ASSERT_NO_FATAL_FAILURE(openDosPromptUnderAJobControlShell());
  type("\\GUS\\DMP");
  ASSERT_TRUE(playerSays("started"));
  keys("C-z");
  ASSERT_TRUE(shows("Stopped")) << "the shell did not get its job back";
  type("fg");
  ASSERT_TRUE(shows("QORM_DRIVES=")) << "the shell's fg did not echo the job";
  letPlayerFinish();
  ASSERT_TRUE(playerSays("finished"));
  ASSERT_TRUE(waitFor([&] { return pane().rfind(kPrompt) > pane().find("PLAYED-ON-TO-THE-END"); })) << pane();
  EXPECT_EQ(paneFormat("#{alternate_on}"), "0") << "the prompt was taken off its screen";
  type("EXIT");
  ASSERT_TRUE(waitFor([&] { return cells(0, 29, 22) == "QORM v1.00 - Wavernook"; })) << pane();
  EXPECT_EQ(paneFormat("#{alternate_on}"), "1");
  keys("Escape");
  ASSERT_TRUE(waitFor([&] { return paneFormat("#{alternate_on}") == "0"; }));
}

// A stop from outside while the DOS prompt waits for a line (Ctrl+Z there is
// a character of the line): on fg the prompt and the half-typed line are back
// at once, and the next keys go on editing it.
TEST_F(Stops, AStopFromOutsideAtTheDosPromptRedrawsTheLineOnFg) {
  ASSERT_NO_FATAL_FAILURE(openDosPromptUnderAJobControlShell());
  tmux("send-keys -t e2e -l 'echo half'");
  const std::string line = std::string(kPrompt) + "echo half";
  ASSERT_TRUE(shows(line)) << pane();
  std::string job = e2e::Output("ps -o tpgid= -p " + paneFormat("#{pane_pid}"));
  job.erase(std::remove(job.begin(), job.end(), ' '), job.end());
  ASSERT_EQ(std::system(("kill -TSTP -" + job).c_str()), 0) << job;
  ASSERT_TRUE(shows("Stopped")) << pane();
  type("fg");
  ASSERT_TRUE(waitFor([&] { return pane().rfind(line) != std::string::npos && pane().rfind(line) > pane().find("Stopped"); }))
      << pane();
  tmux("send-keys -t e2e -l ly");
  keys("Enter");
  ASSERT_TRUE(shows("\nhalfly\n")) << pane();
  type("EXIT");
  ASSERT_TRUE(waitFor([&] { return cells(0, 29, 22) == "QORM v1.00 - Wavernook"; })) << pane();
  keys("Escape");
  ASSERT_TRUE(waitFor([&] { return paneFormat("#{alternate_on}") == "0"; }));
}

}  // namespace
