#pragma once
// Running programs on this host, for the command interpreter: how a program
// file runs here (its kind), starting a host program with an argument vector
// (never through a host shell) and waiting for it as one process of the
// session's tree (see platform/process), and running a DOS program in DOSBox.
// A program that cannot be started is told apart from one that ran and failed.
//
// Finding the file a command word names, and what the interpreter says and
// sets afterwards, stay with the interpreter (platform/shell).
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
struct SpawnResult {
  bool started = false;
  int error = 0;       // errno when not started (fork or exec failed)
  int waitStatus = 0;  // as waitpid gives it, when started
};

// args[0] is the program's host path. childSetup runs in the child just
// before exec (environment, descriptors); it must not return to the caller.
SpawnResult spawnAndWait(const std::vector<std::string>& args,
                         const std::function<void()>& childSetup = {});

// Replaces this process by the program (no fork), after the same signal reset
// and childSetup a spawned child gets. Returns only when exec failed: its errno.
int execInPlace(const std::vector<std::string>& args, const std::function<void()>& childSetup = {});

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
  std::string hostSearchPath;        // the host's PATH, where `dosbox` is looked for
  std::function<void()> childSetup;  // in DOSBox's process, before exec (its environment)
  // Gets the line that says the program runs in DOSBox, once everything is
  // ready and just before DOSBox starts.
  std::function<void(const std::string&)> starting;
};

// Runs the DOS program (its full DOS path) with the command tail as DOS passes
// it (leading blank kept). Nothing when it ran; otherwise the one line that
// says why it could not.
std::optional<std::string> runInDosBox(const std::string& programDosPath, std::string_view tail,
                                       const DosBoxStart& start);

// The longest command tail DOS can hand a program; longer ones are cut.
constexpr std::size_t kMaxDosTail = 126;

}  // namespace run
