#pragma once
// The files a real program run needs in its directory, made for a test: a
// screen image (QORM1.DAT, QORM4.DAT) and QORM.DAT.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace e2e {

// A screen image whose top row starts with text: FD, segment B800, offset 0,
// 4000 data bytes.
inline std::string ScreenImage(const std::string& text) {
  std::string bytes = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
  for (size_t i = 0; i < 2000; ++i) {
    bytes += i < text.size() ? text[i] : ' ';
    bytes += '\x07';
  }
  return bytes;
}

// QORM.DAT: 36 fields of 64 bytes, blank-padded, and the chosen player.
inline std::string Record(std::initializer_list<std::pair<int, std::string>> fields, int16_t chosenPlayer = 0) {
  std::string bytes(36 * 64, ' ');
  for (const auto& [index, value] : fields) bytes.replace(static_cast<size_t>(index) * 64, value.size(), value);
  const auto player = static_cast<uint16_t>(chosenPlayer);
  return bytes + static_cast<char>(player & 0xFF) + static_cast<char>(player >> 8);
}

}  // namespace e2e
