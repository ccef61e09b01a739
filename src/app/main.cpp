// build/qorm. In the environment of a child started for QORM.EXE it is the
// program; otherwise it is the session that starts the program.
#include <cstdlib>
#include <cstring>

#include "app/help_text.h"
#include "app/program.h"
#include "app/session.h"

int main(int argc, char** argv) {
  const char* role = std::getenv("QORM_ROLE");
  if (role != nullptr && std::strcmp(role, "program") == 0) {
    unsetenv("QORM_ROLE");           // the program's own children are not the program
    return ProgramMain(argc, argv);  // DOS switches such as /NOSCREEN are ignored
  }
  if (std::optional<int> answered = shell::handleHostOptions(QormHostCommand(), argc, argv)) return *answered;
  return RunSession(shell::hasFlag(argc, argv, kHereFlag));
}
