// Programs: a command word resolved to a DOS file (.COM, .EXE, .BAT; PATH too;
// an extensionless host program named by its path), batch files handed to the
// batch reader, host executables run with an argument vector (never through a
// host shell), DOS executables run in DOSBox, and QORM.EXE naming the program
// itself and COMMAND.COM the command interpreter when no such file is on the
// drive.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/process/process.h"
#include "platform/run/run.h"
#include "platform/shell/console.h"
#include "platform/shell/io.h"
#include "platform/shell/shell.h"
#include "platform/terminal/session_screen.h"
#include "platform/terminal/tty_restore.h"

namespace shell {
using namespace detail;
using run::ProgramKind;

namespace {

constexpr uint8_t kFileMask = dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kArchive;

// A program file, the program itself (QORM.EXE with no such file) or the
// command interpreter (COMMAND.COM with no such file).
struct Program : ProgramFile {
  bool self = false;
  bool interpreter = false;
};

std::string_view lastComponent(std::string_view path) {
  std::size_t sep = path.find_last_of("\\:");
  return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

bool hasExtension(std::string_view path) {
  std::string_view name = lastComponent(path);
  return name.find('.') != std::string_view::npos && name != "." && name != "..";
}

// The one file a DOS name (no wildcards) names, if it exists and is no directory.
std::optional<Program> findFile(const std::string& dosName) {
  std::optional<std::string> full = dos::fullPath(dosName);
  std::vector<dos::DirEntry> found;
  if (!full || !dos::find(*full, kFileMask, found).ok() || found.empty()) return std::nullopt;
  Program p;
  p.dosPath = full->substr(0, full->find_last_of('\\') + 1) + found[0].name;
  p.hostPath = found[0].hostPath;
  p.kind = run::classifyHostFile(p.dosPath, p.hostPath);
  return p;
}

bool namesAPath(std::string_view word) { return word.find_first_of("\\:") != std::string_view::npos; }

// name as given, or with .COM, .EXE and .BAT tried in that order.
std::optional<Program> findWithExtensions(const std::string& name) {
  if (hasExtension(name)) return findFile(name);
  for (const char* ext : {".COM", ".EXE", ".BAT"})
    if (std::optional<Program> p = findFile(name + ext)) return p;
  return std::nullopt;
}

// A path typed without an extension may name a host program itself
// (C:\USR\BIN\XMP); DOS would run nothing else without one.
std::optional<Program> findExtensionlessHostProgram(const std::string& path) {
  if (hasExtension(path)) return std::nullopt;
  std::optional<Program> p = findFile(path);
  if (p && p->kind != ProgramKind::kHost && p->kind != ProgramKind::kNoExecuteBit) return std::nullopt;
  return p;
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

std::optional<Program> findProgramFile(const std::string& word) {
  if (word.find_first_of("*?") != std::string::npos) return std::nullopt;
  std::optional<Program> p = findWithExtensions(word);
  if (!p) p = namesAPath(word) ? findExtensionlessHostProgram(word) : searchPath(word);
  return p;
}

bool namesTheInterpreter(std::string_view word) {
  std::string name = upper(lastComponent(word));
  return name == "COMMAND" || name == "COMMAND.COM";
}

Program theProgramItself(const std::string& word) {
  Program p;
  p.self = true;
  p.dosPath = word;
  return p;
}

Program theInterpreter(const std::string& word) {
  Program p;
  p.interpreter = true;
  p.dosPath = word;
  return p;
}

std::optional<Program> resolve(const std::string& word, bool nameIsSelf) {
  if (nameIsSelf && !namesAPath(word) && namesTheProgramItself(word)) return theProgramItself(word);
  std::optional<Program> p = findProgramFile(word);
  if (!p && namesTheProgramItself(word)) p = theProgramItself(word);
  if (!p && namesTheInterpreter(word)) p = theInterpreter(word);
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
// one found from this binary.
std::string programBinary() {
  for (const char* var : {"QORM_PROGRAM_STANDIN", "QORM_EXE"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return v;
  }
  return programBinaryFromHere();
}

// COMMAND.COM's command line as dosshell takes it: "/C" and the DOS line
// after COMMAND's /C, unchanged (its DOS paths stay DOS paths); without /C
// the interpreter is interactive.
std::vector<std::string> interpreterArguments(const std::string& binary, std::string_view tail) {
  for (std::size_t i = 0; i + 1 < tail.size(); ++i) {
    bool switchStart = tail[i] == '/' && (i == 0 || isBlank(tail[i - 1]));
    if (switchStart && (tail[i + 1] == 'C' || tail[i + 1] == 'c'))
      return {binary, "/C", std::string(skipBlanks(tail.substr(i + 2)))};
  }
  return {binary};
}

bool isAbsoluteDosPath(std::string_view w) {
  if (!w.empty() && w[0] == '\\') return true;
  return w.size() >= 3 && std::isalpha(static_cast<unsigned char>(w[0])) && w[1] == ':' &&
         w[2] == '\\';
}

// A word of the command tail as the program gets it: an absolute DOS path of
// an existing entry, or of a new one in an existing directory (a file the
// program is to write), also after a leading '@' (DMP's list-file argument),
// becomes its host path; anything else is passed as written.
std::string hostArgument(const std::string& word) {
  std::size_t at = (!word.empty() && word[0] == '@') ? 1 : 0;
  std::string_view body = std::string_view(word).substr(at);
  if (!isAbsoluteDosPath(body)) return word;
  std::optional<std::string> host = handedHostPath(body);
  if (!host) host = dos::toHostForCreate(body);
  return host ? word.substr(0, at) + *host : word;
}

// A program may end inside a control string it opened (a binary dump does);
// tmux would take the prompt and all that follows as the string's text.
void endControlStringLeftOpen() {
  if (isatty(STDOUT_FILENO)) out(term::restore::endControlString());
}

}  // namespace

std::string programBinaryFromHere() {
  const std::string here = selfDirectory();
  if (here.empty()) return "";
  for (const std::string& candidate : {here + "qorm-program", here + QORM_PROGRAM_FROM_BIN})
    if (access(candidate.c_str(), X_OK) == 0) return std::filesystem::path(candidate).lexically_normal();
  return "";
}

std::string interpreterBinary() {
  const char* named = std::getenv("QORM_DOSSHELL");
  if (named != nullptr && *named != '\0') return named;
  std::string dosshell = selfDirectory() + "dosshell";
  return access(dosshell.c_str(), X_OK) == 0 ? dosshell : "";
}

std::vector<std::string> programArguments(std::string_view tail) {
  std::vector<std::string> args;
  for (const std::string& w : splitWords(tail)) args.push_back(hostArgument(w));
  return args;
}

namespace {

// A host program's argument vector: its path, then its arguments.
std::vector<std::string> hostArguments(const std::string& hostPath, std::string_view tail) {
  std::vector<std::string> args{hostPath};
  for (std::string& a : programArguments(tail)) args.push_back(std::move(a));
  return args;
}

}  // namespace

run::Start hostStart(const std::vector<std::string>& args, const std::string& commandLine, const char* role,
                     bool qormsOwn) {
  run::Start start;
  start.args = args;
  giveHostPath(start.environment);
  start.environment.set("CMDLINE", commandLine);
  if (role != nullptr) {
    std::string_view entry(role);
    start.environment.set(entry.substr(0, entry.find('=')), entry.substr(entry.find('=') + 1));
  }
  start.sessionFiles = qormsOwn;
  if (!qormsOwn) leaveOutSessionVariables(start.environment);
  return start;
}

std::string cannotStartText(const std::string& hostPath, int error) {
  return "Cannot run " + hostPath + ": " + std::strerror(error);
}

std::optional<run::Start> loneHostProgramStart(std::string_view line) {
  if (!isLoneProgram(line)) return std::nullopt;
  std::string_view command = skipBlanks(line);
  while (!command.empty() && command.front() == '@') command = skipBlanks(command.substr(1));
  Split split = splitCommandWord(command);
  std::optional<Program> p = resolve(split.word, false);
  if (!p || p->self || p->interpreter || p->kind != ProgramKind::kHost) return std::nullopt;
  return hostStart(hostArguments(p->hostPath, split.tail), trimLeadingBlanks(command), nullptr);
}

std::optional<ProgramFile> findProgram(const std::string& word) {
  std::optional<Program> p = findProgramFile(word);
  if (!p) return std::nullopt;
  return ProgramFile(*p);
}

void Interpreter::runProgram(const Split& split, const std::string& commandLine, bool call) {
  if (!batches_.empty() && interrupted()) return;  // Ctrl+C came first: the batch's question is next
  std::optional<Program> p = resolve(split.word, options_.programNameIsSelf);
  if (!p) {
    reportStartFailure("Bad command or file name");
    return;
  }
  if (p->self || p->interpreter || p->kind != ProgramKind::kBatch) restoreTerminalModes();
  if (p->self) {
    runSelf(split, commandLine);
    return;
  }
  if (p->interpreter) {
    std::string binary = interpreterBinary();
    if (binary.empty()) reportStartFailure("Bad command or file name");
    else runHost(interpreterArguments(binary, split.tail), commandLine, nullptr, true);
    return;
  }
  switch (p->kind) {
    case ProgramKind::kBatch:
      startBatch(p->dosPath, split.word, split.tail, call);
      return;
    case ProgramKind::kHost:
      runHost(hostArguments(p->hostPath, split.tail), commandLine, nullptr);
      endControlStringLeftOpen();
      return;
    case ProgramKind::kDos:
      runDos(p->dosPath, split.tail);
      endControlStringLeftOpen();
      return;
    case ProgramKind::kNoExecuteBit:
    case ProgramKind::kNotRunnable:
      reportStartFailure(run::cannotRunText(p->kind, p->dosPath).value_or("Cannot run " + p->dosPath));
      return;
  }
}

void Interpreter::reportStartFailure(const std::string& line, bool pause) {
  outLine(line);
  startFailed_ = true;
  if (pause && options_.pauseAfterStartFailure) {
    outLine("Press any key to continue");
    readKey();
  }
}

void Interpreter::runSelf(const Split& split, const std::string& commandLine) {
  ProgramEnd end;
  std::string binary = programBinary();
  std::optional<int> status;
  if (binary.empty()) {
    std::string why = "Cannot run " + split.word + ": the QORM program is not installed here";
    reportStartFailure(why, false);
    process::sayWhyItEnds(("QORM: " + why).c_str());
  } else {
    term::ProgramHasSessionScreen programsScreen;
    status = runHost(hostArguments(binary, split.tail), commandLine, "QORM_ROLE=program", true);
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

std::optional<int> Interpreter::runHost(const std::vector<std::string>& args, const std::string& commandLine,
                                        const char* role, bool qormsOwn) {
  if (!options_.runPrograms) {
    errorLevel_ = 0;
    return 0;
  }
  const std::string& hostPath = args.front();
  run::Start start = hostStart(args, commandLine, role, qormsOwn);
  run::SpawnResult r;
  if (std::exchange(execInPlace_, false) && role == nullptr) {
    r.error = run::execInPlace(start);  // returns only when exec failed
  } else {
    InterruptsToChild interruptsToChild;
    r = run::spawnAndWait(start);
  }
  if (!r.started) {
    std::string why = cannotStartText(hostPath, r.error);
    reportStartFailure(why, role == nullptr);
    if (role != nullptr) process::sayWhyItEnds(("QORM: " + why).c_str());
    errorLevel_ = 255;
    return std::nullopt;
  }
  errorLevel_ = process::shellStatus(r.waitStatus) & 0xFF;
  if (WIFSIGNALED(r.waitStatus) && WTERMSIG(r.waitStatus) == SIGINT) noteInterrupt();  // Ctrl+C ended it
  return r.waitStatus;
}

void Interpreter::runDos(const std::string& dosPath, std::string_view tail) {
  if (!options_.runPrograms) {
    errorLevel_ = 0;
    return;
  }
  std::optional<InterruptsToChild> interruptsToChild;  // from DOSBox's start on
  run::DosBoxStart start{hostSearchPath(), run::Environment(), [&](const std::string& line) {
                           outLine(line);
                           interruptsToChild.emplace();
                         }};
  giveHostPath(start.environment);
  leaveOutSessionVariables(start.environment);
  const run::DosBoxRun ran = run::runInDosBox(dosPath, tail, start);
  if (ran.failure) {
    reportStartFailure(*ran.failure);
    errorLevel_ = 255;
    return;
  }
  errorLevel_ = ran.exitCode;
  if (ran.closed) noteInterrupt();  // as a host program ended by Ctrl+C
}

}  // namespace shell
