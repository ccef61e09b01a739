// Programs: a command word resolved to a DOS file (.COM, .EXE, .BAT; PATH too),
// batch files handed to the batch reader, host executables run with an argument
// vector through fork/execv (never through a host shell), and QORM.EXE naming
// the program itself when no such file is on the drive.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/process/process.h"
#include "platform/shell/io.h"
#include "platform/shell/shell.h"

namespace shell {
using namespace detail;

namespace {

constexpr uint8_t kFileMask = dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kArchive;

enum class Kind { kBatch, kHost, kNotRunnable, kSelf };

struct Program {
  Kind kind = Kind::kNotRunnable;
  std::string dosPath;   // full DOS path of the file found
  std::string hostPath;
};

std::string_view lastComponent(std::string_view path) {
  std::size_t sep = path.find_last_of("\\:");
  return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

bool hasExtension(std::string_view path) {
  std::string_view name = lastComponent(path);
  return name.find('.') != std::string_view::npos && name != "." && name != "..";
}

bool isHostExecutable(const std::string& hostPath) {
  if (access(hostPath.c_str(), X_OK) != 0) return false;
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char magic[4] = {};
  ssize_t n = read(fd, magic, sizeof magic);
  close(fd);
  return (n >= 2 && magic[0] == '#' && magic[1] == '!') ||
         (n == 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0);
}

// The one file a DOS name (no wildcards) names, if it exists and is no directory.
std::optional<Program> findFile(const std::string& dosName) {
  std::optional<std::string> full = dos::fullPath(dosName);
  std::vector<dos::DirEntry> found;
  if (!full || !dos::find(*full, kFileMask, found).ok() || found.empty()) return std::nullopt;
  Program p;
  p.dosPath = full->substr(0, full->find_last_of('\\') + 1) + found[0].name;
  p.hostPath = found[0].hostPath;
  std::string ext = upper(lastComponent(p.dosPath));
  if (ext.size() >= 4 && ext.compare(ext.size() - 4, 4, ".BAT") == 0)
    p.kind = Kind::kBatch;
  else
    p.kind = isHostExecutable(p.hostPath) ? Kind::kHost : Kind::kNotRunnable;
  return p;
}

// name as given, or with .COM, .EXE and .BAT tried in that order.
std::optional<Program> findWithExtensions(const std::string& name) {
  if (hasExtension(name)) return findFile(name);
  for (const char* ext : {".COM", ".EXE", ".BAT"})
    if (std::optional<Program> p = findFile(name + ext)) return p;
  return std::nullopt;
}

std::optional<Program> searchPath(const std::string& name) {
  std::optional<std::string> path = envLookup("PATH");
  if (!path) return std::nullopt;
  std::string_view rest = *path;
  while (!rest.empty()) {
    std::size_t semi = rest.find(';');
    std::string dir(rest.substr(0, semi));
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    // Only DOS directories: a host PATH (/usr/bin:/bin) names no drive.
    if (dir.size() < 2 || dir[1] != ':' || !dos::fullPath(dir)) continue;
    if (dir.back() != '\\') dir += '\\';
    if (std::optional<Program> p = findWithExtensions(dir + name)) return p;
  }
  return std::nullopt;
}

bool namesTheProgramItself(std::string_view word) {
  std::string name = upper(lastComponent(word));
  return name == "QORM" || name == "QORM.EXE";
}

std::optional<Program> resolve(const std::string& word, bool nameIsSelf) {
  if (word.find_first_of("*?") != std::string::npos) return std::nullopt;
  if (nameIsSelf && word.find_first_of("\\:") == std::string::npos && namesTheProgramItself(word))
    return Program{Kind::kSelf, word, ""};
  std::optional<Program> p = findWithExtensions(word);
  if (!p && word.find_first_of("\\:") == std::string::npos) p = searchPath(word);
  if (!p && namesTheProgramItself(word)) p = Program{Kind::kSelf, word, ""};
  return p;
}

std::string selfDirectory() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string self(buf, static_cast<std::size_t>(n));
  return self.substr(0, self.find_last_of('/') + 1);
}

// Where the program itself lives: QORM_PROGRAM_STANDIN (a test seam: a host
// executable run in its place), else QORM_EXE (set by the session), else the
// qorm binary next to this one.
std::string programBinary() {
  for (const char* var : {"QORM_PROGRAM_STANDIN", "QORM_EXE"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return v;
  }
  std::string sibling = selfDirectory() + "qorm";
  return access(sibling.c_str(), X_OK) == 0 ? sibling : "";
}

bool isAbsoluteDosPath(std::string_view w) {
  if (!w.empty() && w[0] == '\\') return true;
  return w.size() >= 3 && std::isalpha(static_cast<unsigned char>(w[0])) && w[1] == ':' &&
         w[2] == '\\';
}

// A word of the command tail as the program gets it: an absolute DOS path of
// an existing entry (also after a leading '@', DMP's list-file argument)
// becomes its host path; anything else is passed as written.
std::string hostArgument(const std::string& word) {
  std::size_t at = (!word.empty() && word[0] == '@') ? 1 : 0;
  std::string_view body = std::string_view(word).substr(at);
  if (!isAbsoluteDosPath(body)) return word;
  std::optional<std::string> host = dos::toHost(body);
  return host ? word.substr(0, at) + *host : word;
}

void resetSignalsForChild() {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU,
                  SIGCHLD, SIGWINCH, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

std::vector<std::string> programArguments(std::string_view tail) {
  std::vector<std::string> args;
  for (const std::string& w : splitWords(tail)) args.push_back(hostArgument(w));
  return args;
}

void Interpreter::runProgram(const Split& split, const std::string& commandLine, bool call) {
  std::optional<Program> p = resolve(split.word, options_.programNameIsSelf);
  if (!p) {
    outLine("Bad command or file name");
    return;
  }
  switch (p->kind) {
    case Kind::kBatch:
      startBatch(p->dosPath, split.word, split.tail, call);
      return;
    case Kind::kNotRunnable:
      outLine("Cannot run " + p->dosPath + ": it is not a program this host can run");
      return;
    case Kind::kHost:
      runHost(p->hostPath, split.tail, commandLine, nullptr);
      return;
    case Kind::kSelf:
      runSelf(split, commandLine);
      return;
  }
}

void Interpreter::runSelf(const Split& split, const std::string& commandLine) {
  ProgramEnd end;
  std::string binary = programBinary();
  std::optional<int> status;
  if (binary.empty()) {
    std::string why = "Cannot run " + split.word + ": the QORM program is not installed here";
    outLine(why);
    process::sayWhyItEnds(("QORM: " + why).c_str());
  } else {
    status = runHost(binary, split.tail, commandLine, "QORM_ROLE=program");
  }
  if (status) {
    end.status = process::shellStatus(*status);
    end.signal = WIFSIGNALED(*status) ? WTERMSIG(*status) : 0;
  } else {
    end.status = 1;
    end.started = false;
  }
  programEnd_ = end;
}

std::optional<int> Interpreter::runHost(const std::string& hostPath, std::string_view tail,
                                        const std::string& commandLine, const char* role) {
  if (!options_.runPrograms) {
    errorLevel_ = 0;
    return 0;
  }
  std::vector<std::string> args{hostPath};
  for (std::string& a : programArguments(tail)) args.push_back(std::move(a));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) {
    std::string why = "Cannot run " + hostPath + ": " + std::strerror(errno);
    outLine(why);
    if (role != nullptr) process::sayWhyItEnds(("QORM: " + why).c_str());
    errorLevel_ = 255;
    return std::nullopt;
  }
  if (pid == 0) {
    resetSignalsForChild();
    setenv("CMDLINE", commandLine.c_str(), 1);
    if (role != nullptr) putenv(const_cast<char*>(role));
    execv(hostPath.c_str(), argv.data());
    std::string msg = "Cannot run " + hostPath + ": " + std::strerror(errno);
    if (role != nullptr) {
      process::sayWhyItEnds(("QORM: " + msg).c_str());
    } else {
      msg += "\n";
      ssize_t ignored = ::write(STDERR_FILENO, msg.data(), msg.size());
      (void)ignored;
    }
    _exit(127);
  }
  int status;
  {
    process::ChildRun running(pid);
    status = process::waitFor(pid);
  }
  errorLevel_ = process::shellStatus(status) & 0xFF;
  return status;
}

}  // namespace shell
