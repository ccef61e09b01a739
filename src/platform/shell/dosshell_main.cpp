// build/dosshell: the command interpreter on the drive map. "dosshell /C line"
// runs one DOS command line and exits with its error level; "dosshell" alone
// is the interactive prompt.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard_buffer.h"
#include "platform/shell/shell.h"

int main(int argc, char** argv) {
  if (std::optional<std::string> fault = dos::startFromEnvironment()) {
    std::fprintf(stderr, "dosshell: %s\n", fault->c_str());
    return 1;
  }
  keyboard::initSession();
  shell::Interpreter interpreter;
  if (argc >= 2 && (std::strcmp(argv[1], "/C") == 0 || std::strcmp(argv[1], "/c") == 0)) {
    std::string line;
    for (int i = 2; i < argc; ++i) {
      if (i > 2) line += ' ';
      line += argv[i];
    }
    return interpreter.runLine(line);
  }
  return interpreter.runInteractive();
}
