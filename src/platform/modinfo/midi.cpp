#include "platform/modinfo/midi.h"

#include <algorithm>
#include <utility>

namespace modinfo {
namespace {

constexpr int64_t kDefaultTempo = 500000;  // microseconds per quarter note (120 beats a minute)

// A cursor over bytes that never reads past their end: every read says whether
// it could be done.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  size_t left() const { return bytes_.size() - at_; }
  size_t at() const { return at_; }
  bool done() const { return at_ >= bytes_.size(); }
  bool byte(uint8_t& out) {
    if (done()) return false;
    out = static_cast<uint8_t>(bytes_[at_++]);
    return true;
  }
  bool peek(uint8_t& out) const {
    if (done()) return false;
    out = static_cast<uint8_t>(bytes_[at_]);
    return true;
  }
  bool bigEndian(int count, uint32_t& out) {
    if (left() < static_cast<size_t>(count)) return false;
    out = 0;
    for (int i = 0; i < count; ++i) out = out << 8 | static_cast<uint8_t>(bytes_[at_++]);
    return true;
  }
  bool littleEndian32(uint32_t& out) {
    if (left() < 4) return false;
    out = 0;
    for (int i = 3; i >= 0; --i) out = out << 8 | static_cast<uint8_t>(bytes_[at_ + static_cast<size_t>(i)]);
    at_ += 4;
    return true;
  }
  // A variable-length quantity: at most four bytes of seven bits each.
  bool variable(uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!byte(b)) return false;
      out = out << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }
  bool tag(std::string_view expected) {
    if (bytes_.substr(at_, expected.size()) != expected) return false;
    at_ += expected.size();
    return true;
  }
  // The next n bytes, or as many as there are (cut says so).
  std::string_view take(size_t n, bool& cut) {
    cut = n > left();
    std::string_view part = bytes_.substr(at_, std::min(n, left()));
    at_ += part.size();
    return part;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

struct TempoChange {
  uint64_t tick;
  uint32_t microsPerQuarter;
};

// What one track chunk holds, as far as it can be read.
struct Track {
  uint64_t endTick = 0;
  std::vector<TempoChange> tempos;
  bool damaged = false;
};

void keepText(MidiFile& file, int track, uint8_t kind, std::string_view text) {
  if (file.texts.size() >= kMaxMidiTexts) {
    ++file.textsLeftOut;
    return;
  }
  file.texts.push_back({track, static_cast<MidiTextKind>(kind), std::string(text.substr(0, kMaxMidiTextLength))});
}

// A meta event after its 0xFF: type, length, data.
bool metaEvent(Reader& r, MidiFile& file, int trackNumber, Track& track, bool& ended) {
  uint8_t type;
  uint32_t length;
  if (!r.byte(type) || !r.variable(length)) return false;
  bool cut = false;
  std::string_view data = r.take(length, cut);
  if (cut) return false;
  if (type == kMidiText || type == kMidiCopyright || type == kMidiTrackName) keepText(file, trackNumber, type, data);
  if (type == 0x51 && data.size() == 3) {
    const uint32_t tempo = static_cast<uint32_t>(static_cast<uint8_t>(data[0])) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(data[1])) << 8 | static_cast<uint8_t>(data[2]);
    if (tempo > 0) track.tempos.push_back({track.endTick, tempo});
  }
  if (type == 0x2F) ended = true;
  return true;
}

// The data bytes a channel message of this status carries.
int dataBytes(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

Track readTrack(std::string_view bytes, MidiFile& file, int trackNumber) {
  Reader r(bytes);
  Track track;
  uint8_t running = 0;
  bool ended = false;
  while (!ended && !r.done()) {
    uint32_t delta;
    uint8_t status;
    if (!r.variable(delta) || !r.peek(status)) break;
    track.endTick += delta;
    if (status & 0x80) {
      r.byte(status);
    } else if (running != 0) {
      status = running;  // running status: the data byte is read below
    } else {
      break;
    }
    bool ok = true;
    if (status == 0xFF) {
      running = 0;
      ok = metaEvent(r, file, trackNumber, track, ended);
    } else if (status == 0xF0 || status == 0xF7) {
      running = 0;
      uint32_t length = 0;
      bool cut = false;
      ok = r.variable(length) && (r.take(length, cut), !cut);
    } else if (status >= 0xF0) {
      ok = false;  // no other system message belongs in a file
    } else {
      running = status;
      bool cut = false;
      r.take(static_cast<size_t>(dataBytes(status)), cut);
      ok = !cut;
    }
    if (!ok) break;
  }
  track.damaged = !ended;
  return track;
}

// Microseconds from tick 0 to endTick under the tempo changes (in any order;
// those at the same tick keep theirs).
double microsUntil(uint64_t endTick, std::vector<TempoChange> tempos, int ticksPerQuarter) {
  std::stable_sort(tempos.begin(), tempos.end(), [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  double micros = 0;
  uint64_t tick = 0;
  double tempo = kDefaultTempo;
  for (const TempoChange& change : tempos) {
    if (change.tick >= endTick) break;
    micros += static_cast<double>(change.tick - tick) * tempo / ticksPerQuarter;
    tick = change.tick;
    tempo = change.microsPerQuarter;
  }
  return micros + static_cast<double>(endTick - tick) * tempo / ticksPerQuarter;
}

// The playing time of the tracks read: together for types 0 and 1 (one tempo
// map over all tracks), one after the other for type 2 (each its own tempo).
std::optional<int64_t> playingTime(const MidiFile& file, const std::vector<Track>& tracks) {
  const auto division = static_cast<int16_t>(file.division);
  double micros = 0;
  if (division > 0) {
    if (file.type == 2) {
      for (const Track& t : tracks) micros += microsUntil(t.endTick, t.tempos, division);
    } else {
      std::vector<TempoChange> all;
      uint64_t endTick = 0;
      for (const Track& t : tracks) {
        all.insert(all.end(), t.tempos.begin(), t.tempos.end());
        endTick = std::max(endTick, t.endTick);
      }
      micros = microsUntil(endTick, std::move(all), division);
    }
  } else {
    // SMPTE: frames a second (29 stands for 29.97) and ticks a frame.
    const int frames = -(division >> 8);
    const int ticksPerFrame = division & 0xFF;
    if (frames <= 0 || ticksPerFrame == 0) return std::nullopt;
    const double perSecond = (frames == 29 ? 29.97 : frames) * ticksPerFrame;
    uint64_t ticks = 0;
    for (const Track& t : tracks) ticks = file.type == 2 ? ticks + t.endTick : std::max(ticks, t.endTick);
    micros = static_cast<double>(ticks) / perSecond * 1e6;
  }
  return static_cast<int64_t>(micros / 1000 + 0.5);
}

// The Standard MIDI File inside a RIFF "RMID" file: its "data" chunk.
std::string_view unwrapRiff(std::string_view bytes) {
  Reader r(bytes);
  uint32_t size;
  if (!r.tag("RIFF") || !r.littleEndian32(size) || !r.tag("RMID")) return bytes;
  bool cut = false;
  while (!cut && r.left() >= 8) {
    const bool isData = r.tag("data");
    if (!isData) r.take(4, cut);
    uint32_t length = 0;
    r.littleEndian32(length);
    if (isData) return bytes.substr(r.at(), std::min<size_t>(length, r.left()));
    r.take(size_t{length} + (length & 1), cut);  // chunks are padded to an even length
  }
  return {};
}

}  // namespace

bool LooksLikeMidi(std::string_view bytes) {
  return bytes.starts_with("MThd") || (bytes.starts_with("RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == "RMID");
}

std::optional<MidiFile> ReadMidi(std::string_view bytes) {
  Reader r(unwrapRiff(bytes));
  uint32_t headerLength, type, tracks, division;
  if (!r.tag("MThd") || !r.bigEndian(4, headerLength) || headerLength < 6 || !r.bigEndian(2, type) ||
      !r.bigEndian(2, tracks) || !r.bigEndian(2, division))
    return std::nullopt;
  MidiFile file;
  file.type = static_cast<int>(type);
  file.declaredTracks = static_cast<int>(tracks);
  file.division = static_cast<int>(static_cast<int16_t>(division));
  bool cut = false;
  r.take(headerLength - 6, cut);
  std::vector<Track> read;
  while (!cut && r.left() >= 8) {
    const bool isTrack = r.tag("MTrk");
    if (!isTrack) r.take(4, cut);
    uint32_t length = 0;
    r.bigEndian(4, length);
    std::string_view chunk = r.take(length, cut);
    if (!isTrack) continue;
    read.push_back(readTrack(chunk, file, file.tracks++));
    file.damaged = file.damaged || read.back().damaged || cut;
  }
  file.damaged = file.damaged || cut || file.tracks < file.declaredTracks;
  file.durationMs = playingTime(file, read);
  return file;
}

}  // namespace modinfo
