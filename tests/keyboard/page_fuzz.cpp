// Arbitrary bytes written into the session's shared keyboard page (as any
// child could): a reader takes at most the buffer's 15 keys and finds it
// empty then, and the buffer works normally afterwards.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/keyboard/keyboard_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = [] {
    unsetenv("QORM_KBD_FD");
    keyboard::initSession();
    const char* v = std::getenv("QORM_KBD_FD");
    return v ? std::atoi(v) : -1;
  }();
  if (fd < 0) std::abort();
  constexpr size_t kPage = 8 + keyboard::kCapacity;
  if (pwrite(fd, data, size < kPage ? size : kPage, 0) < 0) std::abort();

  int taken = 0;
  while (keyboard::pop()) {
    if (++taken > keyboard::kCapacity) std::abort();
  }
  if (!keyboard::empty()) std::abort();
  if (keyboard::pushText("ABC") != 3) std::abort();
  for (char want : {'A', 'B', 'C'})
    if (keyboard::pop() != static_cast<unsigned char>(want)) std::abort();
  if (!keyboard::empty()) std::abort();
  return 0;
}
