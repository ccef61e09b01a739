// build/dosshell: the command interpreter on the drive map. "dosshell /C line"
// runs one DOS command line and exits with its error level; "dosshell" alone
// is the interactive prompt.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard_buffer.h"
#include "platform/shell/host_options.h"
#include "platform/shell/shell.h"

namespace {

shell::HostCommand DosshellHostCommand() {
  return {"dosshell",
          "Usage: dosshell [/C command line]\n"
          "       dosshell --help | --version\n"
          "\n"
          "QORM's DOS command interpreter on the drive map. With /C it runs one DOS\n"
          "command line (batch files included) and exits with its error level; alone\n"
          "it is the interactive DOS prompt (EXIT leaves it). The host's current\n"
          "directory is the DOS current directory. Host programs run directly, DOS\n"
          "programs (MZ .EXE, .COM) in DOSBox.\n"
          "\n"
          "Environment:\n"
          "  QORM_DRIVES  DOS drive letters on host directories, e.g. 'C=/;D=/srv/music'\n"
          "               (default 'C=/')\n"
          "  QORM_DOSBOX  the DOSBox that runs DOS programs (default 'dosbox' on PATH);\n"
          "               QORM_DOSBOX_CONF a DOSBox configuration read before QORM's own\n"
          "\n"
          "See dosshell(1).\n",
          std::string("dosshell (QORM) " QORM_VERSION " - ") + shell::kVersionText + "\n", true};
}

}  // namespace

// Options are answered first, so --help and --version work even when QORM_DRIVES is malformed. A
// bad drive map then exits with 2 and a failed start with 1, both before any DOS line is run.
int main(int argc, char** argv) {
  if (std::optional<int> answered = shell::handleHostOptions(DosshellHostCommand(), argc, argv)) return *answered;
  if (std::optional<std::string> fault = dos::environmentDriveMapFault()) {
    std::fprintf(stderr, "dosshell: %s\n", fault->c_str());
    return 2;  // a usage error, as a bad option is
  }
  if (std::optional<std::string> fault = dos::startFromEnvironment()) {
    std::fprintf(stderr, "dosshell: %s\n", fault->c_str());
    return 1;
  }
  keyboard::initSession();
  // Unset means the interactive prompt. A bare /C sets it to an empty string, which still runs as
  // one line and exits instead of prompting.
  std::optional<std::string> line;
  if (argc >= 2 && (std::strcmp(argv[1], "/C") == 0 || std::strcmp(argv[1], "/c") == 0)) {
    line.emplace();
    // The arguments are rejoined with single blanks, so /C copy "a  b" c gives copy a  b c: blanks
    // inside an argument survive, the host shell's quotes do not. interpreterArguments in exec.cpp
    // passes the whole DOS line as one argument, which therefore arrives unchanged.
    for (int i = 2; i < argc; ++i) {
      if (i > 2) *line += ' ';
      *line += argv[i];
    }
  }
  // This is decided before an Interpreter exists. The pointer refers to the local line, so it is
  // valid only during the call; null stands for no /C.
  if (shell::startedForWaitingProgram()) return shell::runForWaitingProgram(line ? &*line : nullptr);
  shell::Interpreter interpreter;
  return line ? interpreter.runLine(*line) : interpreter.runInteractive();
}
