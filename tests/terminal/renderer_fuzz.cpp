// Arbitrary cells, cursor positions, wanted rows, terminal sizes and charsets through the
// renderer, frame after frame: whatever a cell holds, what reaches the
// terminal is the renderer's own control sequences (CSI ... and the charset
// switches) and printable text: no escape, control or C1 character from a
// cell, valid UTF-8, and only ASCII where the terminal has no UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/terminal/cp437.h"
#include "platform/terminal/renderer.h"

namespace {

void checkOutput(const std::string& out, bool asciiOnly) {
  for (size_t i = 0; i < out.size();) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte == 0x1B) {
      if (i + 1 < out.size() && out[i + 1] == '(') {
        if (i + 2 >= out.size() || (out[i + 2] != '0' && out[i + 2] != 'B')) std::abort();
        i += 3;
        continue;
      }
      if (i + 1 >= out.size() || out[i + 1] != '[') std::abort();
      size_t j = i + 2;
      while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';' || out[j] == '?')) ++j;
      if (j >= out.size() || std::string("HJKXmhl").find(out[j]) == std::string::npos) std::abort();
      i = j + 1;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) std::abort();
    if (asciiOnly && byte >= 0x80) std::abort();
    char32_t cp = 0;
    const int n = term::decodeUtf8(std::string_view(out).substr(i), cp);
    if (n <= 0 || (cp >= 0x80 && cp <= 0x9F)) std::abort();
    i += static_cast<size_t>(n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  term::Renderer::Options options;
  options.synchronizedOutput = data[0] & 1;
  options.eightColours = data[0] & 2;
  options.charset = static_cast<term::Charset>((data[0] >> 2) % 4);
  term::Renderer renderer(options);
  renderer.setTerminalSize(60 + data[1] % 40, 15 + data[2] % 20);
  const bool asciiOnly = !term::sendsUtf8(options.charset);

  term::Frame frame;
  for (size_t i = 3; i + 4 <= size; i += 4) {
    const uint8_t op = data[i];
    if (op == 0xFF) {
      renderer.invalidate();
    } else if (op == 0xFE) {
      renderer.setTerminalSize(data[i + 1] % 120, data[i + 2] % 40);
    } else if (op == 0xFC) {  // the rows that must be seen on a short terminal
      frame.wantedTop = static_cast<int8_t>(data[i + 1]);
      frame.wantedBottom = static_cast<int8_t>(data[i + 2]);
    } else if (op == 0xFD) {
      frame.cursorCol = static_cast<int8_t>(data[i + 1]);
      frame.cursorRow = static_cast<int8_t>(data[i + 2]);
      frame.cursorVisible = data[i + 3] & 1;
    } else {
      frame.cells[op % screen::kRows][data[i + 1] % screen::kCols] = {data[i + 2], data[i + 3]};
    }
    if (op & 0x10) checkOutput(renderer.render(frame), asciiOnly);
  }
  checkOutput(renderer.render(frame), asciiOnly);
  return 0;
}
