#include "screens/program_run.h"

#include <cstdio>

#include "platform/dos/dos.h"
#include "platform/forms/forms.h"
#include "screens/players.h"

namespace screens {

int RunProgram(term::Console& console, int /*argc*/, char** /*argv*/) {
  dos::Status drives = dos::configureFromEnvironment();
  if (!drives.ok()) {
    std::fprintf(stderr, "QORM: the drive map is not usable: %s\n", drives.reason().c_str());
    return 1;
  }
  if (!dos::startAtHostCwd().ok()) {
    std::fprintf(stderr, "QORM: the current directory lies outside every drive\n");
    return 1;
  }
  term::setConsole(&console);
  Players players;
  players.Show();
  forms::Engine::instance().run();
  return 0;
}

}  // namespace screens
