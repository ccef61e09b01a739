#include "app/run_program.h"

#include <optional>
#include <string>

#include "core/qormbas.h"
#include "platform/dos/dos.h"
#include "platform/forms/forms.h"
#include "platform/process/process.h"
#include "screens/players.h"
#include "screens/qorm.h"

namespace app {

int RunProgram(term::Console& console, int /*argc*/, char** /*argv*/) {
  if (std::optional<std::string> fault = dos::startFromEnvironment()) {
    process::sayWhyItEnds(("QORM: " + *fault).c_str());
    return 1;
  }
  term::setConsole(&console);
  // Esc on the too-small notice leaves as Exit QORM does, from any screen.
  term::setQuitWhileTooSmall([] { core::ExitProgram(); });
  forms::Get<screens::Players>().Show();
  forms::Engine::instance().run();
  return 0;
}

}  // namespace app
