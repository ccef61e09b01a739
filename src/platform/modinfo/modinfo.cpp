#include "platform/modinfo/modinfo.h"

#include "platform/dos/dos.h"

namespace modinfo {
namespace {

uint64_t ReadLimit(std::string_view start) { return LooksLikeMidi(start) ? kMidiReadLimit : kModuleReadLimit; }

Info Unreadable(const dos::Status& status) {
  Info info;
  info.kind = Kind::Unreadable;
  info.reason = status.reason();
  return info;
}

}  // namespace

Info Examine(std::string_view dosPath) {
  std::string bytes;
  uint64_t size = 0;
  dos::Status st = dos::readFileStart(dosPath, kHeaderBytes, bytes, size);
  if (!st.ok()) return Unreadable(st);
  if (size > bytes.size() && size <= ReadLimit(bytes)) {
    st = dos::readFileStart(dosPath, static_cast<size_t>(ReadLimit(bytes)), bytes, size);
    if (!st.ok()) return Unreadable(st);
  }
  return FromBytes(bytes, size);
}

Info FromBytes(std::string_view bytes, uint64_t fileSize) {
  Info info;
  info.size = fileSize;
  info.headerOnly = fileSize > bytes.size();
  if (LooksLikeMidi(bytes)) {
    if ((info.midi = ReadMidi(bytes))) {
      info.kind = Kind::Midi;
      if (info.headerOnly) info.midi->durationMs.reset();
      return info;
    }
  }
  if (!info.headerOnly) info.module = ReadTrackerModule(bytes);
  if (!info.module) {
    info.module = TestTrackerModule(bytes, fileSize);
    info.damaged = info.module && !info.headerOnly;
  }
  if (info.module) info.kind = Kind::Module;
  return info;
}

}  // namespace modinfo
