// Any bytes as a drawing and as a colour layout: parsed or refused with
// problems named, never a crash; what parses encodes and decodes to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "mkscreen/image_maker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  mkscreen::CharGrid chars;
  mkscreen::AttrGrid attrs;
  std::vector<mkscreen::Problem> problems;
  const bool drawingOk = mkscreen::parseDrawing(text, chars, problems);
  if (drawingOk != problems.empty()) std::abort();
  problems.clear();
  const bool layoutOk = mkscreen::parseLayout(text, attrs, problems);
  if (layoutOk != problems.empty()) std::abort();
  if (drawingOk && layoutOk) {
    const auto image = mkscreen::encodeImage(chars, attrs);
    mkscreen::CharGrid chars2;
    mkscreen::AttrGrid attrs2;
    std::string fault;
    if (!mkscreen::decodeImage(std::string(image.begin(), image.end()), chars2, attrs2, fault)) std::abort();
    if (chars2 != chars || attrs2 != attrs) std::abort();
  }
  return 0;
}
