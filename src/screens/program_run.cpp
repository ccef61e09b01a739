/*
 * Starts the DOS layer, sets the console, then runs the form engine until it returns; a failed
 * start prints its reason and returns 1.
 */
#include "screens/program_run.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/dos/dos.h"
#include "platform/forms/forms.h"
#include "screens/players.h"
#include "screens/qorm.h"

namespace screens {

int RunProgram(term::Console& console, int /*argc*/, char** /*argv*/) {
  if (std::optional<std::string> fault = dos::startFromEnvironment()) {
    std::fprintf(stderr, "QORM: %s\n", fault->c_str());
    return 1;
  }
  term::setConsole(&console);
  // Both screens are built before run and outlive it, though only players is shown here.
  Players players;
  Qorm emulators;
  players.Show();
  forms::Engine::instance().run();
  return 0;
}

}  // namespace screens
