// The swap kernel: the request it hands over, the codes it reports, the pause,
// the program identifier seen by children, environment entries for one child.
#include "platform/swap/swap.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <deque>
#include <string>
#include <vector>

#include "platform/terminal/console.h"
#include "shell/temp_drive.h"

namespace {

using testing_drive::TempDrives;

// Records what the kernel does with the terminal; hands out scripted events.
class RecordingConsole : public term::Console {
 public:
  std::vector<std::string> calls;
  std::deque<term::Event> events;

  void present(const screen::TextScreen&) override { calls.push_back("present"); }
  std::optional<term::Event> waitEvent(int) override {
    calls.push_back("wait");
    if (events.empty()) return std::nullopt;
    term::Event e = events.front();
    events.pop_front();
    return e;
  }
  void suspend() override { calls.push_back("suspend"); }
  void resume() override { calls.push_back("resume"); }
  void writeThrough(std::string_view text) override { calls.push_back("write:" + std::string(text)); }
  int64_t nowMs() override { return 0; }
};

class SwapKernel : public ::testing::Test {
 protected:
  void SetUp() override {
    term::setConsole(&console_);
    setenv("QORM_DOSSHELL", DOSSHELL_BINARY, 1);
    unsetenv("QORM_SWAP_ACTIVE");
    swap::setRunHook(nullptr);
    swap::SwapPauseAfter(0);
    swap::SwapRestoreDirectory(1);
  }
  void TearDown() override {
    swap::setRunHook(nullptr);
    term::setConsole(nullptr);
  }
  // Runs a command for real: a program that leaves its environment, one
  // NAME=value a line, in C:\ENV.TXT.
  std::string childEnvironment() {
    drives_.write('C', "ENV.EXE", "#!/bin/sh\nenv >\"$1\"\n", true);
    EXPECT_EQ(swap::SwapRunCommand("C:\\ENV.EXE C:\\ENV.TXT", 0, "", "C:\\"), 0);
    return drives_.read('C', "ENV.TXT");
  }

  TempDrives drives_;
  RecordingConsole console_;
};

TEST_F(SwapKernel, HookGetsTheWholeRequestAndItsCodesAreReported) {
  std::vector<swap::RunRequest> seen;
  const std::string longLine = "C:\\PLAYERS\\" + std::string(120, 'X') + ".EXE C:\\MODS\\SONG.MOD";
  struct Case {
    int major, minor;
  };
  for (Case c : {Case{0, 0}, Case{1, 0}, Case{9, 12}, Case{2, -3}, Case{254, 7}}) {
    swap::setRunHook([&](const swap::RunRequest& r) {
      seen.push_back(r);
      return swap::RunResult{c.major, c.minor};
    });
    swap::SwapPauseAfter(c.major % 2);
    EXPECT_EQ(swap::SwapRunCommand(longLine, 0, "", "C:\\QORM"), c.major);
    EXPECT_EQ(swap::SwapMajorError(), c.major);
    EXPECT_EQ(swap::SwapMinorError(), c.minor);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().command, longLine);  // longer than 115 characters: whole
    EXPECT_EQ(seen.back().pauseAfter, c.major % 2 == 1);
    EXPECT_EQ(seen.back().swapDir, "C:\\QORM");
  }
  EXPECT_TRUE(console_.calls.empty()) << "a hooked run touches no terminal";
}

TEST_F(SwapKernel, AddedEnvironmentReachesOnlyTheNextChild) {
  EXPECT_EQ(swap::SwapAddEnvironment("NOEQUALS"), 0);
  EXPECT_EQ(swap::SwapAddEnvironment("PROMPT=QORM DOS - $p$g"), 1);
  std::string first = childEnvironment();
  std::string second = childEnvironment();
  EXPECT_NE(first.find("PROMPT=QORM DOS - $p$g\n"), std::string::npos) << first;
  EXPECT_EQ(second.find("PROMPT=QORM DOS"), std::string::npos) << second;
  EXPECT_EQ(std::getenv("PROMPT"), nullptr) << "the entry is not the program's own";
}

TEST_F(SwapKernel, ChildrenSeeTheWaitingProgramsIdentifier) {
  EXPECT_FALSE(swap::SwapIsProgramActive("QORM"));
  swap::SwapSetProgramId("QORM");
  EXPECT_FALSE(swap::SwapIsProgramActive("QORM")) << "only a waiting copy counts";
  EXPECT_NE(childEnvironment().find("QORM_SWAP_ACTIVE=QORM\n"), std::string::npos);

  // A second copy started below a first one sees it, and adds itself.
  setenv("QORM_SWAP_ACTIVE", "PLAYER:QORM", 1);
  EXPECT_TRUE(swap::SwapIsProgramActive("QORM"));
  EXPECT_TRUE(swap::SwapIsProgramActive("PLAYER"));
  EXPECT_FALSE(swap::SwapIsProgramActive("QOR"));
  EXPECT_NE(childEnvironment().find("QORM_SWAP_ACTIVE=PLAYER:QORM:QORM\n"), std::string::npos);
}

// A line that is one host program starts it with no interpreter between, yet
// as the interpreter would: CMDLINE, DOS paths given as host paths, the run's
// environment entries, the program's current directory, and nothing of the
// interpreter's own hand-over.
TEST_F(SwapKernel, ALonePlayerIsStartedAsTheInterpreterWouldStartIt) {
  drives_.mkdir('C', "MODS");
  drives_.write('C', "MODS/A.MOD", "module");
  drives_.write('C', "GUS/PLAYER.EXE",
                "#!/bin/sh\n{ echo \"parent=$PPID\"; echo \"cwd=$(pwd)\"; printf 'arg=%s\\n' \"$@\";"
                " env | grep -E '^(CMDLINE|QORM_SWAP_ACTIVE|PROMPT|QORM_DOS_PATH|QORM_DOS_PLACE|QORM_RUN_REPORT_FD|QORM_HOST_PATHS)=' | sort; }"
                " > " +
                    drives_.host('C', "OUT.TXT").string() + "\n",
                true);
  ASSERT_TRUE(dos::changeDir("C:\\MODS").ok());
  swap::SwapSetProgramId("QORM");
  swap::SwapAddEnvironment("PROMPT=$p$g");
  // The program holds the host's PATH; the DOS one it was handed goes on as it is.
  const std::string hostPath = std::getenv("PATH");
  setenv("QORM_HOST_PATH", hostPath.c_str(), 1);
  setenv("QORM_DOS_PATH", "C:\\GUS", 1);
  EXPECT_EQ(swap::SwapRunCommand("C:\\GUS\\PLAYER.EXE -q C:\\MODS\\A.MOD  ", 0, "", "C:\\MODS"), 0);
  EXPECT_EQ(drives_.read('C', "OUT.TXT"),
            "parent=" + std::to_string(getpid()) + "\ncwd=" + drives_.host('C', "MODS").string() +
                "\narg=-q\narg=" + drives_.host('C', "MODS/A.MOD").string() +
                "\nCMDLINE=C:\\GUS\\PLAYER.EXE -q C:\\MODS\\A.MOD  \nPROMPT=$p$g\nQORM_DOS_PATH=C:\\GUS\n"
                "QORM_SWAP_ACTIVE=QORM\n");
  swap::SwapSetProgramId("");
  unsetenv("QORM_HOST_PATH");
  unsetenv("QORM_DOS_PATH");
}

TEST_F(SwapKernel, RunHandsTheTerminalOverAndPausesForAKeyWhenAsked) {
  console_.events = {term::MouseEvent{}, term::ResizeEvent{80, 25}, term::KeyEvent{13, 0, 13},
                     term::KeyEvent{65, 0, 'A'}};
  swap::SwapPauseAfter(1);
  EXPECT_EQ(swap::SwapRunCommand("REM", 0, "", "C:\\"), 0);
  std::vector<std::string> expected = {"suspend", "resume", "write:\nPress any key to continue",
                                       "wait", "wait", "wait"};
  EXPECT_EQ(console_.calls, expected);
  EXPECT_EQ(console_.events.size(), 1u) << "exactly one key is taken";

  console_.calls.clear();
  swap::SwapPauseAfter(0);
  EXPECT_EQ(swap::SwapRunCommand("REM", 0, "", "C:\\"), 0);
  EXPECT_EQ(console_.calls, (std::vector<std::string>{"suspend", "resume"}));
}

TEST_F(SwapKernel, AProgramThatCannotStartLeavesItsReasonUntilAKeyWhateverThePauseOption) {
  drives_.write('C', "NOEXEC.EXE", "#!/bin/sh\n", false);
  drives_.write('C', "DOS.BAT", "@C:\\NOEXEC.EXE\r\n");
  drives_.write('C', "BADINT.EXE", "#!/nonexistent/interpreter\n", true);  // exec itself fails
  for (const char* command : {"C:\\NOEXEC.EXE C:\\A.MOD", "NOSUCH", "DOS.BAT", "C:\\BADINT.EXE C:\\A.MOD"}) {
    console_.calls.clear();
    console_.events = {term::KeyEvent{65, 0, 'A'}};
    EXPECT_EQ(swap::SwapRunCommand(command, 0, "", "C:\\"), 0) << command;
    const std::vector<std::string> expected = {"suspend", "resume", "write:\nPress any key to continue", "wait"};
    EXPECT_EQ(console_.calls, expected) << command;
    EXPECT_TRUE(swap::SwapWaitedForKey()) << command;
  }
}

// A program that ran and failed keeps its output with one line saying how it
// ended, until a key, also without the pause option; one that succeeded, or
// that the user's Ctrl+C ended, gives the screen back at once.
TEST_F(SwapKernel, AFailedProgramSaysHowItEndedAndWaitsForAKey) {
  auto program = [&](const char* name, const char* body) {
    drives_.write('C', name, std::string("#!/bin/sh\n") + body + "\n", true);
  };
  program("EXIT7.EXE", "exit 7");
  program("EXIT0.EXE", "exit 0");
  program("EXIT130.EXE", "exit 130");  // a program that caught Ctrl+C and says so
  program("TERMED.EXE", "kill -TERM $$");
  program("INTED.EXE", "kill -INT $$");
  program("SEGV.EXE", "kill -SEGV $$");
  drives_.write('C', "LAST3.BAT", "@echo off\r\nC:\\EXIT7.EXE\r\nC:\\EXIT3.EXE\r\n");
  program("EXIT3.EXE", "exit 3");
  struct Case {
    const char* command;
    const char* ending;  // nullptr: no line and no wait
    bool pause = false;
  };
  // clang-format off
  const Case cases[] = {
      {"C:\\EXIT7.EXE C:\\A.MOD", "C:\\EXIT7.EXE ended with exit status 7"},
      {"C:\\EXIT7.EXE", "C:\\EXIT7.EXE ended with exit status 7", true},  // the pause's prompt, once
      {"C:\\TERMED.EXE", "C:\\TERMED.EXE ended on signal 15 (Terminated)"},
      {"C:\\SEGV.EXE", "C:\\SEGV.EXE ended on signal 11 (Segmentation fault)"},
      {"LAST3.BAT", "LAST3.BAT ended with exit status 3"},  // a batch file's last error level
      {"C:\\EXIT0.EXE", nullptr},
      {"C:\\INTED.EXE", nullptr},
      {"C:\\EXIT130.EXE", nullptr},
      {"REM", nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    console_.calls.clear();
    console_.events = {term::KeyEvent{65, 0, 'A'}};
    swap::SwapPauseAfter(c.pause ? 1 : 0);
    EXPECT_EQ(swap::SwapRunCommand(c.command, 0, "", "C:\\"), 0);
    std::vector<std::string> expected = {"suspend", "resume"};
    if (c.ending) expected.push_back(std::string("write:\n") + c.ending);
    if (c.ending || c.pause) expected.insert(expected.end(), {"write:\nPress any key to continue", "wait"});
    EXPECT_EQ(console_.calls, expected);
    EXPECT_EQ(swap::SwapWaitedForKey(), c.ending != nullptr || c.pause);
  }
}

// A run whose child cannot be made reports major code 9 with the system's
// error number as the minor code, and the program has its terminal back: the
// launcher then shows its error report over it. Each case runs in a forked
// child, where a resource limit makes the step fail.
TEST_F(SwapKernel, ARunThatCannotMakeItsChildReportsTheShellErrorWithTheSystemsNumber) {
  struct Case {
    const char* name;
    int resource;
    int minor;
    std::vector<std::string> calls;  // what the terminal saw
  };
  // clang-format off
  const Case cases[] = {
      {"no descriptors for the report pipe", RLIMIT_NOFILE, EMFILE, {}},
      {"no process can be created", RLIMIT_NPROC, EAGAIN, {"suspend", "resume"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console_.calls.clear();
    const pid_t pid = fork();
    if (pid == 0) {
      // The process limit does not bind root: the child gives up root first.
      if (c.resource == RLIMIT_NPROC && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
      rlimit limit{};
      if (c.resource == RLIMIT_NOFILE) {
        const int next = dup(0);  // the lowest free descriptor: none above it is allowed
        if (next < 0) _exit(11);
        close(next);
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(next);
      }
      if (setrlimit(c.resource, &limit) != 0) _exit(12);
      const int major = swap::SwapRunCommand("REM", 0, "", "C:\\");
      if (major != 9 || swap::SwapMajorError() != 9) _exit(13);
      if (swap::SwapMinorError() != c.minor) _exit(14);
      if (console_.calls != c.calls) _exit(15);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's failed step (10 to 15)";
  }
}

TEST_F(SwapKernel, DriveAndDirectoriesAreTheProgramsAgainAfterTheRun) {
  drives_.mkdir('C', "QORM");
  drives_.mkdir('C', "OTHER");
  drives_.mkdir('D', "MODS");
  ASSERT_TRUE(dos::changeDir("C:\\QORM").ok());
  ASSERT_TRUE(dos::changeDir("D:\\MODS").ok());
  std::string hostBefore = std::filesystem::current_path();
  EXPECT_EQ(swap::SwapRunCommand("CD \\OTHER", 0, "", "C:\\QORM"), 0);
  EXPECT_EQ(swap::SwapRunCommand("D:", 0, "", "C:\\QORM"), 0);
  EXPECT_EQ(dos::currentPath(), "C:\\QORM");
  EXPECT_EQ(dos::currentDir('D'), "\\MODS");
  EXPECT_EQ(std::filesystem::current_path().string(), hostBefore);
}

TEST_F(SwapKernel, ChildRunsTheInterpreterOnTheCommandLine) {
  // A batch file and a redirection prove the line went through the interpreter.
  drives_.write('C', "GO.BAT", "@echo off\r\necho %1 ran> C:\\RESULT.TXT\r\n");
  EXPECT_EQ(swap::SwapRunCommand("GO.BAT player", 0, "", "C:\\"), 0);
  EXPECT_EQ(drives_.read('C', "RESULT.TXT"), "player ran\r\n");
}

}  // namespace
