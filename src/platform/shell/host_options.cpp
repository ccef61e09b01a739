/*
 * Checks a program's host arguments before it runs, answering help and version requests on
 * standard output and refusing unknown ones on standard error. An empty result means the program
 * should go on; otherwise the value is its exit status.
 */
#include "platform/shell/host_options.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace shell {
namespace {

int refuse(const HostCommand& command, const char* what, std::string_view arg) {
  std::fprintf(stderr, "%s: %s '%.*s' (see %s --help)\n", command.name, what, static_cast<int>(arg.size()),
               arg.data(), command.name);
  return 2;
}

// A lone "-" is not an option, so it is refused as an unexpected argument instead.
bool looksLikeOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace

std::optional<int> handleHostOptions(const HostCommand& command, int argc, char** argv) {
  // With takesArguments only argv[1] is checked, and with no arguments the limit is 0, so the loop
  // never runs.
  const int last = command.takesArguments ? (argc > 1 ? 1 : 0) : argc - 1;
  for (int i = 1; i <= last; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(command.help.c_str(), stdout);
      return 0;
    }
    if (arg == "--version") {
      std::fputs(command.version.c_str(), stdout);
      return 0;
    }
    if (std::find(command.flags.begin(), command.flags.end(), arg) != command.flags.end()) continue;
    if (looksLikeOption(arg)) return refuse(command, "unknown option", arg);
    if (!command.takesArguments) return refuse(command, "unexpected argument", arg);
  }
  return std::nullopt;
}

bool hasFlag(int argc, char** argv, std::string_view flag) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == flag) return true;
  return false;
}

}  // namespace shell
