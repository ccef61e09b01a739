/*
 * Hands out a descriptor pair that is closed only if it was opened here, and writes with plain
 * write calls, which signal handlers can use too.
 */
#include "platform/terminal/tty_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace term {

TtyDevice openTty() {
  TtyDevice tty;
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
    tty.in = STDIN_FILENO;
    tty.out = STDOUT_FILENO;
    return tty;
  }
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return tty;
  tty.in = tty.out = fd;
  tty.owned = true;
  return tty;
}

void closeTty(TtyDevice& tty) {
  // An owned pair is one descriptor twice, so one close is enough.
  if (tty.owned && tty.in >= 0) ::close(tty.in);
  tty = TtyDevice{};
}

void writeAllTo(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      // Other errors drop the rest unreported.
      return;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
}

}  // namespace term
