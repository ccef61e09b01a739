// DOS programs in DOSBox, with a stand-in DOSBox (QORM_DOSBOX) that records
// what it was given: the argument vector, the configuration (drives, current
// directories, the loader), the command tail handed over, that the private
// files are gone afterwards, and every reason a run cannot happen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "platform/run/dosbox_view.h"
#include "platform/process/process.h"
#include "platform/shell/shell.h"
#include "shell/temp_drive.h"
#include "support/dos_programs.h"
#include "support/e2e_util.h"

namespace {

namespace fs = std::filesystem;
using testing_drive::CaptureStdout;
using testing_drive::TempDrives;
using e2e::Slurp;

// The stand-in keeps its arguments, a copy of the last configuration and of
// the loader's files, where each drive link points, its LD_PRELOAD and a
// copy of the library it names first when that is one QORM handed over, and ends as the
// loader does after the program (FAKE_CODE its return code); FAKE_MODE makes
// it fail as DOSBox does when SDL cannot start, or as the loader does when DOS
// refuses the program, end before running anything, end while the program
// runs (closed by the user, or quitting with status 3), fail as a terminal
// library does on a terminal it does not know, or hang as a DOS program that
// never ends does (also deaf to SIGTERM).
constexpr const char* kFakeDosBox = R"SH(#!/bin/sh
out=$FAKE_OUT
for a in "$@"; do echo "$a"; done > "$out/args"
conf=
while [ $# -gt 0 ]; do [ "$1" = -conf ] && conf=$2; shift; done
dir=$(dirname "$conf")
cp "$conf" "$out/conf"
cp "$dir/RUN/QORMRUN.DAT" "$out/data"
cp "$dir/RUN/QORMRUN.COM" "$out/loader"
for l in "$dir"/?; do echo "$(basename "$l") $(readlink "$l")"; done > "$out/links"
echo "$dir" > "$out/dir"
ls -l /proc/$$/fd/ > "$out/fds"
(cd "$dir" && find ? -printf '%p %l\n' | LC_ALL=C sort) > "$out/tree"
echo "${LD_PRELOAD-}" > "$out/preload"
rm -f "$out/preloaded"
case "${LD_PRELOAD-}" in /proc/self/fd/*) cp "${LD_PRELOAD%%:*}" "$out/preloaded" ;; esac
case "$FAKE_MODE" in
  sdl) echo "DOSBox version 0.74-3"; echo "Exit to error: Can't init SDL No available video device" ;;
  dos) printf '\013' > "$dir/RUN/QORMRUN.ERR" ;;
  hang) exec sleep 30 ;;
  deaf) trap '' TERM; echo $$ > "$out/pid"; while :; do sleep 0.1; done ;;
  none) ;;
  closed) printf x > "$dir/RUN/QORMRUN.RUN" ;;
  quits) printf x > "$dir/RUN/QORMRUN.RUN"; printf 'ALSA lib noise\nDOSBox\033 gave up\a\n\n' >&2; exit 3 ;;
  term) echo "DOSBox version 0.74-3"; echo "Error opening terminal: xterm-kitty." >&2; exit 1 ;;
  *) printf "\\$(printf %03o "${FAKE_CODE:-0}")" > "$dir/RUN/QORMRUN.RET" ;;
esac
echo "ALSA lib noise" >&2
)SH";

class DosBoxRun : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = drives_.host('C').parent_path() / "fake";
    fs::create_directories(out_);
    drives_.write('D', "BIN/DOSBOX", kFakeDosBox, true);
    setenv("QORM_DOSBOX", drives_.host('D', "BIN/DOSBOX").c_str(), 1);
    setenv("FAKE_OUT", out_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("QORM_DOSBOX_CONF");
    unsetenv("FAKE_MODE");
    drives_.write('C', "GUS/DMP.EXE", "MZ\x90\x00");
    drives_.mkdir('C', "QORM");
    drives_.mkdir('D', "MODS");
  }
  void TearDown() override {
    for (const char* v : {"QORM_DOSBOX", "FAKE_OUT", "SDL_VIDEODRIVER", "QORM_DOSBOX_CONF", "FAKE_MODE"})
      unsetenv(v);
  }
  // Runs the line in C:\QORM (D: in \MODS); returns what the interpreter printed.
  std::string run(const std::string& line) {
    dos::changeDir("D:\\MODS");
    dos::changeDir("C:\\QORM");
    dos::setCurrentDrive('C');
    CaptureStdout capture;
    interpreter_.runLine(line);
    return capture.text();
  }
  std::string fake(const char* name) { return Slurp(out_ / name); }
  bool fakeRan() { return fs::exists(out_ / "args"); }

  TempDrives drives_;
  fs::path out_;
  shell::Interpreter interpreter_;
};

TEST_F(DosBoxRun, DrivesDirectoriesAndTheExactTailReachDosBoxAndNothingIsLeftBehind) {
  const std::string user = (out_ / "mine.conf").string();
  std::ofstream(user) << "[cpu]\ncycles=max\n";
  setenv("QORM_DOSBOX_CONF", user.c_str(), 1);
  // E: is mapped but its directory is missing: not ready, so not mounted.
  const std::string map = std::string(std::getenv("QORM_DRIVES")) + ";E=/nonexistent/qorm";
  setenv("QORM_DRIVES", map.c_str(), 1);
  dos::configureFromEnvironment();

  unsetenv("QORM_DOSBOX_TEST_FD");
  process::keepSessionFile("QORM_DOSBOX_TEST_FD", "qorm-dosbox-test");  // none of it reaches DOSBox
  ASSERT_GE(process::sessionFile("QORM_DOSBOX_TEST_FD"), 0);

  EXPECT_EQ(run("C:\\GUS\\DMP.EXE -L  C:\\MODS\\A.MOD       "), "C:\\GUS\\DMP.EXE runs in DOSBox\r\n");
  EXPECT_FALSE(interpreter_.programFailedToStart());

  const fs::path dir = fs::path(fake("dir").substr(0, fake("dir").size() - 1));
  EXPECT_FALSE(fs::exists(dir)) << "the private directory is removed";
  EXPECT_EQ(fake("args"), "-conf\n" + user + "\n-conf\n" + (dir / "dosbox.conf").string() + "\n")
      << "the user's configuration comes first, so QORM's settings win";
  EXPECT_EQ(fake("conf"),
            "[gus]\ngus=true\n\n[autoexec]\n@echo off\n"
            "mount C \"" +
                (dir / "C").string() +
                "\"\n"
                "mount D \"" +
                (dir / "D").string() +
                "\"\n"
                "mount Y \"" +
                (dir / "RUN").string() +
                "\"\n"
                "D:\ncd \\MODS\nC:\ncd \\QORM\ncls\nY:\\QORMRUN.COM\nexit\n");
  EXPECT_EQ(fake("links"), "C " + dos::driveRoot('C') + "\nD " + dos::driveRoot('D') + "\n");
  EXPECT_EQ(fake("fds").find("memfd:"), std::string::npos) << "DOSBox got a session file:\n"
                                                           << fake("fds");

  const std::string tail = " -L  C:\\MODS\\A.MOD       ";
  std::string data(128, '\0');
  data[0] = static_cast<char>(tail.size());
  data.replace(1, tail.size(), tail);
  data[1 + tail.size()] = '\r';
  EXPECT_EQ(fake("data"), data + "C:\\GUS\\DMP.EXE" + '\0');
  const std::string loader = fake("loader");
  EXPECT_NE(loader.find(std::string("Y:\\QORMRUN.DAT\0Y:\\QORMRUN.ERR\0Y:\\QORMRUN.RET\0Y:\\QORMRUN.RUN\0", 60)),
            std::string::npos)
      << "the loader reads and reports on its own drive";
}

// DOSBox drawing in the terminal (the caca and aalib SDL drivers) takes its
// keys as characters, laid out by the terminal (none of DOS's own), and keeps
// the terminal, and gets the library that keeps
// its messages off the picture preloaded before any library of the user's;
// elsewhere it reads nothing there and its LD_PRELOAD is the user's.
TEST_F(DosBoxRun, DrawnInTheTerminalDosBoxTakesTheTerminalsKeysAndKeepsItsMessagesOffIt) {
  struct Case {
    const char* driver;
    bool inTerminal;
  };
  const std::string built = Slurp(DOSBOX_IN_TERMINAL_LIBRARY);
  ASSERT_FALSE(built.empty());
  for (const char* theirs : {"", "libc.so.6"}) {
    setenv("LD_PRELOAD", theirs, 1);
    for (const Case& c : {Case{"dummy", false}, Case{"x11", false}, Case{"caca", true}, Case{"aalib", true}}) {
      setenv("SDL_VIDEODRIVER", c.driver, 1);
      EXPECT_EQ(run("C:\\GUS\\DMP.EXE"), "C:\\GUS\\DMP.EXE runs in DOSBox\r\n") << c.driver;
      const std::string conf = fake("conf");
      EXPECT_EQ(conf.find("[sdl]\nusescancodes=false\n") != std::string::npos, c.inTerminal) << c.driver << conf;
      EXPECT_EQ(conf.find("[dos]\nkeyboardlayout=none\n") != std::string::npos, c.inTerminal) << c.driver << conf;
      EXPECT_NE(conf.find("[autoexec]"), std::string::npos) << c.driver;
      const std::string preload = fake("preload");
      if (!c.inTerminal) {
        EXPECT_EQ(preload, std::string(theirs) + "\n") << c.driver;
        continue;
      }
      EXPECT_TRUE(preload.starts_with("/proc/self/fd/")) << c.driver << preload;
      EXPECT_TRUE(preload.ends_with(*theirs ? std::string(":") + theirs + "\n" : "\n")) << c.driver << preload;
      EXPECT_EQ(std::count(preload.begin(), preload.end(), ':'), *theirs ? 1 : 0) << c.driver << preload;
      EXPECT_TRUE(fake("preloaded") == built) << c.driver << ": DOSBox was not handed the library built";
    }
  }
  unsetenv("LD_PRELOAD");
}

// The DOS program's return code, as the loader notes it, is the error level.
TEST_F(DosBoxRun, TheProgramsReturnCodeIsTheErrorLevel) {
  for (int code : {0, 3, 255}) {
    setenv("FAKE_CODE", std::to_string(code).c_str(), 1);
    EXPECT_EQ(run("C:\\GUS\\DMP.EXE"), "C:\\GUS\\DMP.EXE runs in DOSBox\r\n") << code;
    EXPECT_FALSE(interpreter_.programFailedToStart()) << code;
    EXPECT_EQ(interpreter_.errorLevel(), code);
  }
  unsetenv("FAKE_CODE");
}

// DOSBox closed by the user while the program runs (its window closed, or
// Ctrl+C on the terminal, which SDL takes for the same): no failure, the
// status a shell gives a program ended by Ctrl+C.
TEST_F(DosBoxRun, DosBoxClosedWhileTheProgramRunsIsTheUsersOwnInterrupt) {
  setenv("FAKE_MODE", "closed", 1);
  EXPECT_EQ(run("C:\\GUS\\DMP.EXE"), "C:\\GUS\\DMP.EXE runs in DOSBox\r\n");
  EXPECT_FALSE(interpreter_.programFailedToStart());
  EXPECT_EQ(interpreter_.errorLevel(), 130);
}

// dosshell /C with a DOSBox that runs nothing (QORM_DOSBOX=/bin/false): the
// reason on its output and a failing status, not success.
TEST_F(DosBoxRun, DosshellWithADosBoxThatRunsNothingFails) {
  setenv("QORM_DOSBOX", "/bin/false", 1);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t shell = fork();
  ASSERT_GE(shell, 0);
  if (shell == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    if (chdir(drives_.host('C').c_str()) != 0) _exit(126);
    execl(DOSSHELL_BINARY, DOSSHELL_BINARY, "/C", "C:\\GUS\\DMP.EXE", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(shell, &status, 0), shell);
  EXPECT_EQ(text,
            "C:\\GUS\\DMP.EXE runs in DOSBox\r\nDOSBox (/bin/false) ended with exit status 1 before it ran "
            "C:\\GUS\\DMP.EXE\r\n");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
}

// A standalone dosshell sent SIGTERM while a DOSBox that ignores it runs:
// after the grace time DOSBox is killed, and dosshell ends by the signal.
TEST_F(DosBoxRun, SigtermToDosshellEndsADosBoxThatIgnoresIt) {
  setenv("FAKE_MODE", "deaf", 1);
  const pid_t shell = fork();
  ASSERT_GE(shell, 0);
  if (shell == 0) {
    if (chdir(drives_.host('C').c_str()) != 0) _exit(126);
    execl(DOSSHELL_BINARY, DOSSHELL_BINARY, "/C", "C:\\GUS\\DMP.EXE", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_TRUE(e2e::WaitFor([&] { return fake("pid").find('\n') != std::string::npos; }, std::chrono::seconds(10)));
  const pid_t dosbox = std::atoi(fake("pid").c_str());
  ASSERT_GT(dosbox, 0);
  ASSERT_EQ(kill(shell, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(shell, &status, 0), shell);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(e2e::WaitFor([&] { return kill(dosbox, 0) != 0; }, std::chrono::seconds(3)))
      << "DOSBox outlived dosshell";
}

TEST_F(DosBoxRun, ATailLongerThanDosTakesIsCut) {
  const std::string arg = " " + std::string(200, 'A');
  run("C:\\GUS\\DMP.EXE" + arg);
  const std::string data = fake("data");
  ASSERT_GE(data.size(), 128u);
  EXPECT_EQ(static_cast<unsigned char>(data[0]), 126);
  EXPECT_EQ(data.substr(1, 127), arg.substr(0, 126) + "\r");
}

TEST_F(DosBoxRun, EveryReasonItCannotRunIsOneLineAndCountsAsNotStarted) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string out;
    bool dosboxRuns;
  };
  const std::string program = "C:\\GUS\\DMP.EXE";
  // clang-format off
  const Case cases[] = {
      {"no dosbox", [] { setenv("QORM_DOSBOX", "", 1); setenv("PATH", "/nonexistent", 1); },
       program + " is a DOS program; install dosbox to run it\r\n", false},
      {"QORM_DOSBOX names nothing", [] { setenv("QORM_DOSBOX", "/nonexistent/dosbox", 1); },
       program + " is a DOS program; QORM_DOSBOX names /nonexistent/dosbox, which cannot be run\r\n", false},
      {"no display", [] { unsetenv("SDL_VIDEODRIVER"); unsetenv("DISPLAY"); unsetenv("WAYLAND_DISPLAY"); },
       program + " is a DOS program; DOSBox needs a display (DISPLAY, or SDL_VIDEODRIVER)\r\n", false},
      {"unreadable configuration", [] { setenv("QORM_DOSBOX_CONF", "/nonexistent/my.conf", 1); },
       "QORM_DOSBOX_CONF names /nonexistent/my.conf, which cannot be read\r\n", false},
      {"no room for its files", [] { setenv("TMPDIR", "/nonexistent/tmp", 1); },
       "Cannot run " + program + " in DOSBox: its temporary files cannot be written (No such file or directory)\r\n",
       false},
      {"SDL fails", [] { setenv("FAKE_MODE", "sdl", 1); },
       program + " runs in DOSBox\r\nDOSBox could not run " + program +
           ": Can't init SDL No available video device\r\n",
       true},
      {"DOS refuses the program", [] { setenv("FAKE_MODE", "dos", 1); },
       program + " runs in DOSBox\r\nDOSBox could not start " + program + ": bad format\r\n", true},
      {"DOSBox ends before its loader ran the program", [] { setenv("FAKE_MODE", "none", 1); },
       program + " runs in DOSBox\r\nDOSBox (" + drives_.host('D', "BIN/DOSBOX").string() +
           ") ended with exit status 0 before it ran " + program + "\r\n",
       true},
      {"DOSBox quits with a failing status while the program runs", [] { setenv("FAKE_MODE", "quits", 1); },
       program + " runs in DOSBox\r\nDOSBox (" + drives_.host('D', "BIN/DOSBOX").string() +
           ") ended with exit status 3 while it ran " + program + ": DOSBox gave up\r\n",
       true},
      {"DOSBox's terminal library refuses the terminal", [] { setenv("FAKE_MODE", "term", 1); },
       program + " runs in DOSBox\r\nDOSBox (" + drives_.host('D', "BIN/DOSBOX").string() +
           ") ended with exit status 1 before it ran " + program + ": Error opening terminal: xterm-kitty.\r\n",
       true},
      {"a DOSBox that runs nothing", [] { setenv("QORM_DOSBOX", "/bin/false", 1); },
       program + " runs in DOSBox\r\nDOSBox (/bin/false) ended with exit status 1 before it ran " + program + "\r\n",
       false},
  };
  // clang-format on
  const std::string hostPath = std::getenv("PATH");
  const char* display = std::getenv("DISPLAY");
  const std::string savedDisplay = display ? display : "";
  for (const Case& c : cases) {
    SetUp();
    fs::remove(out_ / "args");
    c.arrange();
    EXPECT_EQ(run(program + " C:\\MODS\\A.MOD"), c.out) << c.name;
    EXPECT_TRUE(interpreter_.programFailedToStart()) << c.name;
    EXPECT_EQ(interpreter_.errorLevel(), 255) << c.name;
    EXPECT_EQ(fakeRan(), c.dosboxRuns) << c.name;
    setenv("PATH", hostPath.c_str(), 1);
    unsetenv("TMPDIR");
    if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
  }
}

// Only a drive whose paths of this run hold an alias is mounted from a view,
// and only the directories on the way to the aliased names are viewed: each
// holds a link per host entry QORM shows, named as QORM names it. A list file
// that is no regular file is not read (a FIFO would block the run).
TEST_F(DosBoxRun, DrivesAreViewedWhereTheRunNamesAnAlias) {
  drives_.write('D', "MODS/Long Song Alpha.mod", "x");
  drives_.write('D', "MODS/plain.mod", "x");
  drives_.write('D', "Long Directory/Long Song Delta.mod", "x");
  drives_.write('D', "MODS/deep/Long Song Echo.mod", "x");
  drives_.write('D', "MODS/q.lst", "D:\\LONGDI~1\\LONGSO~1.MOD    \r\n");
  ASSERT_EQ(mkfifo(drives_.host('D', "MODS/fifo.lst").c_str(), 0600), 0);
  const std::string c = "C " + dos::driveRoot('C') + "\n";
  const std::string d = dos::driveRoot('D');
  const std::string rootView = "D \nD/BIN " + d + "/BIN\nD/LONGDI~1 " + d + "/Long Directory\nD/MODS ";
  const std::string modsRest = "D/MODS/LONGSO~1.MOD " + d +
                               "/MODS/Long Song Alpha.mod\nD/MODS/PLAIN.MOD " + d + "/MODS/plain.mod\n" +
                               "D/MODS/Q.LST " + d + "/MODS/q.lst\n";
  const std::string modsView = "D/MODS/DEEP " + d + "/MODS/deep\n" + modsRest;
  struct Case {
    const char* tail;
    std::string tree;
  };
  // clang-format off
  const Case cases[] = {
      {" -L D:\\MODS\\PLAIN.MOD", c + "D " + d + "\n"},
      {" /F=d:\\mods\\longso~1.mod", c + rootView + "\n" + modsView},
      {" @D:\\MODS\\Q.LST", c + "D \nD/BIN " + d + "/BIN\nD/LONGDI~1 \nD/LONGDI~1/LONGSO~1.MOD " + d +
                                "/Long Directory/Long Song Delta.mod\nD/MODS " + d + "/MODS\n"},
      {" @D:\\MODS\\FIFO.LST", c + "D " + d + "\n"},
      {" D:\\NOSUCH~1\\A.MOD", c + rootView + d + "/MODS\n"},
      {" D:\\MODS\\DEEP\\LONGSO~1.MOD", c + rootView + "\nD/MODS/DEEP \nD/MODS/DEEP/LONGSO~1.MOD " + d +
                                              "/MODS/deep/Long Song Echo.mod\n" + modsRest},
  };
  // clang-format on
  for (const Case& k : cases) {
    EXPECT_EQ(run(std::string("C:\\GUS\\DMP.EXE") + k.tail), "C:\\GUS\\DMP.EXE runs in DOSBox\r\n") << k.tail;
    EXPECT_EQ(fake("tree"), k.tree) << k.tail;
  }
}

// The session ended by a signal while DOSBox runs (its terminal closed): the
// private directory, with its links to the drives, goes with it.
// A tail naming an alias has its drive mounted from a view of links: that goes too.
TEST_F(DosBoxRun, ASignalWhileItRunsLeavesNoPrivateDirectory) {
  setenv("FAKE_MODE", "hang", 1);
  drives_.write('D', "MODS/Long Song Alpha.mod", "x");
  const std::pair<int, const char*> cases[] = {{SIGTERM, "C:\\GUS\\DMP.EXE"},
                                               {SIGHUP, "C:\\GUS\\DMP.EXE"},
                                               {SIGTERM, "C:\\GUS\\DMP.EXE D:\\MODS\\LONGSO~1.MOD"}};
  for (const auto& [sig, line] : cases) {
    fs::remove(out_ / "dir");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      run(line);
      _exit(0);
    }
    ASSERT_TRUE(e2e::WaitFor([&] { return !fake("dir").empty(); }, std::chrono::seconds(10))) << sig;
    const fs::path dir = fs::path(fake("dir").substr(0, fake("dir").size() - 1));
    ASSERT_TRUE(fs::exists(dir));
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig;
    EXPECT_FALSE(fs::exists(dir)) << "signal " << sig << " left " << dir;
  }
}

// What a program preloaded with that library prints through printf, vprintf,
// their fortified forms and puts goes to stderr when stdout is a terminal,
// and stays on stdout when that is a pipe (a wrapper script's $(...) still
// gets it); without the library it reaches the terminal.
TEST(DosBoxInTerminalLibrary, LinesMeantForATerminalGoToStderrAndOtherOutputStays) {
  const std::string lines = "printf:1\nvprintf:2\n__printf_chk:3\n__vprintf_chk:4\nputs:5\n";
  struct Case {
    const char* name;
    bool preloaded;
    bool terminal;  // stdout a terminal, else a pipe
    std::string out, err;
  };
  const Case cases[] = {
      {"preloaded, stdout a terminal", true, true, "", lines},
      {"preloaded, stdout a pipe", true, false, lines, ""},
      {"not preloaded, stdout a terminal", false, true, lines, ""},
  };
  for (const Case& c : cases) {
    int out[2] = {-1, -1}, err[2];
    ASSERT_EQ(pipe(err), 0);
    if (c.terminal) {
      out[0] = posix_openpt(O_RDWR | O_NOCTTY);
      ASSERT_GE(out[0], 0);
      ASSERT_EQ(grantpt(out[0]), 0);
      ASSERT_EQ(unlockpt(out[0]), 0);
      out[1] = open(ptsname(out[0]), O_RDWR | O_NOCTTY);
    } else {
      ASSERT_EQ(pipe(out), 0);
    }
    ASSERT_GE(out[1], 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      if (c.preloaded) setenv("LD_PRELOAD", DOSBOX_IN_TERMINAL_LIBRARY, 1);
      execl(PRINT_MESSAGES, PRINT_MESSAGES, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    close(err[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << status;
    auto drain = [](int fd) {
      fcntl(fd, F_SETFL, O_NONBLOCK);
      std::string text;
      char buf[512];
      for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
      close(fd);
      std::erase(text, '\r');  // a terminal ends its lines with CR LF
      return text;
    };
    EXPECT_EQ(drain(out[0]), c.out) << c.name;
    EXPECT_EQ(drain(err[0]), c.err) << c.name;
  }
}

// --- The real DOSBox, headless -----------------------------------------------

TEST(RealDosBox, ComAndExeProgramsGetTheirExactTailInTheCurrentDirectory) {
  if (!e2e::Installed("dosbox"))
    GTEST_SKIP() << "dosbox is not installed (scripts/install-deps.sh installs it)";
  TempDrives drives;
  drives.write('C', "GUS/TAIL.COM", e2e::kTailCom);
  drives.write('C', "GUS/TAILEXE.EXE", e2e::kTailExe);
  drives.mkdir('C', "QORM");
  drives.mkdir('D', "MODS");
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("QORM_DOSBOX");
  unsetenv("QORM_DOSBOX_CONF");
  shell::Interpreter interpreter;
  ASSERT_TRUE(dos::changeDir("C:\\QORM").ok());
  const std::string comTail = " C:\\MODS\\SONG.MOD       ";
  {
    CaptureStdout capture;
    interpreter.runLine("C:\\GUS\\TAIL.COM" + comTail);
    EXPECT_EQ(capture.text(), "C:\\GUS\\TAIL.COM runs in DOSBox\r\n");
  }
  EXPECT_FALSE(interpreter.programFailedToStart());
  EXPECT_EQ(drives.read('C', "QORM/TAIL.TXT"), comTail);

  ASSERT_TRUE(dos::changeDir("D:\\MODS").ok());
  ASSERT_TRUE(dos::setCurrentDrive('D').ok());
  {
    CaptureStdout capture;
    interpreter.runLine("C:\\GUS\\TAILEXE /x  50%");
  }
  EXPECT_FALSE(interpreter.programFailedToStart());
  EXPECT_EQ(drives.read('D', "MODS/TAIL.TXT"), " /x  50%");
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("SDL_AUDIODRIVER");
}

// A DOS program's return code comes back: ERRORLEVEL in a batch file, and
// the exit status of dosshell /C.
TEST(RealDosBox, ADosProgramsReturnCodeIsTheErrorLevelAndDosshellsStatus) {
  if (!e2e::Installed("dosbox"))
    GTEST_SKIP() << "dosbox is not installed (scripts/install-deps.sh installs it)";
  TempDrives drives;
  drives.write('C', "EXIT3.COM", std::string("\xb8\x03\x4c\xcd\x21", 5));  // mov ax,4C03h / int 21h
  drives.write('C', "LEVEL.BAT",
               "@ECHO OFF\r\nC:\\EXIT3.COM\r\nIF ERRORLEVEL 3 ECHO at least 3>> C:\\LEVEL.TXT\r\n"
               "IF ERRORLEVEL 4 ECHO at least 4>> C:\\LEVEL.TXT\r\n");
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("QORM_DOSBOX");
  unsetenv("QORM_DOSBOX_CONF");
  {
    shell::Interpreter interpreter;
    CaptureStdout capture;
    interpreter.runLine("C:\\LEVEL.BAT");
  }
  EXPECT_EQ(drives.read('C', "LEVEL.TXT"), "at least 3\r\n");
  const pid_t shell = fork();
  ASSERT_GE(shell, 0);
  if (shell == 0) {
    if (chdir(drives.host('C').c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execl(DOSSHELL_BINARY, DOSSHELL_BINARY, "/C", "C:\\EXIT3.COM", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(shell, &status, 0), shell);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("SDL_AUDIODRIVER");
}

// DOSBox numbers the aliases of long names its own way; a DOS program in it
// must still open the very file QORM named by its alias, whether the alias
// stands in the tail, in the list file DMP is handed, in a directory of the
// path or in the current directory the program writes to.
class RealDosBoxAliases : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::Installed("dosbox"))
      GTEST_SKIP() << "dosbox is not installed (scripts/install-deps.sh installs it)";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("QORM_DOSBOX");
    unsetenv("QORM_DOSBOX_CONF");
    // The program and the current directory under aliases too, each beside a
    // name of the same start.
    drives_.write('C', "Gus Tools/OPEN.COM", e2e::kOpenCom);
    drives_.mkdir('C', "Gus Toolbox");
    drives_.mkdir('C', "Qorm Home");
    drives_.mkdir('C', "Qorm Hold");
    // Created in an order other than their names', as a host directory may list them.
    for (const char* name : {"Name", "Gamma", "Alpha", "Beta"})
      drives_.write('D', std::string("MODS/Long Song ") + name + ".mod", std::string(name) + "\r\n");
    drives_.write('D', "MODS/plain.mod", "plain\r\n");
    drives_.write('D', "Long Directory/Long Song Delta.mod", "Delta\r\n");
  }
  void TearDown() override {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
  }
  // QORM's DOS path of each .MOD under a DOS directory, with what it holds.
  std::vector<std::pair<std::string, std::string>> modules(const std::string& dosDir) {
    std::vector<dos::DirEntry> found;
    EXPECT_TRUE(dos::find(dosDir + "\\*.MOD", 0, found).ok());
    std::vector<std::pair<std::string, std::string>> out;
    for (const dos::DirEntry& e : found) out.emplace_back(dosDir + "\\" + e.name, Slurp(e.hostPath));
    return out;
  }
  void runOpen(const std::string& tail) {
    const std::string program = *dos::fromHost(drives_.host('C', "Gus Tools/OPEN.COM").string());
    ASSERT_NE(program.find('~'), std::string::npos);
    CaptureStdout capture;
    interpreter_.runLine(program + tail);
    EXPECT_EQ(capture.text(), program + " runs in DOSBox\r\n");
    EXPECT_FALSE(interpreter_.programFailedToStart());
  }

  TempDrives drives_;
  shell::Interpreter interpreter_;
};

TEST_F(RealDosBoxAliases, EachQueuedAliasOpensItsOwnFileAndPlainNamesAreUnchanged) {
  auto queue = modules("D:\\MODS");
  auto delta = modules("D:\\LONGDI~1");
  ASSERT_EQ(queue.size(), 5u);
  ASSERT_EQ(delta.size(), 1u);
  queue.push_back(delta[0]);
  std::reverse(queue.begin(), queue.end());  // not in the directory's order either
  // Those in D:'s current directory named as "D:NAME" (126 characters of tail are all DOS has).
  std::string tail, opened;
  for (auto [path, bytes] : queue) {
    if (path.starts_with("D:\\MODS\\")) path.replace(0, 8, "D:");
    tail += " " + path;
    opened += bytes;
  }
  ASSERT_NE(tail.find("D:PLAIN.MOD"), std::string::npos);
  ASSERT_NE(tail.find("D:\\LONGDI~1\\LONGSO~1.MOD"), std::string::npos);
  ASSERT_TRUE(dos::changeDir("D:\\MODS").ok());
  ASSERT_TRUE(dos::changeDir(*dos::fromHost(drives_.host('C', "Qorm Home").string())).ok());
  runOpen(tail);
  EXPECT_EQ(drives_.read('C', "Qorm Home/OPENED.TXT"), opened);
}

TEST_F(RealDosBoxAliases, DmpsListFileNamesTheQueuedFilesAndAFileWrittenBesideThemIsKept) {
  // The list as the main screen writes it: full paths, names padded to 12.
  std::string list, opened;
  for (const auto& [path, bytes] : modules("D:\\MODS")) {
    const std::string name = path.substr(path.rfind('\\') + 1);
    list += path + std::string(12 - name.size(), ' ') + "\r\n";
    opened += bytes;
  }
  drives_.write('D', "MODS/QORM$$$$.$$$", list);
  // The program's own output lands in a directory whose view QORM made.
  ASSERT_TRUE(dos::changeDir("D:\\MODS").ok());
  ASSERT_TRUE(dos::setCurrentDrive('D').ok());
  runOpen(" -L @D:\\MODS\\QORM$$$$.$$$");
  EXPECT_EQ(drives_.read('D', "MODS/OPENED.TXT"), "?\r\n" + opened) << "-L is no file";
}

// Files a DOS program made in a view directory are carried back to the host
// directory the view shows as every write of the DOS layer is made: a name
// whose host entry is a link out of the drives, or one leading nowhere, keeps
// the outside untouched; a link to a file inside the drives is written through.
TEST(DriveViews, FilesCarriedBackNeverLeaveTheDrives) {
  TempDrives drives;
  e2e::TempDir outside{"qorm-view-outside"};
  const fs::path out = outside.path();
  std::ofstream(out / "F.TXT") << "outside";
  drives.write('D', "MODS/Long Song.mod", "x");
  drives.write('D', "MODS/IN.DAT", "inside");
  fs::create_symlink(out / "F.TXT", drives.host('D', "MODS/OUT.TXT"));
  fs::create_symlink(out / "NEW.TXT", drives.host('D', "MODS/DANGLE.TXT"));
  fs::create_symlink(drives.host('D', "MODS/IN.DAT"), drives.host('D', "MODS/IN.TXT"));
  e2e::TempDir runDir{"qorm-view-run"};
  run::DriveViews views;
  ASSERT_TRUE(views.build(runDir.path(), {"D:\\MODS\\LONGSO~1.MOD"}));
  const fs::path view = runDir.path() / "D" / "MODS";
  for (const char* name : {"OUT.TXT", "DANGLE.TXT", "IN.TXT", "MADE.TXT"}) {
    fs::remove(view / name);  // the program deleted the link and wrote a file of that name
    std::ofstream(view / name) << "from DOS";
  }
  views.returnNewFiles();
  EXPECT_EQ(Slurp(out / "F.TXT"), "outside");
  EXPECT_FALSE(fs::exists(out / "NEW.TXT"));
  EXPECT_TRUE(fs::is_symlink(drives.host('D', "MODS/DANGLE.TXT")));
  EXPECT_EQ(Slurp(drives.host('D', "MODS/IN.DAT")), "from DOS");
  EXPECT_EQ(Slurp(drives.host('D', "MODS/MADE.TXT")), "from DOS");
}

}  // namespace
