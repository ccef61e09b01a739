// The swap kernel on the host: a run starts the command interpreter (dosshell)
// on the command line, or for a line that is one host program that program
// itself, while this process waits; neither copies this process's memory. The
// program's drive and directories are put back when it ends, and the terminal
// is handed over and taken back.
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
#include "platform/run/run.h"
#include "platform/shell/shell.h"
#include "platform/terminal/console.h"

namespace swap {
namespace {

// The identifiers of the programs waiting for a child, ':'-separated; every
// process started below a waiting program inherits it.
constexpr const char* kActiveVar = "QORM_SWAP_ACTIVE";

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

// The identifiers the interpreter's environment gets: the waiting ones and id.
std::string activeWith(const std::string& id) {
  const char* v = std::getenv(kActiveVar);
  if (id.empty()) return v == nullptr ? "" : v;
  return (v == nullptr || *v == '\0') ? id : std::string(v) + ":" + id;
}

// What every process a run starts gets: the waiting programs' identifiers
// and the entries added for this run.
void addRunEnvironment(run::Start& start, const RunRequest& request, const std::string& programId) {
  if (std::string active = activeWith(programId); !active.empty()) start.environment.set(kActiveVar, active);
  for (const std::string& e : request.environment) {
    std::size_t eq = e.find('=');
    start.environment.set(e.substr(0, eq), e.substr(eq + 1));
  }
}

// A line that is one host program (a player, a utility) is started here, as
// the interpreter would start it, with no interpreter between: the player's
// start is then as quick as a shell's. Anything else runs in the interpreter.
run::Start interpreterStart(const RunRequest& request, const std::string& programId, int reportFd) {
  const std::string binary = shell::interpreterBinary();
  run::Start start;
  start.args.push_back(binary);
  if (!request.command.empty()) start.args.insert(start.args.end(), {"/C", request.command});
  start.sessionFiles = true;
  start.keep.push_back(reportFd);
  addRunEnvironment(start, request, programId);
  start.environment.set(shell::kDosPlaceVar, shell::dosPlaceText());
  if (std::string paths = shell::hostPathsOfLine(request.command); !paths.empty())
    start.environment.set(shell::kHostPathsVar, paths);
  start.environment.set(shell::kRunReportVar, std::to_string(reportFd));
  return start;
}

// The start of the run: the player itself for a line that is one host
// program (the report pipe's writing end is then closed and set to -1: a
// player reports nothing but its status), else the interpreter.
run::Start runStart(const RunRequest& request, const std::string& programId, int reportPipe[2]) {
  if (!request.command.empty()) {
    if (std::optional<run::Start> player = shell::loneHostProgramStart(request.command)) {
      addRunEnvironment(*player, request, programId);
      close(reportPipe[1]);
      reportPipe[1] = -1;
      return *player;
    }
  }
  return interpreterStart(request, programId, reportPipe[1]);
}

// A line on the terminal the interpreter has while the program waits.
void say(const std::string& line) {
  const std::string text = line + "\r\n";
  ssize_t ignored = write(STDOUT_FILENO, text.data(), text.size());
  (void)ignored;
}

// The interpreter's report, read once it has ended; none when it became the
// program. The pipe does not block: a process left running may hold it open.
bool childReportedStartFailure(int reportFd) {
  char outcome = 0;
  ssize_t n;
  while ((n = read(reportFd, &outcome, 1)) < 0 && errno == EINTR) {
  }
  return n == 1 && outcome == shell::kRunStartFailed;
}

struct ChildEnd {
  int waitStatus = 0;        // the program's own, or the interpreter's mirroring its error level
  bool startFailed = false;  // a program of the command could not be started
};

// Waits for the interpreter, ends what it left running, then reads its report
// (and closes it).
ChildEnd waitForChild(pid_t pid, int reportFd) {
  ChildEnd end;
  {
    process::ChildRun running(pid);  // a signal that ends the program ends the run too
    end.waitStatus = process::waitFor(pid);
  }
  process::endLeftovers();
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
  const run::Start start = runStart(request, k.programId, reportPipe);
  const bool direct = reportPipe[1] < 0;
  term::console().suspend();
  std::fflush(nullptr);
  bool execFailed = false;
  const pid_t pid = run::spawn(start, &execFailed);
  if (!direct) close(reportPipe[1]);
  if (pid < 0 && !(direct && execFailed)) {
    close(reportPipe[0]);
    term::console().resume();
    return report(9, static_cast<int>(-pid));
  }
  ChildEnd end;
  if (pid > 0) {
    end = waitForChild(pid, reportPipe[0]);
  } else {  // the player cannot be run: said as the interpreter says it
    say(shell::cannotStartText(start.args.front(), static_cast<int>(-pid)));
    end.startFailed = true;
    close(reportPipe[0]);
  }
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
