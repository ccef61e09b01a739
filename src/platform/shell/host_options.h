#pragma once
// The host-side options of the session's executables (qorm, dosshell), read
// before anything takes the terminal: --help and --version answer on standard
// output and end; an unknown option is one line on standard error and exit
// status 2, as Linux users expect of a command.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct HostCommand {
  const char* name;     // "qorm"
  std::string help;     // the whole --help text
  std::string version;  // the whole --version text
  // True when arguments that are not options belong to the program (dosshell's
  // "/C line"); false rejects them as unexpected.
  bool takesArguments = false;
  // The command's own options without a value ("--here"): accepted here and
  // left for the command to look for with hasFlag.
  std::vector<std::string> flags = {};
};

// Whether the argument vector holds the flag.
bool hasFlag(int argc, char** argv, std::string_view flag);

// The exit status when an option was answered or refused; nothing when the
// program is to run. Only the first argument is read as an option when the
// command takes arguments, so "dosshell /C ECHO --help" stays a DOS line.
std::optional<int> handleHostOptions(const HostCommand& command, int argc, char** argv);

}  // namespace shell
