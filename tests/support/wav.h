/*
 * Walks the chunks of a WAV file held in memory and measures how loud its samples are. After the
 * RIFF and WAVE marks are checked, a "fmt " chunk decides whether the samples are 16-bit PCM, and
 * the first "data" chunk after an accepted one is measured and ends the walk. A "data" chunk that
 * comes earlier is passed over like an unknown one.
 */
#pragma once
// Reading a 16-bit PCM WAV file's samples, to tell sound from silence.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace e2e {

struct WavLevels {
  std::size_t samples = 0;  // over all channels
  int peak = 0;             // largest absolute sample, 0 to 32768
  double rms = 0;
};

// Nothing when bytes are no 16-bit PCM WAV file.
inline std::optional<WavLevels> ReadWavLevels(const std::string& bytes) {
  // Does no range check: the caller must know that four bytes are there, as the loop condition
  // does for at + 4.
  auto u32 = [&](std::size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
  };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return std::nullopt;
  bool pcm16 = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const std::size_t size = u32(at + 4), body = at + 8;
    if (id == "fmt " && size >= 16 && body + 16 <= bytes.size())
      pcm16 = bytes[body] == 1 && bytes[body + 1] == 0 && bytes[body + 14] == 16 && bytes[body + 15] == 0;
    if (id == "data" && pcm16) {
      WavLevels levels;
      double sum = 0;
      // A size beyond the end of the bytes is cut to what is there, and an odd last byte is
      // dropped.
      for (std::size_t i = body; i + 1 < std::min(bytes.size(), body + size); i += 2) {
        // Low byte first: 00 80 becomes 0x8000, which is -32768, and its absolute value fits since
        // s is an int.
        const int s = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) |
                                                                 static_cast<uint8_t>(bytes[i + 1]) << 8));
        levels.peak = std::max(levels.peak, std::abs(s));
        sum += static_cast<double>(s) * s;
        ++levels.samples;
      }
      if (levels.samples > 0) levels.rms = std::sqrt(sum / static_cast<double>(levels.samples));
      return levels;
    }
    // Chunks start at even offsets: a size of 5 is followed by one padding byte.
    at = body + size + (size & 1);
  }
  return std::nullopt;
}

}  // namespace e2e
