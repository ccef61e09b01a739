#pragma once
// What is inside a music file before it is played, for the module
// information dialog: a tracker module's format, title, sizes, playing time
// and instrument texts (read by libxmp), a MIDI file's layout, playing time
// and texts, or that the file is neither. The file is read through the DOS
// layer, and never more of it than the bounds below.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/modinfo/midi.h"
#include "platform/modinfo/tracker.h"

namespace modinfo {

// A module is read where libxmp looks (its headers and patterns; not its
// samples) up to kModuleReadLimit bytes, a MIDI file (whose every event is
// looked at) whole up to kMidiReadLimit; a larger file is read for its first
// kHeaderBytes only, which give its header's fields.
inline constexpr uint64_t kModuleReadLimit = uint64_t{64} << 20;
inline constexpr uint64_t kMidiReadLimit = uint64_t{8} << 20;
inline constexpr size_t kHeaderBytes = size_t{64} << 10;

enum class Kind {
  Module,      // a tracker module libxmp reads (module holds what it says)
  Midi,        // a Standard MIDI File (midi holds it)
  NotAModule,  // neither
  Unreadable,  // the file could not be read (reason says why)
};

struct Info {
  Kind kind = Kind::NotAModule;
  uint64_t size = 0;
  // Larger than its kind's read limit: only the header's fields (a module's
  // format and title; a MIDI file's type, tracks, division and the texts
  // among the bytes read; no playing time).
  bool headerOnly = false;
  // A module libxmp recognises but cannot load: format and title only.
  bool damaged = false;
  std::string reason;
  std::optional<TrackerModule> module;
  std::optional<MidiFile> midi;
};

// The file a DOS path names.
Info Examine(std::string_view dosPath);
// The same for bytes in memory: the first bytes.size() of a file of fileSize
// bytes (header only when that is more).
Info FromBytes(std::string_view bytes, uint64_t fileSize);

}  // namespace modinfo
