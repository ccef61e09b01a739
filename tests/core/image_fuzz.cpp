// Any bytes as a screen image file: the check either refuses them or names an
// n that the bytes really hold, and copying that many never leaves the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/screen_image.h"
#include "platform/screen/text_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const core::ImageCheck check = core::CheckScreenImage(bytes);
  if (!check.ok()) return 0;
  if (check.n > size - core::kImageHeaderSize) std::abort();
  screen::TextScreen screen;
  screen.copyBytes(data + core::kImageHeaderSize, check.n);
  return 0;
}
