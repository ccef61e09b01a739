#pragma once
// Tracker modules (MOD, S3M, XM, IT, 669, MTM, STM, FAR, ULT and the many
// more libxmp knows), read by libxmp from bytes in memory: libxmp opens no
// file of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modinfo {

struct TrackerModule {
  std::string format;  // as libxmp names it: "Protracker M.K.", "Scream Tracker 3.20"
  std::string title;   // the bytes as written (CP437)
  int channels = 0, patterns = 0, orders = 0, instruments = 0, samples = 0;
  int sequences = 0;                 // the songs libxmp finds in the order list
  std::optional<int64_t> durationMs;  // of the first song, as libxmp computes it
  std::vector<std::string> instrumentNames, sampleNames;  // as written (CP437); entry i is number i + 1
  std::string comment;  // the module's message, where its format has one
};

// The whole module from its bytes; nothing when libxmp reads no module there.
std::optional<TrackerModule> ReadTrackerModule(std::string_view bytes);
// Only what the first bytes of a module of fileSize bytes say: its format
// and title (the rest is empty); nothing when libxmp sees no module there.
std::optional<TrackerModule> TestTrackerModule(std::string_view bytes, uint64_t fileSize);

}  // namespace modinfo
