#pragma once
// The screen of a whole DOS session. The session process turns the alternate
// screen on once; programs started inside it (each with its own console) draw on
// it and leave it alone, because QORM_SESSION is set in their environment. The
// session leaves it, and resets every mode, when it ends or is killed.

namespace term {

// Alternate screen on and cleared; QORM_SESSION=1 in the environment; the terminal
// put back (modes off, attributes as now, alternate screen off) on exit and on
// termination and crash signals. Does nothing to the screen without a terminal.
void enterSessionScreen();

// Leaves the alternate screen, and resets what the session's last program
// could not: its terminal modes when it was killed outright (a program puts
// back its own, once, on every other way out) and a control string it may have
// left open when a signal cut it off (programSignal, 0 when it ended itself).
// Safe to call twice.
void leaveSessionScreen(int programSignal = 0);

// While the program runs, the screen after a stop (Ctrl+Z, then fg) is its
// console's to bring back: QORM's own screen on the alternate one, or the
// normal screen a player it started writes on. Outside it (a program run from
// Q$$.BAT) the session brings the alternate screen back itself. Does nothing
// in a process that did not enter the session screen.
class ProgramHasSessionScreen {
 public:
  ProgramHasSessionScreen();
  ~ProgramHasSessionScreen();
  ProgramHasSessionScreen(const ProgramHasSessionScreen&) = delete;
  ProgramHasSessionScreen& operator=(const ProgramHasSessionScreen&) = delete;
};

// True while QORM_SESSION is set: a console then keeps off the alternate screen.
bool insideSession();

}  // namespace term
