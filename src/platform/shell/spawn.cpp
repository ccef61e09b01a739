/*
 * Runs a program in a forked child and blocks until that child has ended. A close-on-exec pipe
 * tells a failed exec from a program that ran: the child writes errno to it only when execv
 * returns, while a successful exec closes it with nothing written. The parent therefore reads the
 * pipe first and collects the child afterwards. Interrupt keys are ignored in the parent for that
 * whole time and put back to their defaults in the child.
 */
#include "platform/shell/spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace shell::detail {
namespace {

// Ignored signals and the blocked mask survive exec, so without this the program would inherit the
// SIGINT and SIGQUIT ignored by IgnoreInterrupts.
void resetSignalsForChild() {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU,
                  SIGCHLD, SIGWINCH, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Keeps Ctrl+C and Ctrl+\ for the child while the interpreter waits for it.
class IgnoreInterrupts {
 public:
  IgnoreInterrupts() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ign, &oldInt_);
    sigaction(SIGQUIT, &ign, &oldQuit_);
  }
  ~IgnoreInterrupts() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGQUIT, &oldQuit_, nullptr);
  }
  IgnoreInterrupts(const IgnoreInterrupts&) = delete;
  IgnoreInterrupts& operator=(const IgnoreInterrupts&) = delete;

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldQuit_ {};
};

}  // namespace

SpawnResult spawnAndWait(const std::vector<std::string>& args,
                         const std::function<void()>& childSetup) {
  // execv wants pointers to non-const char; they point into copy, which must stay unchanged until
  // the exec.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The child writes exec's errno here; the pipe closes unwritten when exec succeeds.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {false, errno, 0, false};

  // Set before the fork, so that no Ctrl+C can end the interpreter between fork and wait; the
  // destructor restores the old handlers on every return.
  IgnoreInterrupts guard;
  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    close(report[0]);
    close(report[1]);
    return {false, err, 0, false};
  }
  if (pid == 0) {
    close(report[0]);
    resetSignalsForChild();
    if (childSetup) childSetup();
    execv(argv[0], argv.data());
    int err = errno;
    ssize_t ignored = ::write(report[1], &err, sizeof err);
    (void)ignored;
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which exit would
    // run and flush a second time.
    _exit(127);
  }
  // While the parent held this end open, the read below would never see end of file after a
  // successful exec.
  close(report[1]);
  int execError = 0;
  ssize_t n;
  while ((n = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
  }
  close(report[0]);

  // The wait also follows a failed exec, so that child does not stay behind as a zombie.
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (n == static_cast<ssize_t>(sizeof execError)) return {false, execError, 0, false};
  SpawnResult r;
  r.started = true;
  r.signalled = WIFSIGNALED(status);
  r.errorLevel = WIFEXITED(status) ? WEXITSTATUS(status) : (128 + WTERMSIG(status)) & 0xFF;
  return r;
}

}  // namespace shell::detail
