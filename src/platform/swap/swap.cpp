// The swap kernel on the host: a run forks a child that runs the command
// interpreter on the command line while this process waits. The child is a copy
// of this process, so the program's memory, drive and directories are simply
// there again when it ends; the terminal is handed over and taken back.
#include "platform/swap/swap.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/process/process.h"
#include "platform/shell/shell.h"
#include "platform/terminal/console.h"

namespace swap {
namespace {

// The identifiers of the programs waiting for a child, ':'-separated; every
// process started below a waiting program inherits it.
constexpr const char* kActiveVar = "QORM_SWAP_ACTIVE";

// What the interpreter child reports through its close-on-exec pipe as it
// ends: its command ran, or a program of the command could not be started (its
// reason is on the screen). A child that became the program by exec reports
// nothing: the pipe closed as the program started, and its exit status is the
// program's own.
constexpr char kChildRan = 'r';
constexpr char kChildStartFailed = 'f';

struct Kernel {
  std::string programId;
  std::vector<std::string> pendingEnvironment;
  bool pauseAfter = false;
  bool restoreDirectory = true;
  int major = 0;
  int minor = 0;
  bool waitedForKey = false;
  std::function<RunResult(const RunRequest&)> hook;
};

Kernel& kernel() {
  static Kernel k;
  return k;
}

std::vector<std::string> activeIds() {
  std::vector<std::string> ids;
  const char* v = std::getenv(kActiveVar);
  std::string_view rest = v == nullptr ? "" : v;
  while (!rest.empty()) {
    std::size_t colon = rest.find(':');
    ids.emplace_back(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return ids;
}

void markActive(const std::string& id) {
  if (id.empty()) return;
  const char* v = std::getenv(kActiveVar);
  std::string ids = (v == nullptr || *v == '\0') ? id : std::string(v) + ":" + id;
  setenv(kActiveVar, ids.c_str(), 1);
}

void addEntries(const std::vector<std::string>& entries) {
  for (const std::string& e : entries) {
    std::size_t eq = e.find('=');
    setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
}

// The child's exit status is the command's error level, as a shell's is its
// last program's: the waiting program tells a failed run by it.
[[noreturn]] void endChild(int reportFd, char outcome, int status = 0) {
  ssize_t ignored = write(reportFd, &outcome, 1);
  (void)ignored;
  _exit(status & 0xFF);  // no exit handlers: they belong to the waiting program
}

[[noreturn]] void runChild(const RunRequest& request, const std::string& programId, int reportFd) {
  // The program's handlers restore its own terminal state; the interpreter child
  // has none to restore, so every signal gets its default action back.
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGCONT, SIGWINCH, SIGCHLD, SIGSEGV,
                  SIGBUS, SIGFPE, SIGILL, SIGABRT})
    signal(sig, SIG_DFL);
  // A stop nobody would continue is not taken here either (the programs this
  // child starts get the default back).
  if (!process::jobCanStop()) signal(SIGTSTP, SIG_IGN);
  process::forgetParent();
  markActive(programId);
  addEntries(request.environment);
  shell::Options options;
  // A lone player needs no second fork; the prompt runs each program and
  // comes back to it.
  options.execLoneProgram = !request.command.empty();
  shell::Interpreter interpreter(options);
  if (request.command.empty()) {
    interpreter.runInteractive();
    endChild(reportFd, kChildRan);
  }
  const int errorLevel = interpreter.runLine(request.command);
  endChild(reportFd, interpreter.programFailedToStart() ? kChildStartFailed : kChildRan, errorLevel);
}

// The child's report, read once it has ended; none when it became the program.
// The pipe does not block: a process the child left running may hold it open.
bool childReportedStartFailure(int reportFd) {
  char outcome = 0;
  ssize_t n;
  while ((n = read(reportFd, &outcome, 1)) < 0 && errno == EINTR) {
  }
  return n == 1 && outcome == kChildStartFailed;
}

struct ChildEnd {
  int waitStatus = 0;        // the program's own, or the interpreter's mirroring its error level
  bool startFailed = false;  // a program of the command could not be started
};

// Waits for the interpreter child, then reads its report (and closes it).
ChildEnd waitForChild(pid_t pid, int reportFd) {
  ChildEnd end;
  {
    process::ChildRun running(pid);  // a signal that ends the program ends the run too
    end.waitStatus = process::waitFor(pid);
  }
  end.startFailed = childReportedStartFailure(reportFd);
  close(reportFd);
  return end;
}

// How a command that failed ended, in one line naming its program; nothing
// for a run that succeeded or that the user's own Ctrl+C ended (the program
// died of SIGINT, or said so by the status 130 a shell gives that death).
std::optional<std::string> failureLine(const std::string& command, int waitStatus) {
  constexpr int kInterruptedStatus = 128 + SIGINT;
  const std::string program = shell::splitCommandWord(command).word;
  if (WIFSIGNALED(waitStatus)) {
    const int sig = WTERMSIG(waitStatus);
    if (sig == SIGINT) return std::nullopt;
    return program + " ended on signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
  }
  if (!WIFEXITED(waitStatus)) return std::nullopt;
  const int code = WEXITSTATUS(waitStatus);
  if (code == 0 || code == kInterruptedStatus) return std::nullopt;
  return program + " ended with exit status " + std::to_string(code);
}

struct DosPlace {
  char drive = 0;
  std::vector<std::pair<char, std::string>> dirs;
};

DosPlace saveDosPlace() {
  DosPlace place;
  place.drive = dos::currentDrive();
  for (char d : dos::mappedDrives())
    if (std::optional<std::string> dir = dos::currentDir(d)) place.dirs.emplace_back(d, *dir);
  return place;
}

// Current directories of the other drives first, the current drive last, so the
// host directory ends up following the current drive's.
void restoreDosPlace(const DosPlace& place) {
  for (const auto& [drive, dir] : place.dirs)
    if (drive != place.drive) dos::changeDir(std::string(1, drive) + ":" + dir);
  for (const auto& [drive, dir] : place.dirs)
    if (drive == place.drive) dos::changeDir(std::string(1, drive) + ":" + dir);
  dos::setCurrentDrive(place.drive);
}

int report(int major, int minor) {
  kernel().major = major;
  kernel().minor = minor;
  return major;
}

}  // namespace

int SwapSetProgramId(const std::string& id) {
  kernel().programId = id;
  return 1;
}

bool SwapIsProgramActive(const std::string& id) {
  for (const std::string& active : activeIds())
    if (active == id) return true;
  return false;
}

int SwapAddEnvironment(const std::string& entry) {
  std::size_t eq = entry.find('=');
  if (eq == 0 || eq == std::string::npos) return 0;
  kernel().pendingEnvironment.push_back(entry);
  return 1;
}

// Memory and reboot options mean nothing on the host; they are accepted.
void SwapUseEms(int) {}
void SwapUseXms(int) {}
void SwapUseUmb(int) {}
void SwapDisableReboot(int) {}
void SwapPauseAfter(int on) { kernel().pauseAfter = on != 0; }
void SwapRestoreDirectory(int on) { kernel().restoreDirectory = on != 0; }
void SwapRestoreVideo(int) {}  // the console's resume always repaints

int SwapRunCommand(const std::string& command, int /*memory*/, const std::string& /*startDir*/,
                   const std::string& swapDir) {
  Kernel& k = kernel();
  RunRequest request{command, std::exchange(k.pendingEnvironment, {}), k.pauseAfter, swapDir};
  k.waitedForKey = false;
  if (k.hook) {
    RunResult r = k.hook(request);
    return report(r.major, r.minor);
  }

  int reportPipe[2];
  if (pipe2(reportPipe, O_CLOEXEC | O_NONBLOCK) != 0) return report(9, errno);
  DosPlace place = saveDosPlace();
  term::console().suspend();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    close(reportPipe[0]);
    close(reportPipe[1]);
    term::console().resume();
    return report(9, err);
  }
  if (pid == 0) {
    close(reportPipe[0]);
    runChild(request, k.programId, reportPipe[1]);
  }
  close(reportPipe[1]);
  const ChildEnd end = waitForChild(pid, reportPipe[0]);
  if (k.restoreDirectory) restoreDosPlace(place);
  term::console().resume();
  // A program that could not start leaves one line saying why, and one that
  // failed (a player without a sound device) its own output with a line saying
  // how it ended: either stays until a key, whatever the pause option, instead
  // of flashing past. The interactive prompt's end is the user's EXIT.
  const std::optional<std::string> failed =
      end.startFailed || command.empty() ? std::nullopt : failureLine(command, end.waitStatus);
  if (failed) term::console().writeThrough("\n" + *failed);
  k.waitedForKey = request.pauseAfter || end.startFailed || failed.has_value();
  if (k.waitedForKey) {
    term::console().writeThrough("\nPress any key to continue");
    term::waitForKey();
  }
  return report(0, 0);
}

int SwapMajorError() { return kernel().major; }
bool SwapWaitedForKey() { return kernel().waitedForKey; }
int SwapMinorError() { return kernel().minor; }

void setRunHook(std::function<RunResult(const RunRequest&)> hook) { kernel().hook = std::move(hook); }

}  // namespace swap
