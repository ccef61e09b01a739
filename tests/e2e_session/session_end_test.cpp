// How the session ends: the program's exit status becomes the session's, a
// reason for an early end is shown on the normal screen after the terminal is
// restored, a signal to the session or to the program while a player runs
// takes the whole tree along, and QORM.EXE at the start or on the restart
// batch's last line is the program even beside a DOS file of that name.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "qorm_files.h"
#include "tmux_pane.h"

namespace {

using e2e::FirstChildOf;
using e2e::Slurp;
using e2e::kMainScreenMark;
namespace fs = std::filesystem;

constexpr int kDmpDefaultDir = 5;

// A process's state letter, parent, process group and start time (clock
// ticks after boot), from /proc ('?' and zeros when it is gone).
struct ProcState {
  char state = '?';
  pid_t parent = 0;
  pid_t group = 0;
  unsigned long long started = 0;
};
ProcState StateOf(pid_t pid) {
  const std::string stat = Slurp("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  // After the name: state, ppid, pgrp, then 16 fields up to starttime.
  ProcState p;
  int ppid = 0, pgrp = 0;
  if (std::sscanf(stat.c_str() + close + 1,
                  " %c %d %d %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu", &p.state,
                  &ppid, &pgrp, &p.started) != 4)
    return {};
  p.parent = ppid;
  p.group = pgrp;
  return p;
}
pid_t ParentOf(pid_t pid) { return StateOf(pid).parent; }

// Ended: no such process, only its zombie waiting to be reaped, or its pid
// taken by a newer process (pids wrap quickly while the machine is busy).
bool Gone(pid_t pid, unsigned long long started) {
  const ProcState p = StateOf(pid);
  return p.parent == 0 || p.state == 'Z' || p.started != started;
}

// No process of the group is left running. A zombie does not count: where
// the session was killed outright its processes go to the system's first
// process, which may take a second or two to reap them.
bool GroupGone(pid_t group) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const ProcState p = StateOf(std::atoi(name.c_str()));
    if (p.group == group && p.state != 'Z') return false;
  }
  return true;
}

// The process has started a child (from its main thread).
bool HasChild(pid_t pid) {
  const std::string id = std::to_string(pid);
  return !Slurp("/proc/" + id + "/task/" + id + "/children").empty();
}

// --- The program's end becomes the session's ----------------------------------

struct EndCase {
  const char* name;
  std::string program;  // the body of a sh script standing in for the program
  int status;
  std::string shown;  // on the normal screen afterwards ("" : no "QORM:" line)
};

// clang-format off
const EndCase kEnds[] = {
    {"OrderlyEnd", "exit 0", 0, ""},
    {"ExitStatus", "exit 3", 3, "QORM: the program ended with exit status 3"},
    {"Segfault", "kill -SEGV $$", 128 + SIGSEGV, "QORM: the program ended on signal 11"},
    {"Abort", "kill -ABRT $$", 128 + SIGABRT, "QORM: the program ended on signal 6"},
    {"Killed", "kill -KILL $$", 128 + SIGKILL, "QORM: the program ended on signal 9"},
};
// clang-format on

void PrintTo(const EndCase& k, std::ostream* out) { *out << k.name; }

class ProgramEnd : public e2e::SessionPane, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ProgramEnd, IsTheSessionsStatusWithItsReasonOnTheNormalScreen) {
  const EndCase& k = GetParam();
  // A DOS file QORM.EXE in the start directory, which cannot run on this host:
  // QORM.EXE still names the program.
  write(d("QORM/QORM.EXE"), "MZ an old DOS program");
  write(file("program.sh"), "#!/bin/sh\necho \"program ran $*\" >>" + e2e::ShellWord(file("program.log")) + "\n" + k.program + "\n", true);
  startSession(d("QORM"), "QORM_PROGRAM_STANDIN=" + e2e::ShellWord(file("program.sh")), "--here");
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(exitStatus(), k.status);
  EXPECT_EQ(Slurp(file("program.log")), "program ran \n");
  // The alternate screen is gone: what the pane shows now is the normal screen.
  const std::string normal = paneWithHistory();
  if (k.shown.empty())
    EXPECT_EQ(normal.find("QORM:"), std::string::npos) << normal;
  else
    EXPECT_NE(normal.find(k.shown), std::string::npos) << normal;
  EXPECT_EQ(stream().find("Cannot run"), std::string::npos);
  expectTerminalSane();
}

INSTANTIATE_TEST_SUITE_P(Session, ProgramEnd, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SessionWithoutTerminal, SaysTheProgramNeedsOneAndFails) {
  char tmpl[] = "/tmp/qorm-e2e-noterm-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  const std::string command = "cd " + e2e::ShellWord(dir) + " && QORM_DRIVES=" +
                              e2e::ShellWord("C=" + dir.string()) + " setsid -w " + e2e::ShellWord(QORM_BIN) +
                              " --here </dev/null >/dev/null 2>err; echo $? >status";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(Slurp(dir / "status"), "1\n");
  EXPECT_EQ(Slurp(dir / "err"), "QORM needs a terminal: no /dev/tty\n");
  fs::remove_all(dir);
}

// --- A restart beside a DOS file QORM.EXE ------------------------------------------

class Restart : public e2e::SessionPane {};

TEST_F(Restart, BatchStartsTheProgramBesideADosFileOfItsName) {
  fs::create_directories(d("QORM"));
  write(d("QORM/QORM.EXE"), "MZ an old DOS program");
  standIn(c("EMU/ULTRAMID.EXE"), file("emu.log"));
  startSession(d("QORM"), "QORM_PROGRAM_STANDIN=" + e2e::ShellWord(PROBE_BIN), "--here");
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(Slurp(d("QORM/PROBE.LOG")), "run 1 in D:\\QORM args:\nrun 2 in D:\\QORM args: /NOSCREEN\n");
  EXPECT_NE(Slurp(file("emu.log")).find("run:ULTRAMID.EXE"), std::string::npos);
  EXPECT_EQ(stream().find("Cannot run"), std::string::npos);
}

// --- The binaries the session names ------------------------------------------

// The session names the program's and the interpreter's binaries for what it
// runs itself: names an outer session (or anyone) left in the environment
// would run another binary as QORM.EXE or as the DOS prompt.
class OwnBinaries : public e2e::SessionPane {};

TEST_F(OwnBinaries, NamesLeftInTheEnvironmentAreNotTaken) {
  fs::create_directories(d("QORM"));
  write(file("elsewhere.sh"), "#!/bin/sh\necho elsewhere ran >>" + e2e::ShellWord(file("elsewhere.log")) + "\n", true);
  write(file("program.sh"),
        "#!/bin/sh\necho \"$QORM_EXE|$QORM_DOSSHELL\" >" + e2e::ShellWord(file("named.log")) + "\n", true);
  const std::string elsewhere = e2e::ShellWord(file("elsewhere.sh"));
  startSession(d("QORM"),
               "QORM_PROGRAM_STANDIN=" + e2e::ShellWord(file("program.sh")) + " QORM_EXE=" + elsewhere +
                   " QORM_DOSSHELL=" + elsewhere,
               "--here");
  ASSERT_TRUE(sessionEnded());
  const fs::path built = fs::canonical(QORM_BIN).parent_path();
  EXPECT_EQ(Slurp(file("named.log")), (built / "qorm-program").string() + "|" + (built / "dosshell").string() + "\n");
  EXPECT_FALSE(fs::exists(file("elsewhere.log")));
}

// --- Signals while a player runs -----------------------------------------------

struct SignalCase {
  int signal;
  bool toProgram;  // else to the session
};

void PrintTo(const SignalCase& k, std::ostream* out) {
  *out << sigabbrev_np(k.signal) << (k.toProgram ? " to the program" : " to the session");
}

std::string SignalCaseName(const ::testing::TestParamInfo<SignalCase>& info) {
  std::string name = sigabbrev_np(info.param.signal);
  return name + (info.param.toProgram ? "ToTheProgram" : "ToTheSession");
}

class Playing : public e2e::SessionPane {
 protected:
  // The main screen with DMP chosen and C:\MODS\A.MOD listed, DMP.EXE being
  // the sh script player.
  void startMainScreen(const std::string& player) {
    writeDmpTree("#!/bin/sh\n" + player);
    startSession(c("QORM"), "");
  }
  // Alt+P plays the module with a player that runs a child of its own and
  // waits for it. Returns the player's pid once that child runs: a sh script
  // holds back a Ctrl+C that comes while it forks, and the child it forks
  // then never gets it.
  pid_t startPlaying() {
    startMainScreen("echo $$ >" + e2e::ShellWord(file("player.pid")) + ".new\nmv " +
                    e2e::ShellWord(file("player.pid")) + ".new " + e2e::ShellWord(file("player.pid")) +
                    "\necho playing\nsleep 30\necho played >" + e2e::ShellWord(file("played")) + "\n");
    if (!shows(kMainScreenMark)) return 0;
    keys("M-p");
    if (!exists(file("player.pid"))) return 0;
    const pid_t player = std::atoi(Slurp(file("player.pid")).c_str());
    return waitFor([&] { return HasChild(player); }) ? player : 0;
  }
};

// A double click on a module plays it once the second press is released, so
// no release reaches the player (it reads what arrives for a second), even
// when the user lets go late.
TEST_F(Playing, DoubleClickPlaysOnTheReleaseAndThePlayerGetsNoMouseBytes) {
  startMainScreen("echo started >" + e2e::ShellWord(file("started")) +
                  "\nstty -icanon -echo min 0 time 10\ndd bs=64 count=1 of=" + e2e::ShellWord(file("got")) +
                  " 2>/dev/null\nstty icanon echo\necho done >" + e2e::ShellWord(file("played")) + "\n");
  ASSERT_TRUE(shows("A.MOD"));
  const auto [col, row] = cellOf("A.MOD");
  ASSERT_GE(col, 0);
  // Two presses on the same entry, three columns apart; the second released late.
  tmux("send-keys -t e2e -H " + mouseHex(col, row, true) + mouseHex(col, row, false) + mouseHex(col + 3, row, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_FALSE(fs::exists(file("started"))) << "the player started before the release";
  tmux("send-keys -t e2e -H " + mouseHex(col + 3, row, false));
  ASSERT_TRUE(exists(file("played")));
  EXPECT_EQ(Slurp(file("got")), "") << "the player read mouse bytes";
  ASSERT_TRUE(shows(kMainScreenMark));
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
}

// A press on Exit QORM, moved away before the release, backs out; a click exits.
TEST_F(Playing, ButtonActsOnTheReleaseOverIt) {
  startMainScreen("exit 0\n");
  ASSERT_TRUE(shows("Exit QORM"));
  const auto [col, row] = cellOf("Exit QORM");
  ASSERT_GE(col, 0);
  tmux("send-keys -t e2e -H " + mouseHex(col, row, true) + mouseHex(5, 12, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(shows(kMainScreenMark)) << "backed out of the click";
  tmux("send-keys -t e2e -H " + mouseHex(col, row, true) + mouseHex(col + 2, row, false));
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(exitStatus(), 0);
}

TEST_F(Playing, CtrlCEndsThePlayerAndTheMainScreenComesBack) {
  const pid_t player = startPlaying();
  ASSERT_GT(player, 0);
  const unsigned long long started = StateOf(player).started;
  keys("C-c");
  EXPECT_TRUE(waitFor([&] { return Gone(player, started); })) << "the player runs on";
  EXPECT_TRUE(shows(kMainScreenMark));
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_FALSE(fs::exists(file("played")));
  expectTerminalSane();
}

class SignalWhilePlaying : public Playing, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalWhilePlaying, LeavesNoProcessBehindAndASaneTerminal) {
  const SignalCase& k = GetParam();
  const pid_t player = startPlaying();
  ASSERT_GT(player, 0);
  const pid_t program = ParentOf(player);  // a lone player runs in place of the swap kernel's child
  const pid_t session = ParentOf(program);
  ASSERT_GT(session, 1);
  ASSERT_EQ(getpgid(session), session) << "the session leads the group of its processes";
  const unsigned long long playerStarted = StateOf(player).started;
  const unsigned long long programStarted = StateOf(program).started;
  const unsigned long long sessionStarted = StateOf(session).started;

  ASSERT_EQ(::kill(k.toProgram ? program : session, k.signal), 0);
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(exitStatus(), 128 + k.signal);
  EXPECT_TRUE(waitFor([&] {
    return Gone(player, playerStarted) && Gone(program, programStarted) && Gone(session, sessionStarted);
  }));
  EXPECT_TRUE(waitFor([&] { return GroupGone(session); })) << "a process of the session is left";
  EXPECT_FALSE(fs::exists(file("played")));
  if (k.toProgram) {
    EXPECT_NE(paneWithHistory().find("QORM: the program ended on signal " + std::to_string(k.signal)),
              std::string::npos)
        << paneWithHistory();
  }
  expectTerminalSane();
}

// A player that ignores the signal (as a shell script does while it starts its
// next command) is killed once the grace time is over: nothing is left running.
TEST_F(Playing, SignalEndsAPlayerThatIgnoresIt) {
  startMainScreen("trap '' INT TERM HUP\necho $$ >" + e2e::ShellWord(file("player.pid")) +
                  "\nsleep 30\necho played >" + e2e::ShellWord(file("played")) + "\n");
  ASSERT_TRUE(shows(kMainScreenMark));
  keys("M-p");
  ASSERT_TRUE(waitFor([&] { return Slurp(file("player.pid")).find('\n') != std::string::npos; }));
  const pid_t player = std::atoi(Slurp(file("player.pid")).c_str());
  const pid_t session = ParentOf(ParentOf(player));  // the player runs in place of the swap child
  ASSERT_GT(session, 1);
  ASSERT_EQ(getpgid(session), session);
  ASSERT_EQ(::kill(session, SIGINT), 0);
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(exitStatus(), 128 + SIGINT);
  EXPECT_TRUE(waitFor([&] { return GroupGone(session); })) << "a process of the session is left";
  EXPECT_FALSE(fs::exists(file("played")));
  expectTerminalSane();
}

// kill -9 of the session: it can pass nothing on, yet every process below it
// ends with it (the program and the player, and the player's own child) within
// two seconds, and the terminal is put back by the last of QORM's to go.
TEST_F(Playing, KillOfTheSessionEndsEveryProcessBelowItAndPutsTheTerminalBack) {
  const pid_t player = startPlaying();
  ASSERT_GT(player, 0);
  const pid_t child = FirstChildOf(player);
  const pid_t program = ParentOf(player);
  const pid_t session = ParentOf(program);
  ASSERT_GT(child, 0);
  ASSERT_GT(session, 1);
  const unsigned long long childStarted = StateOf(child).started;
  const unsigned long long playerStarted = StateOf(player).started;
  const unsigned long long programStarted = StateOf(program).started;
  ASSERT_EQ(::kill(session, SIGKILL), 0);
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(exitStatus(), 128 + SIGKILL);
  EXPECT_TRUE(e2e::WaitFor([&] {
    return Gone(child, childStarted) && Gone(player, playerStarted) && Gone(program, programStarted) &&
           GroupGone(session);
  },
                           std::chrono::seconds(2)))
      << "a process of the session or the player's child is left";
  EXPECT_FALSE(fs::exists(file("played")));
  expectTerminalSane();
  EXPECT_EQ(paneFormat("#{alternate_on}"), "0") << "the session's screen is left on";
}

// The session's private files (the keyboard page, the prompt history, the
// end reasons) are QORM's own: a player started by Alt+P has none of them.
TEST_F(Playing, APlayerGetsNoneOfTheSessionsPrivateFiles) {
  startMainScreen("ls -l /proc/$$/fd/ >" + e2e::ShellWord(file("fds")) + "\necho done >" +
                  e2e::ShellWord(file("played")) + "\n");
  ASSERT_TRUE(shows(kMainScreenMark));
  keys("M-p");
  ASSERT_TRUE(exists(file("played")));
  const std::string fds = Slurp(file("fds"));
  EXPECT_NE(fds.find(" 0 -> "), std::string::npos) << fds;
  EXPECT_EQ(fds.find("memfd:"), std::string::npos) << fds;
  ASSERT_TRUE(shows(kMainScreenMark));
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
}

// kill -9 of the session while the program shows its main screen: the
// program ends too and puts the terminal back.
TEST_F(Playing, KillOfTheSessionAtTheMainScreenEndsTheProgramAndPutsTheTerminalBack) {
  startMainScreen("exit 0\n");
  ASSERT_TRUE(shows(kMainScreenMark));
  const pid_t session = std::atoi(tmux("display-message -p -t e2e '#{pane_pid}'").c_str());
  ASSERT_GT(session, 1);
  const pid_t qorm = FirstChildOf(session);  // the pane's shell runs qorm
  ASSERT_GT(qorm, 1);
  const pid_t program = FirstChildOf(qorm);
  ASSERT_GT(program, 1);
  const unsigned long long programStarted = StateOf(program).started;
  ASSERT_EQ(::kill(qorm, SIGKILL), 0);
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(exitStatus(), 128 + SIGKILL);
  EXPECT_TRUE(e2e::WaitFor([&] { return Gone(program, programStarted) && GroupGone(qorm); },
                           std::chrono::seconds(2)));
  expectTerminalSane();
  EXPECT_EQ(paneFormat("#{alternate_on}"), "0") << "the session's screen is left on";
}

// What a player leaves running when it ends (a child in the background, one
// that even ignores SIGTERM) is ended after a short grace; QORM carries on.
TEST_F(Playing, WhatAPlayerLeftRunningIsEndedAfterItEnds) {
  const std::string pidFile = e2e::ShellWord(file("child.pid"));
  startMainScreen("sh -c \"trap '' TERM; echo \\$\\$ >" + pidFile + ".new; mv " + pidFile + ".new " + pidFile +
                  "; while :; do sleep 1; done\" &\nwhile [ ! -e " + pidFile + " ]; do sleep 0.01; done\nexit 0\n");
  ASSERT_TRUE(shows(kMainScreenMark));
  keys("M-p");
  ASSERT_TRUE(exists(file("child.pid")));
  const pid_t child = std::atoi(Slurp(file("child.pid")).c_str());
  ASSERT_GT(child, 0);
  const unsigned long long started = StateOf(child).started;
  EXPECT_TRUE(e2e::WaitFor([&] { return Gone(child, started); }, std::chrono::seconds(3)))
      << "the player's child outlived it";
  EXPECT_TRUE(shows(kMainScreenMark));
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(exitStatus(), 0);
}

std::vector<SignalCase> AllSignalCases() {
  std::vector<SignalCase> cases;
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGABRT})
    for (bool toProgram : {false, true}) cases.push_back({sig, toProgram});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Session, SignalWhilePlaying, ::testing::ValuesIn(AllSignalCases()), SignalCaseName);

}  // namespace

namespace {

// --- A terminal whose locale is not UTF-8 ---------------------------------------

class NarrowLocale : public e2e::SessionPane {};

TEST_F(NarrowLocale, MainScreenSendsOnlyAsciiAndTheLineDrawingSet) {
  write(c("QORM/QORM1.DAT"), e2e::ScreenImage("SPLASH"));
  write(c("QORM/QORM.DAT"), e2e::Record({{kDmpDefaultDir, "C:\\MODS"}}));
  write(c("MODS/A.MOD"), "module");
  startSession(c("QORM"), "LC_ALL=en_US.ISO-8859-1");
  ASSERT_TRUE(shows(kMainScreenMark));
  // tmux keeps line-drawing cells as their ASCII letters: the layout, cell for cell.
  EXPECT_EQ(row(0), "l" + std::string(28, ' ') + "QORM v1.00 - Wavernook" + std::string(28, ' ') + "k");
  EXPECT_EQ(row(2).substr(0, 33), "x  l Choose Player qqqqqqqqqqqqk ");
  EXPECT_EQ(row(3).substr(0, 32), "x  x (~) DMP (MOD Player)      x");
  for (int r = 1; r < 24; ++r) {
    const std::string line = row(r);
    ASSERT_EQ(line.size(), 80u) << r;
    EXPECT_EQ(line.front(), 'x') << r;
    EXPECT_EQ(line.back(), 'x') << r;
  }
  EXPECT_EQ(row(24), "m" + std::string(78, 'q') + "j");
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  const std::string sent = stream();
  for (size_t i = 0; i < sent.size(); ++i)
    ASSERT_LT(static_cast<unsigned char>(sent[i]), 0x80) << "byte " << i << " of what the pane got";
  EXPECT_NE(sent.find("\x1b(0"), std::string::npos) << "the frame is drawn with the line-drawing set";
}

}  // namespace
