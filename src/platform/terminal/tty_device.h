#pragma once
// Finding the controlling terminal: stdin/stdout when both are it, else /dev/tty.
#include <cstddef>

namespace term {

struct TtyDevice {
  int in = -1;
  int out = -1;
  bool owned = false;  // opened here, so closed by closeTty
  bool valid() const { return in >= 0 && out >= 0; }
};

TtyDevice openTty();
void closeTty(TtyDevice& tty);

// Writes all of the bytes, retrying short writes and interruptions.
void writeAllTo(int fd, const char* data, std::size_t n);

}  // namespace term
