#pragma once
// The DOS command interpreter: internal commands, batch files read as
// COMMAND.COM reads them (reopened at a saved byte offset for every line),
// programs found by DOS path and run as host executables with an argument
// vector (never through a host shell), redirection, and the prompt.
//
// It works on the process-wide DOS state (platform/dos) and the process
// environment, which is also the environment its children get.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run/run.h"
#include "platform/shell/line_editor.h"

namespace shell {

// --- Line parsing (pure; exposed for tests and fuzzing) ----------------------

// The command word and the rest of the line. The word ends at a blank, tab,
// '/', '=' or '"'; leading blanks are skipped. The tail keeps its leading blank.
struct Split {
  std::string word;
  std::string tail;
};
Split splitCommandWord(std::string_view line);

// The internal command a command word names, also when the name stands before
// a '.' or '\' inside the word ("CD\DIR", "CD..", "ECHO."): the command's name
// in upper case and what follows it, or nothing.
struct Internal {
  std::string name;
  std::string rest;  // the part of the word after the name, then the tail
};
std::optional<Internal> findInternal(const Split& split);

// Batch line expansion: %0..%9 from params (missing ones are empty), %NAME%
// from lookup (unset ones are empty), %% gives one %. A % that starts neither
// (no closing % after it) is dropped, as DOS drops it.
template <typename Lookup>
std::string expandBatchLine(std::string_view line, const std::vector<std::string>& params,
                            Lookup lookup);

// A command line without its redirections, and the redirections' DOS paths.
struct Redirect {
  std::string command;
  std::string input;   // '<'
  std::string output;  // '>' or '>>'
  bool append = false;
  bool bad = false;  // a '<' or '>' with no file name after it
};
Redirect parseRedirections(std::string_view line);

// The command tail split at blanks and tabs, as programs get it.
std::vector<std::string> splitWords(std::string_view tail);

// A batch file's parameters (%1 on) from its command tail, and the items of
// FOR's set: split at blanks, tabs, commas, semicolons and equals signs, as
// DOS splits them; quotes do not group.
std::vector<std::string> splitParameters(std::string_view tail);

// The arguments a host program gets for a command tail (after its own path):
// one per word of splitWords, where a word that is an absolute DOS path of an
// existing entry, or of a new one in an existing directory (also after a
// leading '@'), is given as its host path.
std::vector<std::string> programArguments(std::string_view tail);

// What the interpreter finds for a command word: the file and how it runs.
// Nothing when the word names no program (a bare name is tried with .COM,
// .EXE and .BAT in the current directory and on PATH; a path is also tried
// as written, which finds an extensionless host program).
struct ProgramFile {
  run::ProgramKind kind = run::ProgramKind::kNotRunnable;
  std::string dosPath;  // full DOS path of the file found
  std::string hostPath;
};
std::optional<ProgramFile> findProgram(const std::string& word);

// The main screen's binary as this binary finds it: beside it in a build
// tree, else where an installation keeps it ("" when there is none).
std::string programBinaryFromHere();

// The command interpreter's binary: QORM_DOSSHELL (set by the session for the
// processes below it, and a test seam), else this one when it is dosshell,
// else the dosshell next to it ("" when there is none).
std::string interpreterBinary();

// One command that names no internal command, with no pipe or redirection:
// when it is a host program, nothing runs after it.
bool isLoneProgram(std::string_view line);

// How a host program is started for a command line: its arguments (its host
// path first), the host's PATH, CMDLINE holding the line; role ("NAME=value")
// is set for the program itself. One of QORM's own processes (qormsOwn: the
// program, an interpreter) gets the session's files and their variables; any
// other program gets neither.
run::Start hostStart(const std::vector<std::string>& args, const std::string& commandLine,
                     const char* role = nullptr, bool qormsOwn = false);
// The one line that says why a host program could not be started.
std::string cannotStartText(const std::string& hostPath, int error);
// The start of a line that is one host program, found and given its
// arguments as the interpreter would run it; nothing for any other line (a
// batch file, an internal command, a DOS program, QORM itself, a redirection,
// a name that finds nothing). Lets a waiting program start its player itself.
std::optional<run::Start> loneHostProgramStart(std::string_view line);

// The prompt text for a PROMPT value ($P $N $G $L $B $Q $$ $_ $E $H $S $D $T
// $V; unknown codes print nothing). currentPath is "C:\QORM" (or "" when the
// drive is not ready, which $P then shows as nothing).
std::string expandPrompt(std::string_view prompt, std::string_view currentPath);

constexpr const char* kVersionText = "QORM DOS Version 1.00";

// --- The interpreter ---------------------------------------------------------

struct Options {
  // False: nothing outside the interpreter is run (no fork, no exec); a program
  // name that resolves is reported as run. For fuzzing the batch interpreter.
  bool runPrograms = true;
  // Batch lines run by one runLine before it gives up (0: no limit); a batch
  // that loops through GOTO never ends otherwise.
  std::size_t lineLimit = 0;
  // QORM or QORM.EXE without a drive or path always names the program itself,
  // even where a DOS file of that name lies in the current directory (the
  // session's own interpreter: its first line and the restart batch's last).
  bool programNameIsSelf = false;
  // A program that cannot be started leaves its reason and "Press any key to
  // continue" until a key (the session's interpreter: the restart batch runs
  // the program again at once, whose screen would cover the reason).
  bool pauseAfterStartFailure = false;
  // A line that is one host program (no pipe, redirection, batch file or
  // internal command) replaces this process by the program instead of forking
  // once more: for a child that has nothing left to do after that line.
  bool execLoneProgram = false;
};

// How the last run of the program itself (QORM.EXE) ended.
struct ProgramEnd {
  int status = 0;       // as a shell shows it: the exit code, or 128 + the signal
  int signal = 0;       // the signal that ended it, 0 when it exited
  bool started = true;  // false: it could not be started (the reason was said)
};

class Interpreter {
 public:
  explicit Interpreter(Options options = {});

  // Runs one command line typed at the prompt (or given with /C); a batch file
  // it starts runs to its end before this returns. Returns the error level.
  int runLine(std::string_view line);

  // The prompt loop: shows the prompt (with echo on), reads a line from the
  // keyboard buffer and then the terminal, runs it; ends at EXIT or at the end
  // of the terminal's input.
  int runInteractive();

  // Runs the lines waiting in the keyboard buffer, one after another (a line
  // ends at CR or where the buffer runs out). For the session after a program.
  void runTypedAhead();

  // A program named by the last runLine could not be started (not found, not
  // runnable here, no DOSBox, exec failed); its reason was printed.
  bool programFailedToStart() const { return startFailed_; }
  int errorLevel() const { return errorLevel_; }
  bool echoOn() const { return echo_; }
  std::string promptText() const;
  const std::optional<ProgramEnd>& lastProgramEnd() const { return programEnd_; }

 private:
  struct Batch {
    std::string dosPath;              // full DOS path, reopened for every line
    std::size_t offset = 0;           // where the next line starts
    std::vector<std::string> params;  // %0..%9 (and more, for SHIFT)
    bool echo = true;                 // this batch's own echo state
    bool atEnd = false;               // a Ctrl+Z was read
  };

  void runBatches(std::size_t base);
  std::optional<std::string> readBatchLine(Batch& batch, bool& missing);
  void runBatchLine(std::string line);
  void execute(std::string_view line);
  void executeRedirected(const Redirect& r);
  void dispatch(std::string_view command, bool call);
  void changeDrive(char letter);
  void runInternal(const Internal& cmd);
  void runProgram(const Split& split, const std::string& commandLine, bool call);
  // Runs args (args[0] the host path); returns the child's wait status, or
  // nothing when it could not be started. qormsOwn: the program itself or the
  // interpreter, which get the session's files and their variables.
  std::optional<int> runHost(const std::vector<std::string>& args, const std::string& commandLine,
                             const char* role, bool qormsOwn = false);
  void runSelf(const Split& split, const std::string& commandLine);
  void runDos(const std::string& dosPath, std::string_view tail);
  // pause: false for the program itself, whose reason the session keeps.
  void reportStartFailure(const std::string& line, bool pause = true);
  void startBatch(const std::string& dosPath, const std::string& typedName,
                  std::string_view tail, bool call);

  void runPipeline(const std::vector<std::string>& segments);
  bool interruptAnswered();

  // Internal commands.
  void cmdCd(std::string_view arg);
  void cmdEcho(std::string_view rest);
  void cmdSet(std::string_view arg);
  void cmdIf(std::string_view arg);
  void cmdGoto(std::string_view arg);
  void cmdDir(std::string_view arg);
  void cmdType(std::string_view arg);
  void cmdShift(std::string_view rest);
  void cmdPrompt(std::string_view rest);
  void cmdVer(std::string_view rest);
  void cmdCls(std::string_view rest);
  void cmdRem(std::string_view rest);
  void cmdCall(std::string_view rest);
  void cmdExit(std::string_view rest);
  // Files.
  void cmdCopy(std::string_view rest);
  void cmdDel(std::string_view rest);
  void cmdRen(std::string_view rest);
  void cmdMd(std::string_view rest);
  void cmdRd(std::string_view rest);
  // Flow and the system.
  void cmdFor(std::string_view rest);
  void cmdPath(std::string_view rest);
  void cmdPause(std::string_view rest);
  void cmdVol(std::string_view rest);
  void cmdDate(std::string_view rest);
  void cmdTime(std::string_view rest);
  void cmdTruename(std::string_view rest);
  // Filters, for pipes.
  void cmdMore(std::string_view rest);
  void cmdSort(std::string_view rest);
  void cmdFind(std::string_view rest);
  // The menu key of a batch file.
  void cmdChoice(std::string_view rest);

  std::optional<std::string> readTypedLine(bool terminalToo, const std::string& prompt = "");
  bool& currentEcho();

  Options options_;
  std::vector<Batch> batches_;  // innermost last; CALL pushes, a plain .BAT replaces
  bool echo_ = true;            // the prompt's echo state (outside batch files)
  bool exit_ = false;
  bool startFailed_ = false;
  bool execInPlace_ = false;  // the line being run is one program, run in place
  int errorLevel_ = 0;
  std::size_t linesRun_ = 0;
  bool inFor_ = false;
  bool batchTerminated_ = false;  // Ctrl+C answered with Y: every batch ends
  LineHistory history_;
  std::optional<ProgramEnd> programEnd_;
};

// --- An interpreter started by a waiting program ------------------------------
// The swap kernel runs a command line in an interpreter of its own process
// (dosshell) while the program waits. It hands over the DOS current drive and
// directories ("C:\QORM;D:\MODS", the current drive first) and the descriptor
// that gets the outcome: kRunRan, or kRunStartFailed when a program of the line
// could not be started (its reason is on the screen). An interpreter that
// became the program by exec sends nothing: the descriptor closed as the
// program started, and its exit status is the program's own.
//
// With them come the host paths of the line's absolute DOS path arguments as
// the program found them: its listing has them at hand, where a new process
// would read a whole directory again to number an alias (NAME~N) among a
// million names.
constexpr const char* kDosPlaceVar = "QORM_DOS_PLACE";
constexpr const char* kRunReportVar = "QORM_RUN_REPORT_FD";
constexpr const char* kHostPathsVar = "QORM_HOST_PATHS";
// "DOS path\tHOST path\n" for each such argument of the line.
std::string hostPathsOfLine(std::string_view line);
// The host path handed over for an argument (nothing: resolve it as usual);
// only one inside its drive's root that still exists counts.
std::optional<std::string> handedHostPath(std::string_view dosPath);
constexpr char kRunRan = 'r';
constexpr char kRunStartFailed = 'f';
std::string dosPlaceText();
void adoptDosPlace(std::string_view text);

// Whether this interpreter was started so (dosshell's main asks).
bool startedForWaitingProgram();
// Runs the command line (nothing: the interactive prompt) as asked and reports
// the outcome; returns the exit status.
int runForWaitingProgram(const std::string* command);

// --- Inline template ---------------------------------------------------------

template <typename Lookup>
std::string expandBatchLine(std::string_view line, const std::vector<std::string>& params,
                            Lookup lookup) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 >= line.size()) break;  // a lone % at the end
    char n = line[i + 1];
    if (n == '%') {
      out += '%';
      ++i;
    } else if (n >= '0' && n <= '9') {
      std::size_t k = static_cast<std::size_t>(n - '0');
      if (k < params.size()) out += params[k];
      ++i;
    } else {
      std::size_t close = line.find('%', i + 1);
      if (close == std::string_view::npos) continue;  // no closing %: the % is dropped
      out += lookup(std::string(line.substr(i + 1, close - i - 1)));
      i = close;
    }
  }
  return out;
}

}  // namespace shell
