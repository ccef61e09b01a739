// Feeds the key decoder arbitrary bytes in chunks of varying size with varying
// time steps between them; it must never crash, spin or keep bytes for ever.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "platform/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  term::KeyDecoder d;
  int64_t now = 0;
  size_t i = 0;
  while (i < size) {
    // One control byte: low nibble the chunk length, high nibble the time step.
    uint8_t control = data[i++];
    size_t len = (control & 0x0F) + 1;
    if (len > size - i) len = size - i;
    now += (control >> 4) * 7;
    d.feed(std::string_view(reinterpret_cast<const char*>(data + i), len), now);
    i += len;
    if (control & 0x80) d.tick(now);
    while (auto e = d.next()) {
      if (auto* m = std::get_if<term::MouseEvent>(&*e); m && (m->col < 0 || m->row < 0)) std::abort();
    }
  }
  // Once the timeout has passed, nothing but an unfinished paste may be waiting.
  d.tick(now + term::KeyDecoder::kEscTimeoutMs);
  if (d.pollDeadline()) std::abort();
  while (d.next()) {
  }
  return 0;
}
