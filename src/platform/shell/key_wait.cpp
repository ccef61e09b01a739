/*
 * Shows the pause prompt and takes one keypress, from the keyboard buffer if a key waits there,
 * otherwise from the terminal. The terminal's settings are saved, changed so a key arrives without
 * Enter or echo, and put back afterwards.
 */
#include "platform/shell/key_wait.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/keyboard/keyboard_buffer.h"
#include "platform/shell/io.h"

namespace shell::detail {
namespace {

constexpr int kSequenceGapMs = 30;  // the rest of an escape sequence arrives at once

bool readByte(int timeoutMs) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char c;
  return read(STDIN_FILENO, &c, 1) == 1;
}

}  // namespace

void pressAnyKey() {
  outLine("Press any key to continue");
  if (keyboard::pop()) return;
  termios saved{};
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  // The first byte is awaited without limit; later ones are dropped while each follows within 30
  // ms, so an arrow key's ESC [ A leaves nothing behind for the next reader.
  if (readByte(-1))
    while (readByte(kSequenceGapMs)) {
    }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace shell::detail
