#include "platform/run/run.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process/process.h"

namespace run {
namespace {

void resetSignalsForChild() {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU,
                  SIGCHLD, SIGWINCH, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

std::vector<char*> argumentVector(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

int execInPlace(const std::vector<std::string>& args, const std::function<void()>& childSetup) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv = argumentVector(copy);
  resetSignalsForChild();
  if (childSetup) childSetup();
  execv(argv[0], argv.data());
  return errno;
}

SpawnResult spawnAndWait(const std::vector<std::string>& args,
                         const std::function<void()>& childSetup) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv = argumentVector(copy);

  // The child writes exec's errno here; the pipe closes unwritten when exec succeeds.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {false, errno, 0};

  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    close(report[0]);
    close(report[1]);
    return {false, err, 0};
  }
  if (pid == 0) {
    close(report[0]);
    resetSignalsForChild();
    if (childSetup) childSetup();
    execv(argv[0], argv.data());
    int err = errno;
    ssize_t ignored = ::write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  int status;
  int execError = 0;
  ssize_t n;
  {
    process::ChildRun running(pid);
    while ((n = read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    status = process::waitFor(pid);
  }
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof execError)) return {false, execError, 0};
  return {true, 0, status};
}

}  // namespace run
