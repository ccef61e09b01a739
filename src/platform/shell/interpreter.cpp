// The interpreter's core: lines from the prompt, the keyboard buffer and batch
// files; redirection; dispatch to internal commands and programs.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard_buffer.h"
#include "platform/non_copyable.h"
#include "platform/shell/batch_file.h"
#include "platform/shell/console.h"
#include "platform/shell/files.h"
#include "platform/shell/io.h"
#include "platform/shell/shell.h"

namespace shell {
using namespace detail;

namespace {

constexpr char kCtrlZ = 0x1A;

// DOS's batch reader keeps 127 characters of a line (its buffer holds 128
// with the CR); the rest of the line is dropped, never read as a next one.
constexpr std::size_t kMaxBatchLine = 127;
// Batch files open at once through CALL; a batch that calls itself ends here
// instead of growing without end.
constexpr std::size_t kMaxBatchNesting = 100;

bool isDriveChange(const Split& s) {
  return s.word.size() == 2 && std::isalpha(static_cast<unsigned char>(s.word[0])) &&
         s.word[1] == ':' && trimBlanks(s.tail).empty();
}

// The input file a redirection names: a device (NUL and the ports read as
// empty, CON is the terminal) or an existing file.
std::optional<std::string> inputHostPath(const std::string& name) {
  if (upper(name) == "\\DEV\\NUL") return std::string("/dev/null");
  switch (dos::deviceNamed(name)) {
    case dos::Device::kNull: return std::string("/dev/null");
    case dos::Device::kConsole: return std::string("/dev/tty");
    case dos::Device::kNone: break;
  }
  return dos::toHost(name);
}

// Points fd at the named file for the life of the object, then puts it back.
class FdRedirect : platform::NonCopyable {
 public:
  FdRedirect(int fd, int replacement) : fd_(fd), active_(replacement >= 0) {
    if (!active_ || replacement == fd) return;  // fd was closed and the file took its number
    saved_ = fcntl(fd, F_DUPFD_CLOEXEC, 10);    // -1: fd was closed before
    dup2(replacement, fd);
    close(replacement);
  }
  ~FdRedirect() {
    if (!active_) return;
    if (saved_ < 0) {
      close(fd_);  // closed before, closed after
      return;
    }
    dup2(saved_, fd_);
    close(saved_);
  }

 private:
  int fd_;
  bool active_;
  int saved_ = -1;
};

// ">>" onto a DOS text file writes over its closing Ctrl+Z, as DOS does.
void dropClosingCtrlZ(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return;
  char last = 0;
  if (pread(fd, &last, 1, st.st_size - 1) == 1 && last == kCtrlZ) {
    int ignored = ftruncate(fd, st.st_size - 1);
    (void)ignored;
  }
}

// The descriptor a redirection reads or writes; -1 when it cannot be had.
// Output goes only to a file inside the drives (or a device).
int openRedirectTarget(const std::string& name, bool output, bool append) {
  if (!output) {
    std::optional<std::string> host = inputHostPath(name);
    return host ? open(host->c_str(), O_RDONLY | O_CLOEXEC) : -1;
  }
  if (upper(name) == "\\DEV\\NUL") return open("/dev/null", O_WRONLY | O_CLOEXEC);
  dos::WriteTarget target;
  int fd = -1;
  if (!target.find(name).ok() || !target.open(!append, fd).ok()) return -1;
  if (append && target.device() == dos::Device::kNone) {
    dropClosingCtrlZ(fd);
    lseek(fd, 0, SEEK_END);
    // Every later write goes to the end, as O_APPEND gives.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_APPEND);
  }
  return fd;
}

// An unnamed file for the output of one part of a pipe: a file in memory,
// with no name anywhere (else one in the host's temporary directory, unlinked
// at once), so nothing is left behind.
int pipeFile() {
  int fd = memfd_create("qorm-pipe", MFD_CLOEXEC);
  if (fd >= 0) return fd;
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/qorm-pipe-XXXXXX";
  fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) unlink(path.c_str());
  return fd;
}

// The parts of a line between its '|' signs.
std::vector<std::string> pipeSegments(std::string_view line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = line.find('|', start);
    parts.emplace_back(line.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) return parts;
    start = bar + 1;
  }
}

// A REM line, also when a redirection sign follows REM at once ("REM>FILE").
bool isRemark(std::string_view line) {
  Split split = splitCommandWord(line);
  std::size_t sign = split.word.find_first_of("<>|");
  if (sign != std::string::npos) split = {split.word.substr(0, sign), ""};
  std::optional<Internal> internal = findInternal(split);
  return internal && internal->name == "REM";
}

// COMSPEC names the interpreter, as on DOS, so that a batch file's
// "%COMSPEC% /C" runs a line in a second one: C:\COMMAND.COM (on the current
// drive where there is no C:), which names this interpreter while the drive
// holds no such file.
void publishComspec() {
  if (envLookup("COMSPEC")) return;
  char drive = dos::isMapped('C') ? 'C' : dos::currentDrive();
  setenv("COMSPEC", (std::string(1, drive) + ":\\COMMAND.COM").c_str(), 1);
}

}  // namespace

bool isLoneProgram(std::string_view line) {
  line = skipBlanks(line);
  while (!line.empty() && line.front() == '@') line = skipBlanks(line.substr(1));
  if (line.find_first_of("|<>") != std::string_view::npos) return false;
  Split split = splitCommandWord(line);
  return !split.word.empty() && !isDriveChange(split) && !findInternal(split);
}

Interpreter::Interpreter(Options options) : options_(options) {
  adoptDosPath();
  keepTerminalModes();
  publishComspec();
}

bool& Interpreter::currentEcho() { return batches_.empty() ? echo_ : batches_.back().echo; }

std::string Interpreter::promptText() const {
  std::optional<std::string> prompt = envLookup("PROMPT");
  std::string path = dos::isReady(dos::currentDrive()) ? dos::currentPath() : std::string();
  return expandPrompt(prompt ? *prompt : "$P$G", path);
}

int Interpreter::runLine(std::string_view line) {
  InterruptCatcher catcher;
  std::size_t base = batches_.size();
  if (base == 0) {
    linesRun_ = 0;
    batchTerminated_ = false;
    clearInterrupt();
    startFailed_ = false;
    execInPlace_ = options_.execLoneProgram && isLoneProgram(line);
  }
  execute(line);
  execInPlace_ = false;
  runBatches(base);
  if (base == 0) clearInterrupt();  // a Ctrl+C at the prompt ends only its own line
  return errorLevel_;
}

// Ctrl+C (or Ctrl+Break) during a batch file: true when the user ends it.
bool Interpreter::interruptAnswered() {
  clearInterrupt();
  out(kCrLf);  // after the ^C shown where the interrupt came
  char answer = ask("Terminate batch job (Y/N)? ", "YN", 'Y');
  clearInterrupt();
  return answer == 'Y';
}

void Interpreter::runBatches(std::size_t base) {
  while (batches_.size() > base && !exit_) {
    if (batchTerminated_ || (interrupted() && interruptAnswered())) {
      batchTerminated_ = true;  // every batch ends, the callers' too
      batches_.clear();
      return;
    }
    if (options_.lineLimit != 0 && ++linesRun_ > options_.lineLimit) {
      batches_.resize(base);
      return;
    }
    bool missing = false;
    std::optional<std::string> line = readBatchLine(batches_.back(), missing);
    if (!line) {
      if (missing) outLine("Batch file missing");
      batches_.pop_back();
      continue;
    }
    runBatchLine(std::move(*line));
  }
}

std::optional<std::string> Interpreter::readBatchLine(Batch& batch, bool& missing) {
  if (batch.atEnd) return std::nullopt;
  BatchLine line;
  if (!readBatchLineAt(batch.dosPath, batch.offset, kMaxBatchLine, line)) {
    missing = true;
    return std::nullopt;
  }
  batch.offset += line.consumed;
  if (line.ctrlZ) batch.atEnd = true;
  if (line.consumed == 0 && line.text.empty()) {
    batch.atEnd = true;
    return std::nullopt;
  }
  if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
  return std::move(line.text);
}

void Interpreter::runBatchLine(std::string line) {
  std::string_view raw = skipBlanks(line);
  if (!raw.empty() && raw.front() == ':') return;  // a label
  std::string expanded = expandBatchLine(line, batches_.back().params, [](const std::string& n) {
    return isSessionVariable(n) ? std::string() : envLookup(n).value_or(std::string());
  });
  std::string_view shown = skipBlanks(expanded);
  // An empty line too is shown: as a prompt with nothing after it.
  if (currentEcho() && (shown.empty() || shown.front() != '@')) {
    out(kCrLf);
    out(promptText());
    outLine(expanded);
  }
  execute(expanded);
}

void Interpreter::execute(std::string_view line) {
  line = skipBlanks(line);
  while (!line.empty() && line.front() == '@') line = skipBlanks(line.substr(1));
  if (line.empty()) return;
  if (isRemark(line)) return;  // its < > and | are text: nothing is opened or run
  std::vector<std::string> segments = pipeSegments(line);
  if (segments.size() > 1) {
    runPipeline(segments);
    return;
  }
  Redirect r = parseRedirections(line);
  if (r.bad) {
    outLine("Syntax error");
    return;
  }
  if (r.input.empty() && r.output.empty()) {
    dispatch(r.command, false);
    return;
  }
  executeRedirected(r);
}

void Interpreter::executeRedirected(const Redirect& r) {
  if (!r.output.empty()) noteFilesMayHaveChanged();
  int in = -1, outFd = -1;
  if (!r.input.empty() && (in = openRedirectTarget(r.input, false, false)) < 0) {
    outLine("File not found");
    return;
  }
  if (!r.output.empty() && (outFd = openRedirectTarget(r.output, true, r.append)) < 0) {
    if (in >= 0) close(in);
    outLine("File creation error");
    return;
  }
  FdRedirect input(STDIN_FILENO, in);
  FdRedirect output(STDOUT_FILENO, outFd);
  dispatch(r.command, false);
}

// A pipe as DOS makes one: each part runs to its end with its output in a
// temporary file, which is the next part's input.
void Interpreter::runPipeline(const std::vector<std::string>& segments) {
  noteFilesMayHaveChanged();
  int carried = -1;
  for (std::size_t k = 0; k < segments.size() && !interrupted(); ++k) {
    Redirect r = parseRedirections(segments[k]);
    if (r.bad || trimBlanks(r.command).empty()) {
      outLine("Syntax error");
      break;
    }
    bool last = k + 1 == segments.size();
    int next = last ? -1 : pipeFile();
    if (!last && next < 0) {
      outLine("Intermediate file error during pipe");
      break;
    }
    int in = -1, outFd = -1;
    if (!r.input.empty()) in = openRedirectTarget(r.input, false, false);
    else if (carried >= 0) in = dup(carried);
    if (!r.output.empty()) outFd = openRedirectTarget(r.output, true, r.append);
    else if (next >= 0) outFd = dup(next);
    if ((!r.input.empty() && in < 0) || (!r.output.empty() && outFd < 0)) {
      outLine(in < 0 && !r.input.empty() ? "File not found" : "File creation error");
      if (in >= 0) close(in);
      if (outFd >= 0) close(outFd);
      if (next >= 0) close(next);
      break;
    }
    {
      FdRedirect input(STDIN_FILENO, in);
      FdRedirect output(STDOUT_FILENO, outFd);
      dispatch(r.command, false);
    }
    if (carried >= 0) close(carried);
    carried = next;
    if (carried >= 0) lseek(carried, 0, SEEK_SET);
  }
  if (carried >= 0) close(carried);
}

namespace {

// Internal commands that change no file (their output redirected aside):
// lines of only these need not make the batch reader ask the host.
bool changesNoFile(const Internal& internal) {
  static constexpr std::string_view kQuiet[] = {"CD", "CHDIR", "CLS", "ECHO", "REM", "CALL", "EXIT",
                                                "SET", "IF", "GOTO", "DIR", "TYPE", "VER", "SHIFT",
                                                "PROMPT", "FOR", "PATH", "PAUSE", "VOL", "TRUENAME", "CHOICE"};
  return std::find(std::begin(kQuiet), std::end(kQuiet), internal.name) != std::end(kQuiet);
}

}  // namespace

void Interpreter::dispatch(std::string_view command, bool call) {
  Split split = splitCommandWord(command);
  if (split.word.empty()) {
    if (!trimBlanks(split.tail).empty()) outLine("Bad command or file name");
    return;
  }
  if (isDriveChange(split)) {
    changeDrive(split.word[0]);
    return;
  }
  if (std::optional<Internal> internal = findInternal(split)) {
    if (!changesNoFile(*internal)) noteFilesMayHaveChanged();
    runInternal(*internal);
    return;
  }
  // CMDLINE keeps the line's trailing blanks: a player handed a blank-padded
  // module name sees the line exactly as it was built.
  noteFilesMayHaveChanged();
  runProgram(split, trimLeadingBlanks(command), call);
}

void Interpreter::changeDrive(char letter) {
  dos::Status st = dos::setCurrentDrive(letter);
  if (st.ok()) return;
  if (st.code == dos::kNotReady)
    outLine(std::string("Drive ") + static_cast<char>(std::toupper(letter)) + ": is not ready");
  else
    outLine("Invalid drive specification");
}

void Interpreter::startBatch(const std::string& dosPath, const std::string& typedName,
                             std::string_view tail, bool call) {
  Batch batch;
  batch.dosPath = dosPath;
  batch.params.push_back(typedName);
  for (std::string& w : splitParameters(tail)) batch.params.push_back(std::move(w));
  batch.echo = currentEcho();
  if (call && batches_.size() >= kMaxBatchNesting) {
    outLine("Batch files nested too deep");
    batches_.clear();
    return;
  }
  if (call || batches_.empty())
    batches_.push_back(std::move(batch));
  else
    batches_.back() = std::move(batch);  // a batch run without CALL does not come back
}

std::optional<std::string> Interpreter::readTypedLine(bool terminalToo, const std::string& prompt) {
  if (terminalToo && isatty(STDIN_FILENO)) {
    bool cancelled = false;
    std::optional<std::string> line = editLine(STDIN_FILENO, prompt, history_, cancelled);
    if (line && !cancelled) history_.add(*line);
    return line;
  }
  std::string line;
  while (std::optional<unsigned char> key = keyboard::pop()) {
    char c = static_cast<char>(*key);
    if (c == '\r' || c == '\n') {
      out(kCrLf);
      return line;
    }
    if (c == '\b') {
      if (!line.empty()) {
        line.pop_back();
        out("\b \b");
      }
      continue;
    }
    line += c;
    out(std::string_view(&c, 1));
  }
  if (!terminalToo) {
    out(kCrLf);
    return line;
  }
  bool gotAny = !line.empty();
  char c;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return gotAny ? std::optional<std::string>(line) : std::nullopt;
    gotAny = true;
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

int Interpreter::runInteractive() {
  InterruptCatcher catcher;
  history_.load();
  while (!exit_) {
    std::string prompt = echo_ ? promptText() : "";
    out(prompt);
    std::optional<std::string> line = readTypedLine(true, prompt);
    if (!line) {
      out(kCrLf);
      break;
    }
    restoreTerminalModes();
    runLine(*line);
    if (echo_ && !exit_ && !trimBlanks(*line).empty()) out(kCrLf);
  }
  return errorLevel_;
}

void Interpreter::runTypedAhead() {
  while (!exit_ && !keyboard::empty()) {
    if (echo_) out(promptText());
    std::optional<std::string> line = readTypedLine(false);
    if (line) runLine(*line);
  }
}

}  // namespace shell
