// Starting programs without copying this process's memory: a child made with
// clone(CLONE_VM | CLONE_VFORK) runs on a small stack of its own while this
// process waits for its exec, so the cost does not grow with the program's
// memory (a fork of a process holding a million names copies its page tables).
// The child does only what is safe in memory it shares: system calls on
// values prepared here.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/process/process.h"
#include "platform/run/run.h"

extern char** environ;

namespace run {
namespace {

constexpr std::size_t kChildStack = 64 * 1024;

// Signals a program gets at their default action even where this process
// ignores them (a caught one is reset by exec itself).
constexpr int kDefaultSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE,
                                   SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGWINCH,
                                   SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

bool nameIs(const std::string& entry, std::string_view name) {
  return entry.size() > name.size() && entry[name.size()] == '=' && entry.compare(0, name.size(), name) == 0;
}

// Everything the child needs, made before it exists.
struct Prepared {
  std::vector<std::string> strings;  // the arguments, then the environment
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::vector<std::pair<int, int>> redirect;
  std::vector<int> keep;         // close-on-exec cleared
  std::vector<int> closeOnExec;  // close-on-exec set (session files of a program not QORM's)
  pid_t parent = 0;
  bool endsWithParent = true;
  volatile int execError = 0;  // written by the child when exec failed
};

void prepare(const Start& start, Prepared& p) {
  p.strings = start.args;
  p.strings.insert(p.strings.end(), start.environment.entries().begin(), start.environment.entries().end());
  for (std::size_t i = 0; i < p.strings.size(); ++i) {
    (i < start.args.size() ? p.argv : p.envp).push_back(p.strings[i].data());
  }
  p.argv.push_back(nullptr);
  p.envp.push_back(nullptr);
  p.redirect = start.redirect;
  p.keep = start.keep;
  for (int fd : process::sessionFiles()) (start.sessionFiles ? p.keep : p.closeOnExec).push_back(fd);
  p.parent = getpid();
}

void setCloseOnExec(int fd, bool on) {
  int flags = fcntl(fd, F_GETFD);
  if (flags >= 0) fcntl(fd, F_SETFD, on ? (flags | FD_CLOEXEC) : (flags & ~FD_CLOEXEC));
}

// The child's (or, for execInPlace, this process's) last steps before exec:
// signals at their defaults and none blocked, ending with the parent,
// descriptors in place. Returns exec's errno.
int becomeProgram(Prepared& p, bool inPlace) {
  for (int sig : kDefaultSignals) signal(sig, SIG_DFL);
  if (!inPlace) {
    // Handlers of the parent must not run here, in its memory, before exec.
    for (int sig = 1; sig < NSIG; ++sig) {
      struct sigaction old {};
      if (sig == SIGKILL || sig == SIGSTOP || sigaction(sig, nullptr, &old) != 0) continue;
      if ((old.sa_flags & SA_SIGINFO) || (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN))
        signal(sig, SIG_DFL);
    }
  }
  if (p.endsWithParent) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != p.parent && !inPlace) return ESRCH;  // the parent died before that
  }
  for (const auto& [from, to] : p.redirect) {
    if (from == to) setCloseOnExec(to, false);
    else if (dup2(from, to) < 0) return errno;
  }
  for (int fd : p.keep) setCloseOnExec(fd, false);
  for (int fd : p.closeOnExec) setCloseOnExec(fd, true);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(p.argv[0], p.argv.data(), p.envp.data());
  return errno;
}

int childMain(void* arg) {
  auto* p = static_cast<Prepared*>(arg);
  p->execError = becomeProgram(*p, false);
  _exit(127);
}

}  // namespace

Environment::Environment() {
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) entries_.emplace_back(*e);
}

void Environment::set(std::string_view name, std::string_view value) {
  unset(name);
  entries_.push_back(std::string(name) + "=" + std::string(value));
}

std::optional<std::string> Environment::get(std::string_view name) const {
  for (const std::string& e : entries_)
    if (nameIs(e, name)) return e.substr(name.size() + 1);
  return std::nullopt;
}

void Environment::unset(std::string_view name) {
  std::erase_if(entries_, [&](const std::string& e) { return nameIs(e, name); });
}

pid_t spawn(const Start& start, bool* execFailed) {
  if (execFailed != nullptr) *execFailed = false;
  if (start.args.empty()) return -EINVAL;
  Prepared p;
  prepare(start, p);
  void* stack = mmap(nullptr, kChildStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return -errno;
  // What the program leaves behind comes to this process, also when it ends
  // before anything here looks (see process::endLeftovers).
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // No handler of this process runs in the child: every signal waits until
  // the child has set its own.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &old);
  pid_t pid = clone(childMain, static_cast<char*>(stack) + kChildStack, CLONE_VM | CLONE_VFORK | SIGCHLD, &p);
  int cloneError = errno;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  munmap(stack, kChildStack);
  if (pid < 0) return -cloneError;
  if (p.execError != 0) {
    if (execFailed != nullptr) *execFailed = true;
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return -p.execError;
  }
  return pid;
}

SpawnResult spawnAndWait(const Start& start) {
  pid_t pid = spawn(start);
  if (pid < 0) return {false, static_cast<int>(-pid), 0};
  int status;
  {
    process::ChildRun running(pid);
    status = process::waitFor(pid);
  }
  process::endLeftovers();
  return {true, 0, status};
}

int execInPlace(const Start& start) {
  Prepared p;
  prepare(start, p);
  // This process keeps its parent: it already ends with it when it is one of
  // the session's, and the program it becomes inherits that.
  p.endsWithParent = false;
  return becomeProgram(p, true);
}

}  // namespace run
