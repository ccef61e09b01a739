#pragma once
// The terminal modes QORM changes while it draws, in one table: each with the
// bytes that set it and the bytes that put it back. Both strings the console
// sends (modes on at the start and after a child program, off at the end and
// before one) are made from it, so the two cannot drift apart.
#include <string>
#include <vector>

namespace term {

struct TerminalMode {
  const char* what;  // for a reader and a failing test
  std::string set;
  // Undoes set. Some resets put back a state set saved (1036) or pop a stack
  // set pushed (kitty's key flags): sent a second time they would undo what
  // the user's shell had, so each goes out exactly once per set.
  std::string reset;
};

// In the order they are set; they are reset in the reverse order.
const std::vector<TerminalMode>& terminalModes();

// Every mode's set, in table order.
std::string modesOn();
// Every mode's reset, in reverse order; then the cursor shown and the colours
// back to the terminal's own.
std::string modesOff();

// The alternate screen (with the cursor saved on entry and put back on leaving).
std::string altScreen(bool on);

}  // namespace term
