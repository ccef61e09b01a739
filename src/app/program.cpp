// The main screen in build/qorm-program, the process the session's interpreter
// starts as QORM.EXE. This is the one place that makes the real terminal console.
#include "app/program.h"

#include <stdexcept>

#include "platform/process/process.h"
#include "platform/terminal/tty_console.h"
#include "app/run_program.h"

int ProgramMain(int argc, char** argv) {
  try {
    term::TtyConsole console;
    return app::RunProgram(console, argc, argv);
  } catch (const std::runtime_error& e) {
    process::sayWhyItEnds(e.what());  // "QORM needs a terminal: ..."
    return 1;
  }
}
