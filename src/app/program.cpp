// The program role of build/qorm: the process the session's interpreter starts
// as QORM.EXE. It sets up the platform for this process, shows the main screen
// and runs the forms engine until the program ends (ExitProgram and the
// launcher's restart end the process from inside the loop).
#include "app/program.h"

#include <cstdio>

#include "platform/dos/dos.h"
#include "platform/forms/forms.h"
#include "platform/terminal/console.h"
#include "platform/terminal/tty_console.h"
#include "screens/players.h"

// The arguments ("/NOSCREEN" from the restart batch, or anything else) change nothing.
int ProgramMain(int /*argc*/, char** /*argv*/) {
  dos::Status drives = dos::configureFromEnvironment();
  if (!drives.ok()) {
    std::fprintf(stderr, "QORM: the drive map is not usable: %s\n", drives.reason().c_str());
    return 1;
  }
  dos::Status start = dos::startAtHostCwd();
  if (!start.ok()) {
    std::fprintf(stderr, "QORM: the current directory lies outside every drive\n");
    return 1;
  }

  term::TtyConsole console;
  term::setConsole(&console);

  forms::Engine& engine = forms::Engine::instance();
  screens::Players players;
  players.Show();
  engine.run();
  return 0;
}
