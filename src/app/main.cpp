// build/qorm: the DOS session. Its interpreter starts the main screen, a
// binary of its own (build/qorm-program), as QORM.EXE: the session, resident
// under everything the program runs, links only the interpreter and the
// terminal it keeps.
#include "app/help_text.h"
#include "app/session.h"

int main(int argc, char** argv) {
  if (std::optional<int> answered = shell::handleHostOptions(QormHostCommand(), argc, argv)) return *answered;
  return RunSession(shell::hasFlag(argc, argv, kHereFlag));
}
