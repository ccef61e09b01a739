#include "mkmusic/music_maker.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace music {

const char kModTitle[] = "QORM demo tune";
const char* const kModSampleNames[3] = {"square lead", "triangle bass", "noise drum"};

namespace {

// The tune: four bars of four beats, a chord each bar (C, Am, F, G), played
// twice; MIDI note numbers.
constexpr std::array<int, 4> kBassNotes = {36, 33, 29, 31};
// clang-format off
constexpr std::array<std::array<int, 4>, 4> kArpeggios = {{
    {60, 64, 67, 72},
    {57, 60, 64, 69},
    {53, 57, 60, 65},
    {55, 59, 62, 67},
}};
// clang-format on
constexpr int kRepeats = 2;

// --- The module ---------------------------------------------------------------

// ProTracker periods of octaves 1 to 3 (C-1 is MIDI note 36 here).
// clang-format off
constexpr std::array<uint16_t, 36> kPeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

uint16_t periodOf(int midiNote) {
  int i = std::clamp(midiNote - 36, 0, static_cast<int>(kPeriods.size()) - 1);
  return kPeriods[static_cast<std::size_t>(i)];
}
// clang-format on

struct Sample {
  std::string name;
  std::string data;  // signed 8-bit, an even number of bytes
  uint8_t volume;
  bool looped;
};

void put16be(std::string& out, std::size_t value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

std::string padded(const std::string& text, std::size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, '\0');
  return s;
}

// One cycle of a square wave and of a triangle, looped; a burst of decaying
// noise (a fixed generator, so the file is the same every time) for the drum.
std::vector<Sample> samples() {
  std::string square, triangle, noise;
  for (int i = 0; i < 64; ++i) square += static_cast<char>(i < 32 ? 60 : -60);
  for (int i = 0; i < 32; ++i) triangle += static_cast<char>(i < 16 ? -112 + i * 14 : 112 - (i - 16) * 14);
  uint32_t seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    int amplitude = 120 * (3000 - i) / 3000;
    noise += static_cast<char>(static_cast<int>((seed >> 16) % 255) * amplitude / 255 - amplitude / 2);
  }
  return {{kModSampleNames[0], square, 40, true}, {kModSampleNames[1], triangle, 64, true}, {kModSampleNames[2], noise, 48, false}};
}

struct Note {
  int sample = 0;  // 1-based; 0 = none
  int midiNote = 0;
};

std::string cell(const Note& n) {
  std::string c(4, '\0');
  if (n.sample == 0) return c;
  uint16_t period = periodOf(n.midiNote);
  c[0] = static_cast<char>((n.sample & 0xF0) | (period >> 8));
  c[1] = static_cast<char>(period & 0xFF);
  c[2] = static_cast<char>((n.sample & 0x0F) << 4);
  return c;
}

// A pattern's row: 64 rows, a beat every four; the lead (sample 1) plays the
// bar's arpeggio (an octave up in the second pattern), the bass (2) the root,
// the drum (3) the first and third beat.
constexpr int kRows = 64;
std::array<Note, 3> rowNotes(int row, int octaveUp) {
  const std::size_t bar = static_cast<std::size_t>(row / 16);
  const int beat = (row / 4) % 4;
  const bool onBeat = row % 4 == 0;
  std::array<Note, 3> notes{};
  if (onBeat) notes[0] = {1, kArpeggios[bar][static_cast<std::size_t>(beat)] + 12 * octaveUp - 12};
  if (row % 16 == 0) notes[1] = {2, kBassNotes[bar] + 12};
  if (onBeat && beat % 2 == 0) notes[2] = {3, 48};
  return notes;
}

// The pattern as the module holds it: four cells a row.
std::string pattern(int octaveUp) {
  std::string p;
  for (int row = 0; row < kRows; ++row) {
    for (const Note& n : rowNotes(row, octaveUp)) p += cell(n);
    p += cell({});
  }
  return p;
}

// --- The MIDI file ------------------------------------------------------------------

constexpr int kTicksPerBeat = 96;

struct Event {
  uint32_t tick;
  std::string bytes;
};

void putVariable(std::string& out, uint32_t value) {
  std::string bytes(1, static_cast<char>(value & 0x7F));
  while ((value >>= 7) != 0) bytes.insert(bytes.begin(), static_cast<char>((value & 0x7F) | 0x80));
  out += bytes;
}

void put32be(std::string& out, std::size_t value) {
  put16be(out, (value >> 16) & 0xFFFF);
  put16be(out, value & 0xFFFF);
}

void addNote(std::vector<Event>& events, int channel, int note, uint32_t start, uint32_t length) {
  const char on = static_cast<char>(0x90 | channel), off = static_cast<char>(0x80 | channel);
  events.push_back({start, {on, static_cast<char>(note), 100}});
  events.push_back({start + length, {off, static_cast<char>(note), 64}});
}

}  // namespace

std::string makeMod() {
  const std::vector<Sample> all = samples();
  std::string mod = padded(kModTitle, 20);
  for (std::size_t i = 0; i < 31; ++i) {
    if (i >= all.size()) {
      mod += std::string(22, '\0') + std::string("\0\0\0\0\0\0\0\x01", 8);
      continue;
    }
    const Sample& s = all[i];
    const std::size_t words = s.data.size() / 2;
    mod += padded(s.name, 22);
    put16be(mod, words);
    mod += '\0';  // finetune
    mod += static_cast<char>(s.volume);
    put16be(mod, 0);                     // loop start
    put16be(mod, s.looped ? words : 1);  // loop length (1 word: no loop)
  }
  mod += static_cast<char>(2 * kRepeats);  // song length in orders
  mod += static_cast<char>(127);
  std::string orders(128, '\0');
  for (int i = 0; i < 2 * kRepeats; ++i) orders[static_cast<std::size_t>(i)] = static_cast<char>(i % 2);
  mod += orders + "M.K.";
  mod += pattern(0) + pattern(1);
  for (const Sample& s : all) mod += s.data;
  return mod;
}

namespace {

// The tune's note events on MIDI channels 1 (the arpeggios) and 2 (the bass),
// with note-offs before note-ons at the same tick, so no note is cut short.
std::vector<Event> tuneEvents() {
  std::vector<Event> events;
  events.push_back({0, std::string("\xC0\x00", 2)});  // channel 1: piano
  events.push_back({0, "\xC1\x21"});                  // channel 2: electric bass
  for (int r = 0; r < kRepeats; ++r)
    for (std::size_t bar = 0; bar < kArpeggios.size(); ++bar) {
      const uint32_t barStart = static_cast<uint32_t>((r * 4 + static_cast<int>(bar)) * 4 * kTicksPerBeat);
      addNote(events, 1, kBassNotes[bar], barStart, 4 * kTicksPerBeat - 8);
      for (std::size_t beat = 0; beat < 4; ++beat)
        addNote(events, 0, kArpeggios[bar][beat] + 12 * r,
                barStart + static_cast<uint32_t>(beat) * kTicksPerBeat, kTicksPerBeat - 8);
    }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    return (a.bytes[0] & 0xF0) == 0x80 && (b.bytes[0] & 0xF0) != 0x80;
  });
  return events;
}

// A meta event of a kind (0x01 text, 0x02 copyright, 0x03 track name) at tick 0.
Event metaText(char kind, const std::string& text) {
  std::string bytes = {'\xFF', kind};
  putVariable(bytes, static_cast<uint32_t>(text.size()));
  return {0, bytes + text};
}

// A track chunk of events sorted by tick, ended by an end-of-track event.
std::string trackChunk(const std::vector<Event>& events) {
  std::string track;
  uint32_t now = 0;
  for (const Event& e : events) {
    putVariable(track, e.tick - now);
    now = e.tick;
    track += e.bytes;
  }
  track += std::string("\x00\xFF\x2F\x00", 4);  // end of track
  std::string chunk = "MTrk";
  put32be(chunk, track.size());
  return chunk + track;
}

std::string midiHeader(int format, int tracks) {
  std::string midi = "MThd";
  put32be(midi, 6);
  put16be(midi, static_cast<std::size_t>(format));
  put16be(midi, static_cast<std::size_t>(tracks));
  put16be(midi, kTicksPerBeat);
  return midi;
}

const Event kTempo = {0, "\xFF\x51\x03\x07\xA1\x20"};  // 120 beats a minute

// --- The Scream Tracker 3 module ------------------------------------------------------

void put16le(std::string& out, std::size_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put32le(std::string& out, std::size_t value) {
  put16le(out, value & 0xFFFF);
  put16le(out, (value >> 16) & 0xFFFF);
}

void padTo16(std::string& out) { out.resize((out.size() + 15) / 16 * 16, '\0'); }

// S3M notes: octave in the high nibble, semitone in the low; its C-4 is the
// module's C-2 (MIDI note 48 here).
char s3mNote(int midiNote) { return static_cast<char>((midiNote / 12 - 2) << 4 | midiNote % 12); }

// The same pattern as the module's, packed: per row, each note as its
// channel byte (with the note-and-instrument flag), note and instrument, then 0.
std::string s3mPattern(int octaveUp) {
  std::string data;
  for (int row = 0; row < kRows; ++row) {
    const std::array<Note, 3> notes = rowNotes(row, octaveUp);
    for (std::size_t channel = 0; channel < notes.size(); ++channel) {
      if (notes[channel].sample == 0) continue;
      data += static_cast<char>(0x20 | channel);
      data += s3mNote(notes[channel].midiNote);
      data += static_cast<char>(notes[channel].sample);
    }
    data += '\0';
  }
  std::string packed;
  put16le(packed, data.size() + 2);
  return packed + data;
}

// --- The FastTracker 2 module ---------------------------------------------------------

// XM notes count from C-0 = 1; its C-4 (49) is the module's C-2 (MIDI note 48 here).
char xmNote(int midiNote) { return static_cast<char>(midiNote + 1); }

// The pattern packed: a byte of flags per cell (note and instrument, or none).
std::string xmPattern(int octaveUp) {
  std::string data;
  for (int row = 0; row < kRows; ++row) {
    for (const Note& n : rowNotes(row, octaveUp)) {
      if (n.sample == 0) {
        data += '\x80';
        continue;
      }
      data += '\x83';
      data += xmNote(n.midiNote);
      data += static_cast<char>(n.sample);
    }
    data += '\x80';  // the fourth channel
  }
  std::string p;
  put32le(p, 9);  // header length
  p += '\0';      // packing type
  put16le(p, kRows);
  put16le(p, data.size());
  return p + data;
}

// An instrument of one sample: its header (263 bytes: name, key map of
// sample 1, no envelopes), the sample's header and its delta-coded data.
std::string xmInstrument(const std::string& name, const std::string& sampleName, const Sample& sample) {
  std::string ins;
  put32le(ins, 263);
  ins += padded(name, 22);
  ins += '\0';  // type
  put16le(ins, 1);
  put32le(ins, 40);  // sample header size
  ins.resize(263, '\0');
  std::string header;
  put32le(header, sample.data.size());
  put32le(header, 0);
  put32le(header, sample.looped ? sample.data.size() : 0);
  header += static_cast<char>(sample.volume);
  header += '\0';                                      // finetune
  header += static_cast<char>(sample.looped ? 1 : 0);  // forward loop
  header += '\x80';                                    // panning: centre
  header += '\0';                                      // relative note
  header += '\0';
  header += padded(sampleName, 22);
  std::string data;
  char last = 0;
  for (char c : sample.data) {
    data += static_cast<char>(c - last);
    last = c;
  }
  return ins + header + data;
}

}  // namespace

const char kS3mTitle[] = "Wavernook \x84 QORM \x0E";
const char* const kS3mSampleNames[3] = {"\xDB\xB2\xB1 square lead \xB1\xB2\xDB", "triangle bass \x10\x11",
                                        "noise drum \xAF\xAE"};
const char kXmTitle[] = "QORM \xCD\xCD XM tune";
const char* const kXmInstrumentNames[3] = {"Lead \x0E", "Bass \x0F", "Drum \xFE"};
const char* const kXmSampleNames[3] = {"square \xDF\xDC wave", "triangle wave", "noise \xB0\xB1\xB2"};
const char kMidiTitle[] = "QORM demo tune";  // as the module's
const char kMidiCopyright[] = "(C) 2027 Wavernook";
const char kMidiText[] = "Made by mkmusic \x03";
const char* const kMidiTrackNames[2] = {"Piano \x0E", "Bass"};

std::string makeMidi() {
  std::vector<Event> events = tuneEvents();
  events.insert(events.begin(), kTempo);
  return midiHeader(0, 1) + trackChunk(events);
}

std::string makeMidiWithTexts() {
  std::string midi = midiHeader(1, 3);
  midi += trackChunk({metaText('\x03', kMidiTitle), metaText('\x02', kMidiCopyright), metaText('\x01', kMidiText),
                      kTempo});
  for (int channel = 0; channel < 2; ++channel) {
    std::vector<Event> events = {metaText('\x03', kMidiTrackNames[channel])};
    for (const Event& e : tuneEvents())
      if ((e.bytes[0] & 0x0F) == channel) events.push_back(e);
    midi += trackChunk(events);
  }
  return midi;
}

namespace {

std::string xmOf(const std::vector<Sample>& all) {
  constexpr std::size_t kOrders = 2 * kRepeats, kPatterns = 2, kChannels = 4;
  std::string xm = "Extended Module: " + padded(kXmTitle, 20) + "\x1A" + padded("QORM mkmusic", 20);
  put16le(xm, 0x0104);
  put32le(xm, 276);  // header size, from this field on
  put16le(xm, kOrders);
  put16le(xm, 0);  // restart position
  put16le(xm, kChannels);
  put16le(xm, kPatterns);
  put16le(xm, all.size());
  put16le(xm, 1);  // linear frequencies
  put16le(xm, 6);
  put16le(xm, 125);
  std::string orders(256, '\0');
  for (std::size_t i = 0; i < kOrders; ++i) orders[i] = static_cast<char>(i % 2);
  xm += orders;
  for (std::size_t p = 0; p < kPatterns; ++p) xm += xmPattern(static_cast<int>(p));
  for (std::size_t i = 0; i < all.size(); ++i) xm += xmInstrument(kXmInstrumentNames[i], kXmSampleNames[i], all[i]);
  return xm;
}

}  // namespace

std::string makeXm(std::size_t minimumSize) {
  std::vector<Sample> all = samples();
  const std::size_t size = xmOf(all).size();
  if (minimumSize <= size) return xmOf(all);
  // Silence after the drum's noise makes the file as large as asked.
  all[2].data.resize(all[2].data.size() + minimumSize - size, '\0');
  return xmOf(all);
}

std::string makeS3m() {
  const std::vector<Sample> all = samples();
  constexpr std::size_t kOrders = 2 * kRepeats, kPatterns = 2;
  std::string s3m = padded(kS3mTitle, 28);
  s3m += "\x1A\x10";
  put16le(s3m, 0);
  put16le(s3m, kOrders);
  put16le(s3m, all.size());
  put16le(s3m, kPatterns);
  put16le(s3m, 0);       // flags
  put16le(s3m, 0x1320);  // made by Scream Tracker 3.20
  put16le(s3m, 2);       // unsigned samples
  s3m += "SCRM";
  s3m += std::string("\x40\x06\x7D\xB0\x10\x00", 6);  // volume 64, speed 6, tempo 125, stereo
  s3m += std::string(10, '\0');
  const char channels[32] = {0, 8, 1, '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF',
                             '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF',
                             '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF'};
  s3m.append(channels, sizeof channels);
  for (std::size_t i = 0; i < kOrders; ++i) s3m += static_cast<char>(i % 2);
  // Parapointers (offsets in 16-byte paragraphs): instruments, then patterns.
  const std::size_t pointers = s3m.size();
  s3m += std::string(2 * (all.size() + kPatterns), '\0');
  auto setPointer = [&s3m, pointers](std::size_t slot, std::size_t offset) {
    s3m[pointers + 2 * slot] = static_cast<char>((offset / 16) & 0xFF);
    s3m[pointers + 2 * slot + 1] = static_cast<char>((offset / 16) >> 8);
  };
  padTo16(s3m);
  std::vector<std::size_t> instrumentAt;
  for (std::size_t i = 0; i < all.size(); ++i) {
    setPointer(i, s3m.size());
    instrumentAt.push_back(s3m.size());
    s3m += std::string(80, '\0');
  }
  for (std::size_t p = 0; p < kPatterns; ++p) {
    setPointer(all.size() + p, s3m.size());
    s3m += s3mPattern(static_cast<int>(p));
    padTo16(s3m);
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Sample& sample = all[i];
    std::string header = "\x01" + padded("SAMPLE" + std::to_string(i + 1) + ".RAW", 12);
    const std::size_t dataAt = s3m.size();
    header += static_cast<char>((dataAt / 16) >> 16);
    put16le(header, (dataAt / 16) & 0xFFFF);
    put32le(header, sample.data.size());
    put32le(header, 0);
    put32le(header, sample.looped ? sample.data.size() : 0);
    header += static_cast<char>(sample.volume);
    header += std::string("\0\0", 2);
    header += static_cast<char>(sample.looped ? 1 : 0);
    put32le(header, 8363);
    header += std::string(12, '\0');
    header += padded(kS3mSampleNames[i], 28) + "SCRS";
    s3m.replace(instrumentAt[i], 80, header);
    for (char c : sample.data) s3m += static_cast<char>(static_cast<uint8_t>(c) ^ 0x80);  // signed to unsigned
    padTo16(s3m);
  }
  return s3m;
}

}  // namespace music
