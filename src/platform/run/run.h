#pragma once
// Running programs on this host, for the command interpreter: how a program
// file runs here (its kind), starting a host program with an argument vector
// (never through a host shell) and waiting for it as one process of the
// session's tree (see platform/process), and running a DOS program in DOSBox.
// A program that cannot be started is told apart from one that ran and failed.
//
// Finding the file a command word names, and what the interpreter says and
// sets afterwards, stay with the interpreter (platform/shell).
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace run {

// --- Program kinds -------------------------------------------------------------
// Decided from the DOS name, the first bytes and the execute bit: a batch file
// is interpreted, a host executable (ELF or #! script) is run directly, a DOS
// executable (an MZ .EXE or a .COM) runs in DOSBox, anything else cannot run.
enum class ProgramKind {
  kBatch,         // .BAT
  kHost,          // ELF or #! with the execute bit
  kDos,           // .EXE with the MZ signature, or a .COM that is no host executable
  kNoExecuteBit,  // ELF or #! without the execute bit
  kNotRunnable,   // anything else
};

// name: the file's DOS name or path (only its extension counts); head: its
// first bytes (four are enough); executable: the host execute bit.
ProgramKind classifyProgram(std::string_view name, std::string_view head, bool executable);

// The same for a file on the host (read-only look at its first bytes).
ProgramKind classifyHostFile(std::string_view dosName, const std::string& hostPath);

// The one line shown when a program of this kind cannot run here (nothing
// for the kinds that run).
std::optional<std::string> cannotRunText(ProgramKind kind, const std::string& dosPath);

// --- Host programs ---------------------------------------------------------------
// The environment a program gets: this process's own, with changes.
class Environment {
 public:
  Environment();  // a copy of this process's environment
  void set(std::string_view name, std::string_view value);
  void unset(std::string_view name);
  std::optional<std::string> get(std::string_view name) const;
  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;  // NAME=value
};

// How a program is started. The child is made without copying this process's
// memory (it shares it until its exec), so everything it needs is decided here,
// before the start: it resets its signals to their defaults, ends when its
// parent dies (SIGTERM, see platform/process), puts descriptors in place and
// execs.
struct Start {
  std::vector<std::string> args;  // args[0] is the program's host path
  Environment environment;
  // A process of QORM's own (the program, an interpreter): it gets the
  // session's private files (the keyboard page, the prompt history, the end
  // reasons); any other program gets none of them.
  bool sessionFiles = false;
  // Descriptors dup'ed into place before exec: {from, to}.
  std::vector<std::pair<int, int>> redirect;
  // Other descriptors the program keeps (they are close-on-exec here).
  std::vector<int> keep;
};

struct SpawnResult {
  bool started = false;
  int error = 0;       // errno when not started (the child could not be made or exec failed)
  int waitStatus = 0;  // as waitpid gives it, when started
};

// Starts the program; its pid, or minus the errno that kept it from starting
// (exec's own failure included: no child is left then). execFailed, when
// given, tells the two failures apart: true when the child was made and its
// exec failed (the program cannot be run), false when no child could be made.
pid_t spawn(const Start& start, bool* execFailed = nullptr);

// Starts the program and waits for it as one process of the session's tree
// (platform/process: ChildRun and waitFor).
SpawnResult spawnAndWait(const Start& start);

// Replaces this process by the program (no new process), with the same
// preparation a spawned child gets. Returns only when exec failed: its errno.
int execInPlace(const Start& start);

// --- DOS programs in DOSBox -----------------------------------------------------
// Every ready drive of the drive map mounted at its own letter, the DOS current
// directories set, the sound card emulated, and DOSBox ended when the program
// ends. The program gets its command tail exactly, through a tiny loader of our
// own (DOSBox's shell would trim it).
//
// The binary is QORM_DOSBOX or `dosbox` on PATH; QORM_DOSBOX_CONF may name a
// configuration file of the user's, which QORM's own settings override. The
// configuration and the loader live in a private temporary directory that is
// removed afterwards; DOSBox gets an argument vector, never a host shell line.

// What the interpreter hands a DOSBox run.
struct DosBoxStart {
  std::string hostSearchPath;  // the host's PATH, where `dosbox` is looked for
  Environment environment;     // DOSBox's
  // Gets the line that says the program runs in DOSBox, once everything is
  // ready and just before DOSBox starts.
  std::function<void(const std::string&)> starting;
};

struct DosBoxRun {
  // Why the program could not be run, in one line; nothing when it ran (a
  // DOSBox that ended before the program started did not run it).
  std::optional<std::string> failure;
  int exitCode = 0;  // the DOS program's return code, when it ran
  // DOSBox was closed by the user (its window, or Ctrl+C on the terminal)
  // while the program ran: that counts as the user's own Ctrl+C, and
  // exitCode is kClosedStatus, what a shell gives a program ended so.
  bool closed = false;
};
constexpr int kClosedStatus = 130;

// Runs the DOS program (its full DOS path) with the command tail as DOS passes
// it (leading blank kept).
DosBoxRun runInDosBox(const std::string& programDosPath, std::string_view tail, const DosBoxStart& start);

// The longest command tail DOS can hand a program; longer ones are cut.
constexpr std::size_t kMaxDosTail = 126;

}  // namespace run
