#pragma once
// A reader of the Standard MIDI File layout (also inside a RIFF "RMID"
// wrapper): the header chunk, every track's events as far as they go, the
// tempo changes that give the playing time, and the text, copyright and
// track-name events. Every length is checked against the bytes there are; a
// damaged file gives what could be read, marked damaged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modinfo {

// The meta events whose text is kept.
enum MidiTextKind : uint8_t { kMidiText = 0x01,
                              kMidiCopyright = 0x02,
                              kMidiTrackName = 0x03 };

struct MidiText {
  int track = 0;  // the track chunk it is in, from 0
  MidiTextKind kind = kMidiText;
  std::string text;  // the bytes as written (at most kMaxMidiTextLength)
};

// Bounds on what is kept of a file's texts, so a hostile file cannot fill memory.
inline constexpr size_t kMaxMidiTexts = 1000;
inline constexpr size_t kMaxMidiTextLength = 1000;

struct MidiFile {
  int type = 0;            // 0, 1 or 2
  int declaredTracks = 0;  // as the header says
  int tracks = 0;          // track chunks found
  int division = 0;        // the header's 16 bits: ticks per quarter note, or SMPTE when negative
  // Events over all tracks; nothing when the division gives no time (0).
  std::optional<int64_t> durationMs;
  bool damaged = false;  // a chunk or event ran past the end, or a track had no end
  std::vector<MidiText> texts;
  size_t textsLeftOut = 0;  // beyond kMaxMidiTexts
};

// The bytes begin as a MIDI file does ("MThd", or "RIFF" ... "RMID").
bool LooksLikeMidi(std::string_view bytes);

// The file's layout, or nothing when the bytes are no MIDI file (no header chunk).
std::optional<MidiFile> ReadMidi(std::string_view bytes);

}  // namespace modinfo
