#include "platform/process/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace process {
namespace {

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                 SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr long kGraceMs = 1000;
constexpr int kStopCheckMs = 200;  // how often a wait looks for stopped processes
constexpr const char* kJobControlVar = "QORM_JOB_CONTROL";

void (*volatile g_cleanup)() noexcept = nullptr;
void (*volatile g_runCleanup)() noexcept = nullptr;          // setRunCleanup
void (*volatile g_sessionGoneCleanup)() noexcept = nullptr;  // setSessionGoneCleanup
volatile pid_t g_child = 0;                                  // the child a ChildRun waits for
volatile sig_atomic_t g_leadsTree = 0;
pid_t g_startGroup = 0;  // the group leadTree took the foreground from
int g_ttyFd = -1;
bool g_tookForeground = false;
constexpr long kLeftoverGraceMs = 300;  // a player's children may end on their own meanwhile
constexpr const char* kSessionGroupVar = "QORM_SESSION_GROUP";

// The parent this process was made by, and the session's process group when
// this process belongs to one (0: none). When the parent has gone (killed
// outright: each child of QORM's gets SIGTERM as its parent dies), a process of
// the session's group ends that group as its leader would have.
pid_t g_parent = 0;
pid_t g_sessionGroup = 0;

void noteParent() { g_parent = getppid(); }

const bool g_parentNoted = [] {
  noteParent();
  pthread_atfork(nullptr, nullptr, noteParent);  // a forked copy has a parent of its own
  const char* group = std::getenv(kSessionGroupVar);
  if (group != nullptr) g_sessionGroup = static_cast<pid_t>(std::atol(group));
  return true;
}();

bool parentGone() {
  return g_sessionGroup > 0 && getpgrp() == g_sessionGroup && getpid() != g_sessionGroup &&
         getppid() != g_parent;
}

// What the processes below get: the termination signals as they came; for a
// crash (they did not crash) and for a signal that cannot be caught, SIGTERM.
int passedSignal(int sig) { return (sig == SIGHUP || sig == SIGINT || sig == SIGTERM) ? sig : SIGTERM; }

long nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

void napMs(long ms) {
  timespec ts{0, ms * 1000000};
  nanosleep(&ts, nullptr);
}

// Reaps what has ended; true when no child is left.
bool reapEnded() {
  int status = 0;
  pid_t r;
  while ((r = waitpid(-1, &status, WNOHANG)) > 0 || (r < 0 && errno == EINTR)) {
  }
  return r < 0 && errno == ECHILD;
}

// Looks every 10 ms until done() holds (true) or ms have passed (false).
template <typename Done>
bool pollWithin(long ms, Done done) {
  const long end = nowMs() + ms;
  while (!done()) {
    if (nowMs() >= end) return false;
    napMs(10);
  }
  return true;
}

// Reaps children until none is left (true) or ms have passed.
bool reapWithin(long ms) { return pollWithin(ms, reapEnded); }

struct ProcStat {
  char state = '?';
  pid_t group = 0;
};

// The state letter and process group of the process whose /proc/<pid>/stat is
// at path (group 0 when unreadable). Async-signal-safe: no allocation, plain
// system calls.
ProcStat statOf(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buf[512];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return {};
  buf[n] = '\0';
  // "pid (name) state ppid pgrp ...": the name may hold ')' too; the last one ends it.
  char* p = nullptr;
  for (char* q = buf; *q != '\0'; ++q)
    if (*q == ')') p = q;
  if (p == nullptr) return {};
  auto skipField = [&p] {
    while (*p == ' ') ++p;
    while (*p != ' ' && *p != '\0') ++p;
  };
  ProcStat stat;
  ++p;
  while (*p == ' ') ++p;
  stat.state = *p;
  skipField();  // state
  skipField();  // parent
  while (*p == ' ') ++p;
  for (; *p >= '0' && *p <= '9'; ++p) stat.group = stat.group * 10 + (*p - '0');
  return stat;
}

// sig to every other process of this process's group (0: only looks); true
// when there was one.
bool signalRestOfGroup(int sig) {
  const pid_t self = getpid(), group = getpgrp();
  int dir = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  bool found = false;
  char entries[4096];
  for (long n; (n = syscall(SYS_getdents64, dir, entries, sizeof entries)) > 0;) {
    for (long at = 0; at < n;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(entries + at);
      at += e->d_reclen;
      pid_t pid = 0;
      const char* c = e->d_name;
      for (; *c >= '0' && *c <= '9'; ++c) pid = pid * 10 + (*c - '0');
      if (*c != '\0' || pid <= 0 || pid == self) continue;
      char path[64] = "/proc/";
      char* w = path + 6;
      for (const char* d = e->d_name; *d != '\0';) *w++ = *d++;
      for (const char* t = "/stat"; *t != '\0';) *w++ = *t++;
      *w = '\0';
      if (statOf(path).group != group) continue;
      if (sig != 0) kill(pid, sig);
      found = true;
    }
  }
  close(dir);
  return found;
}

// Calls each(pid) for every pid of a /proc children file; returns how many
// there were. Async-signal-safe: a fixed buffer and plain system calls.
template <typename Each>
int forEachPidIn(const char* path, Each each) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[4096];
  ssize_t got = read(fd, buf, sizeof buf);
  close(fd);
  int count = 0;
  pid_t pid = 0;
  for (ssize_t i = 0; i < got; ++i) {
    if (buf[i] >= '0' && buf[i] <= '9') {
      pid = pid * 10 + (buf[i] - '0');
    } else if (pid > 0) {
      each(pid);
      ++count;
      pid = 0;
    }
  }
  return count;
}

// Calls each(pid) for every child of this process (those it started and the
// orphans it took in as a subreaper); returns how many there were.
// Async-signal-safe.
template <typename Each>
int forEachChild(Each each) {
  char path[64] = "/proc/self/task/";
  char* w = path + 16;
  char digits[16];
  int n = 0;
  for (pid_t v = getpid(); v > 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
  while (n > 0) *w++ = digits[--n];
  for (const char* t = "/children"; *t != '\0';) *w++ = *t++;
  *w = '\0';
  return forEachPidIn(path, each);
}

// After sig went to the whole group: the grace time for it to end; a process
// that ignored or put off the signal (a shell script starting its next command)
// is then killed, so none of the session is left running without it.
void endGroupBelow() {
  bool reaped = reapWithin(kGraceMs);
  if (reaped && !signalRestOfGroup(0)) return;
  if (reaped) {  // others of the group that are not below this process
    pollWithin(kGraceMs, [] { return !signalRestOfGroup(0); });
  }
  if (signalRestOfGroup(SIGKILL)) reapWithin(kGraceMs);
}

// The child a ChildRun waits for, after the grace: SIGKILL to it and to what it
// left below this process.
void killChildrenLeft() {
  if (reapWithin(kGraceMs)) return;
  forEachChild([](pid_t pid) { kill(pid, SIGKILL); });
  reapWithin(kGraceMs);
}

// Whether pid or a process below it is stopped by a job-control signal ('T';
// not one a debugger holds, 't'). Reads only the few files of that tree.
bool treeHasStop(pid_t pid, int depth = 0) {
  const std::string base = "/proc/" + std::to_string(pid);
  if (statOf((base + "/stat").c_str()).state == 'T') return true;
  if (depth > 64) return false;  // a chain that deep is not a player's
  std::error_code ec;
  bool stopped = false;
  for (const auto& task : std::filesystem::directory_iterator(base + "/task", ec)) {
    forEachPidIn((task.path() / "children").c_str(),
                 [&](pid_t child) { stopped = stopped || treeHasStop(child, depth + 1); });
    if (stopped) return true;
  }
  return false;
}

// The rule for a process that starts a session: its parent made it the leader
// of a group of its own, in the parent's session (a job-control shell does that
// for each job; a session leader's group is orphaned and cannot stop).
bool startedAsJob() { return getpgrp() == getpid() && getsid(0) != getpid(); }

int g_jobCanStop = -1;  // unknown until first asked or decided by leadTree

void decideJobControl(bool canStop) {
  g_jobCanStop = canStop;
  setenv(kJobControlVar, canStop ? "1" : "0", 1);
}

// Continues the whole group: everything a stop reached. Sent to a process that
// runs it only means nothing.
void continueGroup() { kill(0, SIGCONT); }

// Waits for pid with stops undone within kStopCheckMs: pid's own, and one of a
// process below it (whose own parent may not look). Returns the wait status
// (0 when pid is not a child).
int waitUndoingStops(pid_t pid) {
  const int exitFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  int status = 0;
  for (;;) {
    if (exitFd >= 0) {
      pollfd ended{exitFd, POLLIN, 0};
      poll(&ended, 1, kStopCheckMs);
    }
    // Without a pidfd a blocking wait still catches pid's own stops.
    pid_t r = waitpid(pid, &status, WUNTRACED | (exitFd >= 0 ? WNOHANG : 0));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      status = 0;
      break;
    }
    if (r == pid && !WIFSTOPPED(status)) break;
    if ((r == pid && WIFSTOPPED(status)) || treeHasStop(pid)) continueGroup();
  }
  if (exitFd >= 0) close(exitFd);
  return status;
}

void onFatalSignal(int sig, siginfo_t* info, void*) {
  int savedErrno = errno;
  // Ctrl+C or Ctrl+\ on the cooked terminal reaches the whole foreground group;
  // it is meant for the child that has the terminal.
  if ((sig == SIGINT || sig == SIGQUIT) && info != nullptr && info->si_code == SI_KERNEL &&
      g_child > 0) {
    errno = savedErrno;
    return;
  }
  // With the session gone (killed outright) its shell has the terminal back at
  // once: the terminal is put back before the rest of the session is ended.
  if (parentGone()) {
    if (g_sessionGoneCleanup != nullptr) g_sessionGoneCleanup();
    else if (g_cleanup != nullptr) g_cleanup();
  }
  passOn(sig);
  if (g_child > 0 && g_runCleanup != nullptr) g_runCleanup();
  if (g_cleanup != nullptr) g_cleanup();
  releaseTree();
  // Die of the same signal with its default action, so the parent sees why.
  signal(sig, SIG_DFL);
  raise(sig);
  errno = savedErrno;
}

struct sigaction fatalAction() {
  struct sigaction sa {};
  sa.sa_sigaction = onFatalSignal;
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&sa.sa_mask);
  for (int other : kFatalSignals) sigaddset(&sa.sa_mask, other);
  sigaddset(&sa.sa_mask, SIGTTOU);  // the restore may run from a background group
  return sa;
}

bool atDefault(int sig) {
  struct sigaction old {};
  sigaction(sig, nullptr, &old);
  return !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL;
}

// Sets the terminal's foreground group with SIGTTOU held off (it is sent to a
// background group that does this).
void setForeground(pid_t group) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(g_ttyFd, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// The children run with the waiting process's handlers switched in.
struct Saved {
  bool replaced = false;
  struct sigaction old {};
};
Saved g_saved[sizeof kFatalSignals / sizeof kFatalSignals[0]];

}  // namespace

bool fatalSignalHandled(int sig) {
  for (int handled : kFatalSignals)
    if (handled == sig) return true;
  return false;
}

void installFatalHandlers(void (*cleanup)() noexcept) {
  g_cleanup = cleanup;
  struct sigaction sa = fatalAction();
  for (int sig : kFatalSignals) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

void leadTree() {
  decideJobControl(startedAsJob());
  g_startGroup = getpgrp();
  g_ttyFd = isatty(STDIN_FILENO) ? STDIN_FILENO : open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (g_startGroup != getpid() && setpgid(0, 0) == 0 && g_ttyFd >= 0 &&
      tcgetpgrp(g_ttyFd) == g_startGroup) {
    setForeground(getpid());
    g_tookForeground = true;
  }
  g_leadsTree = getpgrp() == getpid();
  if (g_leadsTree) setenv(kSessionGroupVar, std::to_string(getpid()).c_str(), 1);
  prctl(PR_SET_CHILD_SUBREAPER, 1);
}

void releaseTree() noexcept {
  if (!g_tookForeground || tcgetpgrp(g_ttyFd) != getpgrp()) return;
  setForeground(g_startGroup);
}

void passOn(int sig) noexcept {
  int passed = passedSignal(sig);
  if (g_leadsTree || parentGone()) {
    kill(0, passed);  // this process has its signals blocked in the handler
    endGroupBelow();
  } else if (g_child > 0) {
    kill(g_child, passed);
    killChildrenLeft();  // a child that ignores the signal does not outlive this process
  }
}

void endRestOfTree(int sig) {
  if (!g_leadsTree) return;
  int passed = passedSignal(sig);
  sigset_t one, old;
  sigemptyset(&one);
  sigaddset(&one, passed);
  sigprocmask(SIG_BLOCK, &one, &old);
  if (kill(0, passed) == 0) {
    endGroupBelow();
    // The copy this process sent itself.
    timespec none{0, 0};
    while (sigtimedwait(&one, nullptr, &none) == passed) {
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

ChildRun::ChildRun(pid_t child) {
  struct sigaction sa = fatalAction();
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
    g_saved[i].replaced = atDefault(kFatalSignals[i]);
    if (g_saved[i].replaced) sigaction(kFatalSignals[i], &sa, &g_saved[i].old);
  }
  g_child = child;
}

ChildRun::~ChildRun() {
  g_child = 0;
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
    if (g_saved[i].replaced) sigaction(kFatalSignals[i], &g_saved[i].old, nullptr);
}

void setRunCleanup(void (*cleanup)() noexcept) { g_runCleanup = cleanup; }

void setSessionGoneCleanup(void (*cleanup)() noexcept) { g_sessionGoneCleanup = cleanup; }

void endLeftovers() {
  reapWithin(kLeftoverGraceMs);
  for (int sig : {SIGTERM, SIGKILL}) {
    if (forEachChild([sig](pid_t pid) { kill(pid, sig); }) == 0) return;
    // Killing one hands its own children to this process: they get sig too.
    const bool reaped = pollWithin(kGraceMs, [sig] {
      if (reapEnded()) return true;
      forEachChild([sig](pid_t pid) { kill(pid, sig); });
      return false;
    });
    if (reaped) return;
  }
}

bool jobCanStop() {
  if (g_jobCanStop < 0) {
    const char* v = std::getenv(kJobControlVar);
    g_jobCanStop = (v != nullptr && *v != '\0') ? std::strcmp(v, "1") == 0 : startedAsJob();
  }
  return g_jobCanStop != 0;
}

int waitFor(pid_t pid) {
  if (!jobCanStop()) return waitUndoingStops(pid);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return status;
}

int shellStatus(int waitStatus) {
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 1;
}

namespace {

constexpr const char* kReasonsVar = "QORM_REASONS_FD";

int reasonsFd() { return sessionFile(kReasonsVar); }

void writeAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    data += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace

void sayWhyItEnds(const char* line) noexcept {
  int fd = reasonsFd();
  if (fd < 0) fd = STDERR_FILENO;
  writeAll(fd, line, std::strlen(line));
  writeAll(fd, "\n", 1);
}

void keepEndReasons() { keepSessionFile(kReasonsVar, "qorm-reasons"); }

// The variable may outlive its descriptor: a program of the session can pass
// it on to a process where that number now names some other file, which must
// not be truncated or written. The session's files are in memory, regular
// files no directory links to; an ordinary file has a link.
int sessionFile(const char* var) {
  const char* v = std::getenv(var);
  if (v == nullptr || *v == '\0') return -1;
  char* end = nullptr;
  long fd = std::strtol(v, &end, 10);
  if (*end != '\0' || fd <= STDERR_FILENO || fd > INT32_MAX) return -1;
  struct stat st {};
  if (fstat(static_cast<int>(fd), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 0) return -1;
  return static_cast<int>(fd);
}

namespace {

void registerSessionFile(const char* var) {
  const char* v = std::getenv(kSessionFilesVar);
  std::string names = v == nullptr ? "" : v;
  for (std::size_t at = 0; at <= names.size();) {
    std::size_t colon = std::min(names.find(':', at), names.size());
    if (names.compare(at, colon - at, var) == 0 && colon - at == std::strlen(var)) return;
    at = colon + 1;
  }
  names += (names.empty() ? "" : ":") + std::string(var);
  setenv(kSessionFilesVar, names.c_str(), 1);
}

}  // namespace

// Close-on-exec: a program QORM starts gets the files only when it is one of
// QORM's own processes (see sessionFiles and run::Start).
void keepSessionFile(const char* var, const char* name) {
  int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd >= 0 && fd <= STDERR_FILENO) {
    int high = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    fd = high;
  }
  if (fd < 0) return;
  setenv(var, std::to_string(fd).c_str(), 1);
  registerSessionFile(var);
}

std::vector<int> sessionFiles() {
  std::vector<int> fds;
  const char* v = std::getenv(kSessionFilesVar);
  std::string_view names = v == nullptr ? "" : v;
  while (!names.empty()) {
    std::size_t colon = names.find(':');
    std::string var(names.substr(0, colon));
    names = colon == std::string_view::npos ? std::string_view() : names.substr(colon + 1);
    if (int fd = sessionFile(var.c_str()); fd >= 0) fds.push_back(fd);
  }
  return fds;
}

std::string sessionFileText(int fd) {
  std::string text;
  char buf[4096];
  ssize_t n;
  off_t at = 0;
  while ((n = pread(fd, buf, sizeof buf, at)) > 0) {
    text.append(buf, static_cast<size_t>(n));
    at += n;
  }
  return text;
}

std::string takeEndReasons() {
  int fd = reasonsFd();
  if (fd < 0) return {};
  std::string text = sessionFileText(fd);
  if (ftruncate(fd, 0) == 0) lseek(fd, 0, SEEK_SET);
  return text;
}

}  // namespace process
