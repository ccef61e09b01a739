#pragma once
// Tracker modules (MOD, S3M, XM, IT, 669, MTM, STM, FAR, ULT and the many
// more libxmp knows), read by libxmp from bytes in memory: libxmp opens no
// file of its own.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modinfo {

struct TrackerModule {
  std::string format;  // as libxmp names it: "Protracker M.K.", "Scream Tracker 3.20"
  std::string title;   // the bytes as written (CP437)
  int channels = 0, patterns = 0, orders = 0, instruments = 0, samples = 0;
  int sequences = 0;                                      // the songs libxmp finds in the order list
  std::optional<int64_t> durationMs;                      // of the first song, as libxmp computes it
  std::vector<std::string> instrumentNames, sampleNames;  // as written (CP437); entry i is number i + 1
  std::string comment;                                    // the module's message, where its format has one
};

// Where libxmp reads a module from: a file of size bytes, read at any offset
// (fewer bytes at its end, none past it).
struct ByteSource {
  uint64_t size = 0;
  std::function<size_t(uint64_t offset, char* out, size_t n)> readAt;
};
// The first bytes of a file of fileSize bytes, the rest read as zeros (a
// module read for its header only has the size its header expects).
ByteSource MemorySource(std::string_view bytes, uint64_t fileSize);

// Why no tracker module can be read here: libxmp, opened on first use, could
// not be. Nothing when it is open. (The readings below find nothing then.)
std::optional<std::string> TrackerReaderFault();
// Test seam: the library opened instead of libxmp, set before the first use.
void setTrackerReaderLibrary(const std::string& name);

// The whole module; nothing when libxmp reads no module there.
std::optional<TrackerModule> ReadTrackerModule(const ByteSource& source);
// Only what the first part of a module says: its format and title (the rest
// is empty); nothing when libxmp sees no module there.
std::optional<TrackerModule> TestTrackerModule(const ByteSource& source);

}  // namespace modinfo
