// What the module information reader finds in files the tests make: tracker
// modules through libxmp (every field the dialog shows, the names as
// written; libxmp opened only then, and a missing one told), MIDI files
// through our reader (layout, playing time, texts, and damaged or odd files),
// other files, and files read through the DOS layer.
#include "platform/modinfo/modinfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dos/drive_tree.h"
#include "mkmusic/music_maker.h"

namespace {

using modinfo::Kind;
using namespace std::string_literals;

// Giving the true size makes this a complete reading. Tests of header-only reading call FromBytes
// themselves with a size larger than the bytes they pass.
modinfo::Info Whole(const std::string& bytes) { return modinfo::FromBytes(bytes, bytes.size()); }

// --- Tracker modules ------------------------------------------------------------

TEST(TrackerModules, ProtrackerModuleShowsEveryField) {
  const modinfo::Info info = Whole(music::makeMod());
  ASSERT_EQ(info.kind, Kind::Module);
  ASSERT_TRUE(info.module);
  const modinfo::TrackerModule& m = *info.module;
  EXPECT_FALSE(info.headerOnly);
  EXPECT_FALSE(info.damaged);
  EXPECT_EQ(info.size, music::makeMod().size());
  EXPECT_EQ(m.format, "Protracker M.K.");
  EXPECT_EQ(m.title, music::kModTitle);
  EXPECT_EQ(m.channels, 4);
  EXPECT_EQ(m.patterns, 2);
  EXPECT_EQ(m.orders, 4);
  EXPECT_EQ(m.instruments, 31);
  EXPECT_EQ(m.samples, 31);
  EXPECT_EQ(m.sequences, 1);
  // Four orders of 64 rows at speed 6 and 125 beats a minute: 20 ms a tick.
  EXPECT_EQ(m.durationMs, 4 * 64 * 6 * 20);
  // The size is asserted before the names are indexed. The module names just its first three
  // samples, and the other 28 entries must still be there, as empty strings.
  ASSERT_EQ(m.instrumentNames.size(), 31u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.instrumentNames[static_cast<size_t>(i)], music::kModSampleNames[i]);
  for (size_t i = 3; i < 31; ++i) EXPECT_EQ(m.instrumentNames[i], "") << i;
}

TEST(TrackerModules, ScreamTracker3ModuleKeepsItsCp437Texts) {
  const modinfo::Info info = Whole(music::makeS3m());
  ASSERT_EQ(info.kind, Kind::Module);
  const modinfo::TrackerModule& m = *info.module;
  // rfind with position 0 can match only at the very start, so this tests for a prefix and leaves
  // the rest of the format name open.
  EXPECT_EQ(m.format.rfind("Scream Tracker 3", 0), 0u) << m.format;
  EXPECT_EQ(m.title, music::kS3mTitle);
  EXPECT_EQ(m.channels, 3);
  EXPECT_EQ(m.patterns, 2);
  EXPECT_EQ(m.orders, 4);
  EXPECT_EQ(m.instruments, 3);
  EXPECT_EQ(m.samples, 3);
  EXPECT_EQ(m.durationMs, 4 * 64 * 6 * 20);
  ASSERT_EQ(m.instrumentNames.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.instrumentNames[static_cast<size_t>(i)], music::kS3mSampleNames[i]);
}

// An XM stores a name for the instrument and another for each sample in it, so the two lists are
// compared with different texts; a reader that filled both from one source would fail here.
TEST(TrackerModules, FastTracker2ModuleNamesInstrumentsApartFromSamples) {
  const modinfo::Info info = Whole(music::makeXm());
  ASSERT_EQ(info.kind, Kind::Module);
  const modinfo::TrackerModule& m = *info.module;
  EXPECT_EQ(m.format, "QORM mkmusic XM 1.04") << "libxmp names an XM by the tracker that wrote it";
  EXPECT_EQ(m.title, music::kXmTitle);
  EXPECT_EQ(m.channels, 4);
  EXPECT_EQ(m.patterns, 3) << "libxmp adds an empty pattern of its own";
  EXPECT_EQ(m.orders, 4);
  EXPECT_EQ(m.instruments, 3);
  EXPECT_EQ(m.samples, 3);
  EXPECT_EQ(m.durationMs, 4 * 64 * 6 * 20);
  ASSERT_EQ(m.instrumentNames.size(), 3u);
  ASSERT_EQ(m.sampleNames.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(m.instrumentNames[i], music::kXmInstrumentNames[i]);
    EXPECT_EQ(m.sampleNames[i], music::kXmSampleNames[i]);
  }
}

TEST(TrackerModules, NamesThatReadAlikeInAsciiKeepTheirOwnBytes) {
  // Two samples whose CP437 names libxmp makes the same ASCII text.
  std::string mod = music::makeMod();
  // A MOD starts with a 20-byte title, followed by sample records of 30 bytes that each begin with
  // a 22-byte name. The first name is therefore at offset 20 and the second at 50.
  constexpr size_t kNameField = 22, kSampleRecord = 30, kFirstName = 20;
  // The new name is 7 bytes and is padded with 15 zeros to the full 22, so nothing behind it
  // moves. The padding must not show up in the name that is read back.
  mod.replace(kFirstName, kNameField, "\xDB\xDB same"s + std::string(kNameField - 7, '\0'));
  mod.replace(kFirstName + kSampleRecord, kNameField, "\xB0\xB0 same"s + std::string(kNameField - 7, '\0'));
  const modinfo::Info info = Whole(mod);
  ASSERT_TRUE(info.module);
  EXPECT_EQ(info.module->instrumentNames[0], "\xDB\xDB same");
  EXPECT_EQ(info.module->instrumentNames[1], "\xB0\xB0 same");
  EXPECT_EQ(info.module->instrumentNames[2], music::kModSampleNames[2]);
}

// An XM of 128 patterns of 256 rows by 32 channels, each cell unpacked (five
// zero bytes): 5 MB of pattern data that libxmp reads, whatever it skips.
std::string XmOfLargePatterns() {
  // The sizes are chosen to fit the format: one pattern takes 256 * 32 * 5 = 40960 bytes, which
  // still fits its 16-bit size field, and 128 of them make exactly 5 MiB.
  constexpr uint16_t kPatterns = 128, kRows = 256, kChannels = 32;
  // Writes the lowest byte first, as XM wants it: le(276, 4) gives 14 01 00 00. The MIDI helper Be
  // further down uses the opposite order.
  auto le = [](uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  // Pads with zeros up to the width, and would cut a longer text, so the fields that follow keep
  // their offsets.
  auto field = [](std::string text, size_t width) {
    text.resize(width, '\0');
    return text;
  };
  std::string xm = "Extended Module: " + field("Large patterns", 20) + "\x1A" + field("a test", 20);
  // The header size of 276 counts from its own field: 4 bytes for itself, eight 16-bit values and
  // the 256-byte order table. The closing 6 and 125 are the speed and the beats a minute behind
  // the expected playing time.
  xm += le(0x104, 2) + le(276, 4) + le(kPatterns, 2) + le(0, 2) + le(kChannels, 2) + le(kPatterns, 2) + le(1, 2) +
        le(1, 2) + le(6, 2) + le(125, 2);
  // The order table always has 256 entries. The first 128 play each pattern once, and the rest are
  // filler beyond the song length.
  for (int i = 0; i < 256; ++i) xm += static_cast<char>(i < kPatterns ? i : 0);
  const size_t cells = size_t{kRows} * kChannels * 5;
  // The pattern header is 9 bytes: its length in 4, the packing type in 1, the rows in 2 and the
  // data size in 2. The packing type is added as the character '\0', because a "\0" literal would
  // add nothing.
  for (int p = 0; p < kPatterns; ++p) xm += le(9, 4) + '\0' + le(kRows, 2) + le(cells, 2) + std::string(cells, '\0');
  // The instrument's 29 bytes are the 4 of its size, a 22-byte name, a type byte and a 16-bit
  // sample count.
  return xm + le(29, 4) + std::string(22, '\0') + '\0' + le(0, 2);  // one instrument, no samples
}

TEST(TrackerModules, AModuleWhosePatternsAreLargerThanTheReadBudgetIsReadWhole) {
  const std::string xm = XmOfLargePatterns();
  // The cells alone come to exactly 5 MiB, so the headers are what carries the file over this
  // mark.
  ASSERT_GT(xm.size(), size_t{5} << 20);
  const modinfo::Info info = Whole(xm);
  ASSERT_EQ(info.kind, Kind::Module);
  EXPECT_FALSE(info.damaged);
  EXPECT_EQ(info.module->title, "Large patterns");
  EXPECT_EQ(info.module->orders, 128);
  EXPECT_EQ(info.module->channels, 32);
  EXPECT_EQ(info.module->durationMs, int64_t{128} * 256 * 6 * 20);
}

TEST(TrackerModules, ALargeModuleReadForItsHeaderGivesFormatAndTitle) {
  const std::string mod = music::makeMod();
  // The first 2048 bytes cover a MOD's whole header, whose format mark is at offset 1080. The size
  // passed in, one above the limit, is what makes the reader treat them as the start of a larger
  // file.
  const modinfo::Info info = modinfo::FromBytes(mod.substr(0, 2048), modinfo::kModuleReadLimit + 1);
  ASSERT_EQ(info.kind, Kind::Module);
  EXPECT_TRUE(info.headerOnly);
  // Without loading the module libxmp names the format by the loader that knows it.
  EXPECT_EQ(info.module->format, "Amiga Protracker/Compatible");
  EXPECT_EQ(info.module->title, music::kModTitle);
  // What only a full load can tell stays at its default: zero for the counts, and no value at all
  // for the playing time.
  EXPECT_EQ(info.module->channels, 0);
  EXPECT_FALSE(info.module->durationMs);
}

TEST(TrackerModules, FilesThatAreNoModuleSayOnlyTheirSize) {
  // The list includes an empty file and two bare beginnings of MIDI and RIFF files: a known first
  // word without the header behind it must not be enough to be taken for music.
  for (const std::string& bytes : {""s, "PK\x03\x04 an archive"s, std::string(5000, '\0'), "MThd"s, "RIFF@"s}) {
    const modinfo::Info info = Whole(bytes);
    EXPECT_EQ(info.kind, Kind::NotAModule) << bytes.size();
    EXPECT_EQ(info.size, bytes.size());
    EXPECT_FALSE(info.module);
    EXPECT_FALSE(info.midi);
  }
}

// --- The module reader's library ---------------------------------------------------
// libxmp is opened once, on the first module read; each case runs in a process
// of its own (a death test run afresh), so it sees the library unopened.

bool LibxmpMapped() {
  // On Linux this file lists what is mapped into the process, with the path of each library, so a
  // search for the name tells whether libxmp has been loaded.
  std::ifstream maps("/proc/self/maps");
  const std::string all((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  return all.find("libxmp") != std::string::npos;
}

TEST(ModuleReader, LibxmpIsMappedOnlyOnceAModuleIsRead) {
  // The "threadsafe" style starts the test program again for the child. A plain fork would inherit
  // a libxmp that an earlier test in the same process had already mapped.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The three readings must stay in this order, since a loaded library is still there for the next
  // check. The parent sees only the exit code and stderr, so the child prints its findings for the
  // pattern to match.
  EXPECT_EXIT(
      {
        const bool before = LibxmpMapped();
        const bool afterMidi = Whole(music::makeMidiWithTexts()).kind == Kind::Midi && LibxmpMapped();
        const bool afterModule = Whole(music::makeMod()).kind == Kind::Module && LibxmpMapped();
        std::fprintf(stderr, "mapped: before %d, after a MIDI file %d, after a module %d\n", before, afterMidi,
                     afterModule);
        std::exit(!before && !afterMidi && afterModule ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "mapped: before 0, after a MIDI file 0, after a module 1");
}

// Without a usable libxmp (none there, or a library without its functions) a
// module is unreadable and says why; MIDI files are read as before.
TEST(ModuleReader, WithoutLibxmpModulesAreUnreadableAndSayWhy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The reason is put into a regular expression as it stands, so its dots match any character and
  // special characters would need escaping.
  struct Case {
    const char* library;
    const char* reason;
  };
  // The two names fail at different steps: the first library cannot be opened, while libm opens
  // but lacks the xmp_ functions.
  for (const Case& c : {Case{"libqorm-no-such-reader.so.0", "libqorm-no-such-reader.so.0: cannot open"},
                        Case{"libm.so.6", "undefined symbol: xmp_"}}) {
    // The library name has to be set before the child reads its first module, because the library
    // is opened only once. The MIDI tune is read after the failure, to show that it does not
    // depend on the library.
    EXPECT_EXIT(
        {
          modinfo::setTrackerReaderLibrary(c.library);
          const modinfo::Info module = Whole(music::makeMod());
          const bool midiRead = Whole(music::makeMidiWithTexts()).kind == Kind::Midi;
          std::fprintf(stderr, "unreadable %d: %s; MIDI read %d\n", module.kind == Kind::Unreadable,
                       module.reason.c_str(), midiRead);
          std::exit(module.kind == Kind::Unreadable && midiRead ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        std::string("unreadable 1: the module reader cannot be loaded \\(.*") + c.reason + ".*; MIDI read 1")
        << c.library;
  }
}

// --- MIDI files -------------------------------------------------------------------

std::string Be(uint32_t value, int bytes) {
  std::string out;
  // Puts the highest byte first, the order of MIDI files: Be(1000, 4) gives 00 00 03 E8.
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// The 6 is the length of the three 16-bit fields that follow. The mask lets a division with its
// top bit set, such as the SMPTE value 0xE728, through unchanged.
std::string Header(int type, int tracks, int division) {
  return "MThd" + Be(6, 4) + Be(static_cast<uint32_t>(type), 2) + Be(static_cast<uint32_t>(tracks), 2) +
         Be(static_cast<uint32_t>(division) & 0xFFFF, 2);
}

// The length is always right here, so a test that needs a wrong one writes its "MTrk" by hand.
std::string Chunk(const std::string& events) { return "MTrk" + Be(static_cast<uint32_t>(events.size()), 4) + events; }

// The s suffix keeps the zero bytes; as a plain C string this would end at its first byte and be
// empty.
const std::string kEnd = "\x00\xFF\x2F\x00"s;
// Takes microseconds for a quarter note in three bytes: 250000 becomes 03 D0 90 and means 240
// beats a minute.
std::string Tempo(uint32_t micros) { return "\x00\xFF\x51\x03"s + Be(micros, 3); }
// The length is written as one byte, so the text must stay below 128 bytes: from there on the top
// bit would say that the length goes on in the next byte.
std::string Meta(char type, const std::string& text) {
  return "\x00\xFF"s + type + static_cast<char>(text.size()) + text;
}
// A note of one quarter at 96 ticks a quarter (delta 0x60), on and off.
const std::string kQuarterNote = "\x00\x90\x3C\x64\x60\x80\x3C\x40"s;

// The tune lasts 32 * 96 - 8 = 3064 ticks, and at 500 ms for 96 ticks that is 15958 ms, rounded
// down. Texts are expected track by track, and within a track in the order they are stored.
TEST(MidiFiles, TheTuneWithTextsShowsLayoutTimeAndTexts) {
  const modinfo::Info info = Whole(music::makeMidiWithTexts());
  ASSERT_EQ(info.kind, Kind::Midi);
  const modinfo::MidiFile& m = *info.midi;
  EXPECT_EQ(m.type, 1);
  EXPECT_EQ(m.tracks, 3);
  EXPECT_EQ(m.declaredTracks, 3);
  EXPECT_EQ(m.division, 96);
  EXPECT_FALSE(m.damaged);
  // 32 beats at 120 a minute, the last note released 8 ticks early.
  EXPECT_EQ(m.durationMs, (32 * 96 - 8) * 500 / 96);
  ASSERT_EQ(m.texts.size(), 5u);
  // clang-format off
  const std::vector<std::tuple<int, modinfo::MidiTextKind, std::string>> expected = {
      {0, modinfo::kMidiTrackName, music::kMidiTitle},
      {0, modinfo::kMidiCopyright, music::kMidiCopyright},
      {0, modinfo::kMidiText, music::kMidiText},
      {1, modinfo::kMidiTrackName, music::kMidiTrackNames[0]},
      {2, modinfo::kMidiTrackName, music::kMidiTrackNames[1]},
  };
  // clang-format on
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(m.texts[i].track, std::get<0>(expected[i])) << i;
    EXPECT_EQ(m.texts[i].kind, std::get<1>(expected[i])) << i;
    EXPECT_EQ(m.texts[i].text, std::get<2>(expected[i])) << i;
  }
}

TEST(MidiFiles, PlayingTimeFollowsTempoDivisionAndType) {
  // The SMPTE case has a high byte of 0xE7, which is -25, and a low byte of 40, so 1000 ticks a
  // second; its delta 87 68 is 7 * 128 + 104 = 1000 ticks, hence 1000 ms. In the type 2 case the
  // second track falls back to the default 500 ms a quarter, which gives 250 + 500.
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<int64_t> ms;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"one quarter at the default tempo", Header(0, 1, 96) + Chunk(kQuarterNote + kEnd), 500},
      {"tempo halved after the first quarter", Header(0, 1, 96) + Chunk(kQuarterNote + Tempo(1000000) + kQuarterNote + kEnd),
       500 + 1000},
      {"type 1: the longest track under track 0's tempo",
       Header(1, 2, 96) + Chunk(Tempo(250000) + kEnd) + Chunk(kQuarterNote + kQuarterNote + kEnd), 500},
      {"type 2: tracks one after another, each its own tempo",
       Header(2, 2, 96) + Chunk(Tempo(250000) + kQuarterNote + kEnd) + Chunk(kQuarterNote + kEnd), 250 + 500},
      {"running status", Header(0, 1, 96) + Chunk("\x00\x90\x3C\x64\x60\x3C\x00"s + kEnd), 500},
      {"SMPTE: 25 frames of 40 ticks", Header(0, 1, 0xE728) + Chunk("\x87\x68\xFF\x2F\x00"s), 1000},
      {"division 0 gives no time", Header(0, 1, 0) + Chunk(kQuarterNote + kEnd), std::nullopt},
  };
  // clang-format on
  for (const Case& c : cases) {
    const modinfo::Info info = Whole(c.bytes);
    ASSERT_EQ(info.kind, Kind::Midi) << c.what;
    // Both sides are optional, so for division 0 this demands that there is no time, which a time
    // of 0 would not satisfy. That file still does not count as damaged.
    EXPECT_EQ(info.midi->durationMs, c.ms) << c.what;
    EXPECT_FALSE(info.midi->damaged) << c.what;
  }
}

TEST(MidiFiles, DamagedFilesGiveWhatCouldBeRead) {
  // In the cases with a track this name stands before the damage, so finding it shows that what
  // was read up to there is kept. The text that runs past its chunk, 127 bytes announced and 3
  // present, is not listed.
  const std::string named = Meta('\x03', "Lead");
  struct Case {
    const char* what;
    std::string bytes;
    int tracks;
    size_t texts;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"a track chunk longer than the file", Header(0, 1, 96) + "MTrk" + Be(1000, 4) + named + kQuarterNote, 1, 1},
      {"no end of track", Header(0, 1, 96) + Chunk(named + kQuarterNote), 1, 1},
      {"a text longer than its chunk", Header(0, 1, 96) + Chunk(named + "\x00\xFF\x01\x7F" "cut"s), 1, 1},
      {"a delta time of five bytes", Header(0, 1, 96) + Chunk(named + "\x81\x81\x81\x81\x01\x90\x3C\x64"s + kEnd), 1, 1},
      {"a data byte with no status before it", Header(0, 1, 96) + Chunk(named + "\x00\x3C\x64"s + kEnd), 1, 1},
      {"fewer tracks than the header says", Header(1, 3, 96) + Chunk(named + kEnd), 1, 1},
      {"a header cut short", "MThd"s + Be(6, 4) + "\x00\x01"s, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    const modinfo::Info info = Whole(c.bytes);
    // A track count of 0 marks the case whose header stops after 10 of its 14 bytes: there is
    // nothing to show, so it is no MIDI file rather than a damaged one.
    if (c.tracks == 0) {
      EXPECT_EQ(info.kind, Kind::NotAModule) << c.what;
      continue;
    }
    ASSERT_EQ(info.kind, Kind::Midi) << c.what;
    EXPECT_TRUE(info.midi->damaged) << c.what;
    // This counts the tracks found, not those declared: the header that promises 3 with one chunk
    // behind it gives 1.
    EXPECT_EQ(info.midi->tracks, c.tracks) << c.what;
    ASSERT_EQ(info.midi->texts.size(), c.texts) << c.what;
    EXPECT_EQ(info.midi->texts[0].text, "Lead") << c.what;
  }
}

TEST(MidiFiles, OtherChunksRiffWrappersAndSysExAreReadPast) {
  // The unknown chunk has an odd length of 3 and no padding, so the next chunk starts right behind
  // it. A reader that rounded up as RIFF does would miss the track.
  const std::string smf = Header(0, 1, 96) + "XFIH" + Be(3, 4) + "abc" +
                          Chunk("\x00\xF0\x03\x7E\x7F\xF7"s + Meta('\x02', "(C) me") + kQuarterNote + kEnd);
  // In RIFF an odd chunk is padded: "abc" has length 3 but takes 4 bytes. The outer size is left
  // at zero, and the file must be read all the same.
  std::string riff = "RIFF" + std::string(4, '\0') + "RMID" + "INFO" + "\x03\0\0\0"s + "abc\0"s + "data";
  // Only the lowest byte of the 32-bit length is computed, which is enough because the MIDI data
  // is 61 bytes long; from 256 bytes on, the upper bytes would have to be written too.
  riff += static_cast<char>(smf.size());
  riff += std::string(3, '\0') + smf;
  for (const std::string& bytes : {smf, riff}) {
    const modinfo::Info info = Whole(bytes);
    ASSERT_EQ(info.kind, Kind::Midi);
    EXPECT_FALSE(info.midi->damaged);
    EXPECT_EQ(info.midi->durationMs, 500);
    ASSERT_EQ(info.midi->texts.size(), 1u);
    EXPECT_EQ(info.midi->texts[0].kind, modinfo::kMidiCopyright);
    EXPECT_EQ(info.midi->texts[0].text, "(C) me");
  }
}

TEST(MidiFiles, TextsAreBoundedInNumberAndLength) {
  // The length 88 00 is 8 * 128 + 0 = 1024, in two bytes because Meta can write only one.
  std::string events = "\x00\xFF\x01\x88\x00"s + std::string(1024, 'x');  // one text of 1024 bytes
  for (size_t i = 0; i < modinfo::kMaxMidiTexts + 5; ++i) events += Meta('\x01', "t");
  const modinfo::Info info = Whole(Header(0, 1, 96) + Chunk(events + kEnd));
  ASSERT_EQ(info.kind, Kind::Midi);
  EXPECT_EQ(info.midi->texts.size(), modinfo::kMaxMidiTexts);
  EXPECT_EQ(info.midi->texts[0].text.size(), modinfo::kMaxMidiTextLength);
  // With the long text there are kMaxMidiTexts + 6, so 6 do not fit. The long one is shortened but
  // kept, and is not counted here.
  EXPECT_EQ(info.midi->textsLeftOut, 6u);
}

TEST(MidiFiles, ALargeMidiFileReadForItsHeaderHasNoPlayingTime) {
  const std::string mid = music::makeMidiWithTexts();
  // The bytes hold the complete tune, but the size says that more follows. The texts found so far
  // are still given, while a playing time could be wrong and is left out.
  const modinfo::Info info = modinfo::FromBytes(mid, modinfo::kMidiReadLimit + 1);
  ASSERT_EQ(info.kind, Kind::Midi);
  EXPECT_TRUE(info.headerOnly);
  EXPECT_EQ(info.midi->type, 1);
  EXPECT_EQ(info.midi->texts.size(), 5u);
  EXPECT_FALSE(info.midi->durationMs);
}

// --- Files on a DOS drive ---------------------------------------------------------

class ExaminedFiles : public DriveTree {};

TEST_F(ExaminedFiles, AreReadThroughTheirDosPath) {
  file("c/mods/Long Tune Name.s3m", music::makeS3m());
  file("c/midi/tune.mid", music::makeMidiWithTexts());
  file("c/mods/notes.txt", "hello");
  // The file is asked for by its short alias and in capitals, though on the host it has a long
  // name in mixed case, so both translations have to work before any byte is read.
  const modinfo::Info s3m = modinfo::Examine("C:\\MODS\\LONGTU~1.S3M");
  ASSERT_EQ(s3m.kind, Kind::Module);
  EXPECT_EQ(s3m.module->title, music::kS3mTitle);
  EXPECT_EQ(modinfo::Examine("c:\\midi\\TUNE.MID").kind, Kind::Midi);
  const modinfo::Info text = modinfo::Examine("C:\\MODS\\NOTES.TXT");
  EXPECT_EQ(text.kind, Kind::NotAModule);
  EXPECT_EQ(text.size, 5u);
}

TEST_F(ExaminedFiles, WhatCannotBeReadSaysWhy) {
  dir("c/adir");
  // The drives show no FIFO (nor device); were one reached, it would not be waited on.
  ASSERT_EQ(mkfifo((top / "c/pipe.mod").c_str(), 0644), 0);
  struct Case {
    const char* path;
    const char* reason;
  };
  // Each path fails in its own way, and only the start of the reason is compared, so more text may
  // follow it.
  for (const Case& c : {Case{"C:\\GONE.MOD", "File not found"}, Case{"C:\\ADIR", "Access denied"},
                        Case{"C:\\PIPE.MOD", "File not found"}, Case{"Q:\\X.MOD", "Invalid drive"}}) {
    const modinfo::Info info = modinfo::Examine(c.path);
    EXPECT_EQ(info.kind, Kind::Unreadable) << c.path;
    EXPECT_EQ(info.reason.rfind(c.reason, 0), 0u) << c.path << ": " << info.reason;
  }
}

TEST_F(ExaminedFiles, FilesOverTheirLimitAreReadForTheirHeaderOnly) {
  const std::string mid = music::makeMidiWithTexts();
  const std::string host = file("c/big.mid", mid);
  // Growing a file this way adds zeros behind the tune, so its header and tracks stay readable at
  // the start.
  ASSERT_EQ(truncate(host.c_str(), static_cast<off_t>(modinfo::kMidiReadLimit + 1)), 0);  // sparse
  const modinfo::Info big = modinfo::Examine("C:\\BIG.MID");
  ASSERT_EQ(big.kind, Kind::Midi);
  EXPECT_TRUE(big.headerOnly);
  EXPECT_EQ(big.size, modinfo::kMidiReadLimit + 1);
  EXPECT_FALSE(big.midi->durationMs);
  EXPECT_EQ(big.midi->texts.size(), 5u);

  // Under its limit a module is read (where libxmp reads it), however far past the header it goes.
  const std::string mod = file("c/long.mod", music::makeMod());
  // This size is over the MIDI limit but within the one for modules, which shows that the limit
  // depends on the kind of file. The zeros after the song must not change its playing time.
  ASSERT_EQ(truncate(mod.c_str(), static_cast<off_t>(modinfo::kMidiReadLimit + 1)), 0);
  const modinfo::Info whole = modinfo::Examine("C:\\LONG.MOD");
  ASSERT_EQ(whole.kind, Kind::Module);
  EXPECT_FALSE(whole.headerOnly);
  EXPECT_EQ(whole.module->durationMs, 4 * 64 * 6 * 20);

  // Over it, only the header's fields.
  ASSERT_EQ(truncate(mod.c_str(), static_cast<off_t>(modinfo::kModuleReadLimit + 1)), 0);
  // The same file, grown by zeros alone, now loses its channels and keeps its title: the size
  // decides how much is read, not the content.
  const modinfo::Info header = modinfo::Examine("C:\\LONG.MOD");
  ASSERT_EQ(header.kind, Kind::Module);
  EXPECT_TRUE(header.headerOnly);
  EXPECT_EQ(header.module->title, music::kModTitle);
  EXPECT_EQ(header.module->channels, 0);
}

}  // namespace
