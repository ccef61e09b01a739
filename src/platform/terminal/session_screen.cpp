#include "platform/terminal/session_screen.h"

#include <termios.h>

#include <cstdlib>
#include <string>

#include "platform/process/process.h"
#include "platform/terminal/modes.h"
#include "platform/terminal/sequences.h"
#include "platform/terminal/tty_device.h"
#include "platform/terminal/tty_restore.h"

namespace term {

namespace {

constexpr char kSessionVariable[] = "QORM_SESSION";

struct SessionState {
  bool entered = false;
  TtyDevice tty;
  termios saved{};
  std::string resetBytes;
};

SessionState& session() {
  static SessionState state;
  return state;
}

// What a continue after a stop writes: the alternate screen again when the
// session brings it back itself. Without bytes, the modes a program had set
// at the stop still come back.
void armSessionResume(bool bringsScreenBack) {
  restore::armResume(restore::Owner::kSession, bringsScreenBack ? altScreen(true) : "", nullptr, -1);
}

}  // namespace

void enterSessionScreen() {
  SessionState& s = session();
  if (s.entered) return;
  ::setenv(kSessionVariable, "1", 1);
  s.tty = openTty();
  if (!s.tty.valid() || ::tcgetattr(s.tty.in, &s.saved) != 0) {
    closeTty(s.tty);
    return;
  }
  s.entered = true;
  // A program killed with the session may have left the screen's modes set or
  // a control string open: the shell gets the terminal back without them. Its
  // terminal modes it puts back itself, on the same signal.
  s.resetBytes = restore::endControlString() + restore::screenModesOff() + altScreen(false);
  restore::arm(restore::Owner::kSession, s.tty.out, s.resetBytes, s.saved);
  armSessionResume(true);
  const std::string enter = altScreen(true) + seq::resetColours() + seq::home() + seq::eraseScreen();
  writeAllTo(s.tty.out, enter.data(), enter.size());
}

void leaveSessionScreen(int programSignal) {
  SessionState& s = session();
  ::unsetenv(kSessionVariable);
  if (!s.entered) return;
  s.entered = false;
  restore::disarm(restore::Owner::kSession);
  std::string bytes;
  if (programSignal != 0) bytes += restore::endControlString();  // cut off mid-string, maybe
  if (programSignal != 0 && !process::fatalSignalHandled(programSignal)) bytes += modesOff();
  bytes += restore::screenModesOff() + altScreen(false);
  writeAllTo(s.tty.out, bytes.data(), bytes.size());
  ::tcsetattr(s.tty.in, TCSADRAIN, &s.saved);
  closeTty(s.tty);
}

ProgramHasSessionScreen::ProgramHasSessionScreen() {
  if (session().entered) armSessionResume(false);
}

ProgramHasSessionScreen::~ProgramHasSessionScreen() {
  if (session().entered) armSessionResume(true);
}

bool insideSession() {
  const char* value = std::getenv(kSessionVariable);
  // Unset, empty and "0" count as outside; "1", as set on entry, counts as inside.
  return value && *value && std::string(value) != "0";
}

}  // namespace term
