/*
 * Entering keeps the terminal's descriptors, attributes and reset bytes in one static state, and
 * leaving puts the terminal back from it. The environment variable is set even when no terminal
 * can be opened, and leaving removes it in that case too.
 */
#include "platform/terminal/session_screen.h"

#include <termios.h>

#include <cstdlib>
#include <string>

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
  // a control string open: the shell gets the terminal back without them.
  s.resetBytes = std::string(restore::kEndControlString) + std::string(restore::inputModesOff()) +
                 std::string(restore::screenModesOff()) + "\x1b[?1049l";
  restore::arm(restore::Owner::kSession, s.tty.out, s.resetBytes, s.saved);
  // arm clears the resume half of the slot, so this has to follow it. Both come before the switch
  // is written, so a fatal signal in between already finds the undo bytes.
  restore::armResume(restore::Owner::kSession, "\x1b[?1049h", nullptr, -1);
  constexpr char kEnter[] = "\x1b[?1049h\x1b[0m\x1b[H\x1b[2J";
  writeAllTo(s.tty.out, kEnter, sizeof kEnter - 1);
}

void leaveSessionScreen() {
  SessionState& s = session();
  ::unsetenv(kSessionVariable);
  if (!s.entered) return;
  s.entered = false;
  restore::disarm(restore::Owner::kSession);
  writeAllTo(s.tty.out, s.resetBytes.data(), s.resetBytes.size());
  ::tcsetattr(s.tty.in, TCSADRAIN, &s.saved);
  closeTty(s.tty);
}

bool insideSession() {
  const char* value = std::getenv(kSessionVariable);
  // Unset, empty and "0" count as outside; "1", as set on entry, counts as inside.
  return value && *value && std::string(value) != "0";
}

}  // namespace term
