#pragma once
// How a program file is run on this host, decided from its DOS name, its
// first bytes and its execute bit: a batch file is interpreted, a host
// executable (ELF or #! script) is run directly, a DOS executable (an MZ .EXE
// or a .COM) runs in DOSBox, anything else cannot run here.
#include <optional>
#include <string>
#include <string_view>

namespace shell {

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

// What the interpreter finds for a command word: the file and how it runs.
// Nothing when the word names no program (a bare name is tried with .COM,
// .EXE and .BAT in the current directory and on PATH; a path is also tried
// as written, which finds an extensionless host program).
struct ProgramFile {
  ProgramKind kind = ProgramKind::kNotRunnable;
  std::string dosPath;   // full DOS path of the file found
  std::string hostPath;
};
std::optional<ProgramFile> findProgram(const std::string& word);

// The one line shown when a program of this kind cannot run here (nothing
// for the kinds that run).
std::optional<std::string> cannotRunText(ProgramKind kind, const std::string& dosPath);

}  // namespace shell
