#include "platform/terminal/modes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/terminal/tty_restore.h"

namespace term {
namespace {

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The on string sets every mode once, in table order; the off string resets
// each once, in the reverse order; neither carries the other's sequences.
TEST(TerminalModes, OnAndOffAreMadeFromOneTable) {
  const std::string on = modesOn(), off = modesOff();
  size_t lastSet = 0, lastReset = std::string::npos;
  for (const TerminalMode& m : terminalModes()) {
    SCOPED_TRACE(m.what);
    ASSERT_FALSE(m.set.empty());
    ASSERT_FALSE(m.reset.empty());
    EXPECT_EQ(count(on, m.set), 1u);
    EXPECT_EQ(count(off, m.reset), 1u);
    EXPECT_EQ(count(on, m.reset), 0u);
    EXPECT_EQ(count(off, m.set), 0u);
    const size_t set = on.find(m.set), reset = off.find(m.reset);
    EXPECT_GE(set, lastSet) << "set out of table order";
    EXPECT_LT(reset, lastReset) << "reset not in reverse order";
    lastSet = set;
    lastReset = reset;
  }
  EXPECT_EQ(off.substr(off.size() - 10), "\x1b[?25h\x1b[0m") << "the cursor shown and the colours reset last";
}

// What ends a control string a program left open: CAN, which every terminal
// that follows the VT rules takes and none logs; the string terminator too
// only under tmux or screen, which end a device control string on nothing else.
TEST(EndControlString, CancelAlwaysTheTerminatorOnlyUnderAMultiplexer) {
  const struct {
    const char* tmux;
    const char* term;
    std::string expected;
    // clang-format off
  } cases[] = {
      {"/tmp/tmux-1000/default,42,0", "tmux-256color", "\x18\x1b\\"},
      {nullptr, "screen.xterm-256color", "\x18\x1b\\"},
      {nullptr, "tmux-256color", "\x18\x1b\\"},
      {nullptr, "xterm-kitty", "\x18"},
      {"", "xterm-256color", "\x18"},
      {nullptr, nullptr, "\x18"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term ? c.term : "(no TERM)");
    c.tmux ? ::setenv("TMUX", c.tmux, 1) : ::unsetenv("TMUX");
    c.term ? ::setenv("TERM", c.term, 1) : ::unsetenv("TERM");
    EXPECT_EQ(restore::endControlString(), c.expected);
  }
}

}  // namespace
}  // namespace term
