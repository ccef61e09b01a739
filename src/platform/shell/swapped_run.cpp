// The interpreter a waiting program starts for one command line (the swap
// kernel): a new process, so the DOS current drive and directories come in
// an environment value, and the outcome goes back through a descriptor.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"
#include "platform/process/process.h"
#include "platform/shell/shell.h"

namespace shell {
namespace {

// The descriptor the waiting program reads the outcome from (-1: none).
int takeReportFd() {
  const char* v = std::getenv(kRunReportVar);
  int fd = -1;
  if (v != nullptr && *v != '\0') {
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (*end == '\0' && n > STDERR_FILENO && n < 65536 && fcntl(static_cast<int>(n), F_GETFD) >= 0)
      fd = static_cast<int>(n);
  }
  unsetenv(kRunReportVar);
  // Closed by the exec of a lone program: its own status is then the outcome.
  if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

void report(int fd, char outcome) {
  if (fd < 0) return;
  ssize_t ignored = write(fd, &outcome, 1);
  (void)ignored;
}

}  // namespace

std::string dosPlaceText() {
  std::string text;
  const char current = dos::currentDrive();
  auto add = [&](char drive) {
    std::optional<std::string> dir = dos::currentDir(drive);
    if (!dir) return;
    if (!text.empty()) text += ';';
    text += std::string(1, drive) + ":" + *dir;
  };
  add(current);
  for (char d : dos::mappedDrives())
    if (d != current) add(d);
  return text;
}

void adoptDosPlace(std::string_view text) {
  std::vector<std::string> dirs;
  while (!text.empty()) {
    std::size_t semi = text.find(';');
    dirs.emplace_back(text.substr(0, semi));
    text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
  }
  if (dirs.empty()) return;
  // The other drives first, the current one last: the host directory follows it.
  for (std::size_t i = 1; i < dirs.size(); ++i) dos::changeDir(dirs[i]);
  if (dos::changeDir(dirs[0]).ok()) dos::setCurrentDrive(dirs[0][0]);
}

bool startedForWaitingProgram() { return std::getenv(kRunReportVar) != nullptr; }

int runForWaitingProgram(const std::string* command) {
  const int reportFd = takeReportFd();
  if (const char* place = std::getenv(kDosPlaceVar)) adoptDosPlace(place);
  unsetenv(kDosPlaceVar);
  // A stop nobody would continue is not taken here either (the programs this
  // interpreter starts get the default back).
  if (!process::jobCanStop()) signal(SIGTSTP, SIG_IGN);
  Options options;
  // A lone player needs no second process; the prompt runs each program and
  // comes back to it.
  options.execLoneProgram = command != nullptr;
  Interpreter interpreter(options);
  if (command == nullptr) {
    interpreter.runInteractive();
    report(reportFd, kRunRan);
    return 0;
  }
  int level = interpreter.runLine(*command);
  report(reportFd, interpreter.programFailedToStart() ? kRunStartFailed : kRunRan);
  return level;
}

}  // namespace shell
