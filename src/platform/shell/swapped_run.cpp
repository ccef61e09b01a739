// The interpreter a waiting program starts for one command line (the swap
// kernel): a new process, so the DOS current drive and directories come in
// an environment value, and the outcome goes back through a descriptor.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <string>

#include "platform/dos/dos.h"
#include "platform/process/process.h"
#include "platform/shell/io.h"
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

// The host paths handed over with the line, by upper-case DOS path.
std::map<std::string, std::string>& handedPaths() {
  static std::map<std::string, std::string> paths;
  return paths;
}

void takeHostPaths() {
  const char* v = std::getenv(kHostPathsVar);
  std::string_view text = v == nullptr ? "" : v;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view entry = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::size_t tab = entry.find('\t');
    if (tab != std::string_view::npos) handedPaths()[detail::upper(entry.substr(0, tab))] = entry.substr(tab + 1);
  }
  unsetenv(kHostPathsVar);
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

std::string hostPathsOfLine(std::string_view line) {
  std::string text;
  Split split = splitCommandWord(line);
  for (const std::string& word : splitWords(split.tail)) {
    std::string_view body = word;
    if (!body.empty() && body[0] == '@') body.remove_prefix(1);
    if (body.size() < 3 || body[1] != ':' || body[2] != '\\') continue;
    std::optional<std::string> host = dos::toHostForCreate(body);
    if (host && host->find_first_of("\t\n") == std::string::npos && body.find_first_of("\t\n") == std::string::npos)
      text += std::string(body) + '\t' + *host + '\n';
  }
  return text;
}

std::optional<std::string> handedHostPath(std::string_view dosPath) {
  auto it = handedPaths().find(detail::upper(dosPath));
  if (it == handedPaths().end()) return std::nullopt;
  const std::string root = dos::driveRoot(detail::upper(dosPath.substr(0, 1))[0]);
  const std::string& host = it->second;
  struct stat st {};
  const bool inside = !root.empty() && host.compare(0, root.size(), root) == 0 &&
                      (root.back() == '/' || host.size() == root.size() || host[root.size()] == '/');
  if (!inside || host.find("/../") != std::string::npos || lstat(host.c_str(), &st) != 0) return std::nullopt;
  return host;
}

bool startedForWaitingProgram() { return std::getenv(kRunReportVar) != nullptr; }

int runForWaitingProgram(const std::string* command) {
  const int reportFd = takeReportFd();
  takeHostPaths();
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
