#pragma once
// The terminal modes QORM changes while it draws, in one table: each with the
// bytes that set it and the bytes that put it back. Both strings the console
// sends (modes on at the start and after a child program, off at the end and
// before one) are made from it, so the two cannot drift apart.
#include <string>
#include <vector>

namespace term {

struct TerminalMode {
  const char* what;   // for a reader and a failing test
  std::string set;
  std::string reset;  // undoes set
  // The reset puts back a state saved by set (or pops a stack set pushed):
  // sent a second time it would undo what the user's shell had.
  bool restoresSaved = false;
};

// In the order they are set; they are reset in the reverse order.
const std::vector<TerminalMode>& terminalModes();

// Every mode's set, in table order.
std::string modesOn();
// Every mode's reset, in reverse order; then the cursor shown and the colours
// back to the terminal's own.
std::string modesOff();
// Of modesOff, only the resets that are harmless to send when the mode was
// never set or is off already (every one that does not restore a saved
// state): what a process that did not set the modes itself may send, for one
// that was killed before it could.
std::string idempotentModesOff();

// The alternate screen (with the cursor saved on entry and put back on leaving).
std::string altScreen(bool on);

}  // namespace term
