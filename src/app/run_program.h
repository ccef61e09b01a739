#pragma once
// One run of the program on a given console: the drive map and start directory
// for this process, then the main screen and the forms engine's main loop.
// The process normally ends inside the loop (ExitProgram, the batch restart).
#include "platform/terminal/console.h"

namespace app {

// The arguments ("/NOSCREEN" from the restart batch, or anything else) change
// nothing. Returns 1, with one line on stderr, when the platform cannot be set up.
int RunProgram(term::Console& console, int argc, char** argv);

}  // namespace app
