#include "platform/modinfo/modinfo.h"

#include <algorithm>

#include "platform/dos/dos.h"

namespace modinfo {
namespace {

Info Unreadable(const dos::Status& status) {
  Info info;
  info.kind = Kind::Unreadable;
  info.reason = status.reason();
  return info;
}

// A MIDI file, from all of its bytes or (header only) its first ones.
bool ReadAsMidi(Info& info, std::string_view bytes) {
  if (!LooksLikeMidi(bytes) || !(info.midi = ReadMidi(bytes))) return false;
  info.kind = Kind::Midi;
  if (info.headerOnly) info.midi->durationMs.reset();
  return true;
}

// A tracker module: loaded whole, or only tested when the source holds its
// header only or libxmp cannot load it (damaged).
void ReadAsModule(Info& info, const ByteSource& source) {
  if (std::optional<std::string> fault = TrackerReaderFault()) {
    info.kind = Kind::Unreadable;
    info.reason = *fault;
    return;
  }
  if (!info.headerOnly) info.module = ReadTrackerModule(source);
  if (!info.module) {
    info.module = TestTrackerModule(source);
    info.damaged = info.module && !info.headerOnly;
  }
  if (info.module) info.kind = Kind::Module;
}

// The file as libxmp's source: its many small reads (a field or a name at a
// time) served from a window of the file read in one go.
class WindowedFile {
 public:
  explicit WindowedFile(const dos::FileReader& file) : file_(file) {}
  size_t readAt(uint64_t offset, char* out, size_t n) {
    if (n >= kWindow) return file_.readAt(offset, out, n);
    if (offset < start_ || offset + n > start_ + window_.size()) {
      start_ = offset;
      window_.resize(kWindow);
      window_.resize(file_.readAt(offset, window_.data(), kWindow));
    }
    const size_t got = offset < start_ + window_.size() ? std::min<size_t>(n, start_ + window_.size() - offset) : 0;
    std::copy_n(window_.data() + (offset - start_), got, out);
    return got;
  }

 private:
  static constexpr size_t kWindow = size_t{64} << 10;
  const dos::FileReader& file_;
  uint64_t start_ = 0;
  std::string window_;
};

}  // namespace

Info Examine(std::string_view dosPath) {
  dos::FileReader file;
  const dos::Status st = file.open(dosPath);
  if (!st.ok()) return Unreadable(st);
  Info info;
  info.size = file.size();
  std::string start(static_cast<size_t>(std::min<uint64_t>(info.size, kHeaderBytes)), '\0');
  start.resize(file.readAt(0, start.data(), start.size()));
  if (LooksLikeMidi(start)) {
    info.headerOnly = info.size > kMidiReadLimit;
    std::string whole;
    if (!info.headerOnly && info.size > start.size()) {
      whole.resize(static_cast<size_t>(info.size));
      whole.resize(file.readAt(0, whole.data(), whole.size()));
    }
    if (ReadAsMidi(info, whole.empty() ? start : whole)) return info;
  }
  // A module is read where libxmp reads it, straight from the file.
  info.headerOnly = info.size > kModuleReadLimit;
  WindowedFile windowed(file);
  const ByteSource fromFile{info.size,
                            [&windowed](uint64_t offset, char* out, size_t n) { return windowed.readAt(offset, out, n); }};
  const bool allRead = start.size() == info.size;
  ReadAsModule(info, info.headerOnly || allRead ? MemorySource(start, info.size) : fromFile);
  return info;
}

Info FromBytes(std::string_view bytes, uint64_t fileSize) {
  Info info;
  info.size = fileSize;
  info.headerOnly = fileSize > bytes.size();
  if (ReadAsMidi(info, bytes)) return info;
  ReadAsModule(info, MemorySource(bytes, fileSize));
  return info;
}

}  // namespace modinfo
