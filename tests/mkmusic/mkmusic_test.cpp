// The demo's music files: laid out as their formats say, and played by real
// players (xmp, timidity) as sound, not silence, where they are installed.
#include "mkmusic/music_maker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/e2e_util.h"
#include "support/wav.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The casts keep bytes from 0x80 up from being sign-extended where char is signed. The high byte
// comes first: 01 02 gives 258. The caller makes sure that at + 1 is in range.
std::size_t Be16(const std::string& b, std::size_t at) {
  return static_cast<std::size_t>(static_cast<uint8_t>(b[at])) << 8 | static_cast<uint8_t>(b[at + 1]);
}
std::size_t Be32(const std::string& b, std::size_t at) { return Be16(b, at) << 16 | Be16(b, at + 2); }

TEST(MusicFiles, ModuleHasItsSamplesPatternsAndSignatureWhereTrackersLook) {
  const std::string mod = music::makeMod();
  // 1084 is 20 title bytes, 31 sample headers of 30, 2 single bytes, 128 orders and the 4-byte
  // signature; the assertion keeps the fixed offsets below in range.
  ASSERT_GE(mod.size(), 1084u);
  EXPECT_EQ(mod.substr(1080, 4), "M.K.");
  const std::size_t orders = static_cast<uint8_t>(mod[950]);
  std::size_t patterns = 0;
  // The pattern count is not stored: it is the highest number in the order list plus one, so
  // orders 0, 2, 1 mean three patterns.
  for (std::size_t i = 0; i < orders; ++i) patterns = std::max<std::size_t>(patterns, static_cast<uint8_t>(mod[952 + i]) + 1u);
  std::size_t sampleBytes = 0;
  for (std::size_t s = 0; s < 31; ++s) {
    const std::size_t at = 20 + s * 30;
    // Lengths and loop points are stored in 16-bit words, so a stored 16 is 32 bytes.
    const std::size_t length = Be16(mod, at + 22) * 2, loopStart = Be16(mod, at + 26) * 2,
                      loopLength = Be16(mod, at + 28) * 2;
    EXPECT_LE(static_cast<uint8_t>(mod[at + 25]), 64) << "volume of sample " << s + 1;
    if (length > 0) {
      EXPECT_LE(loopStart + loopLength, length) << "loop of sample " << s + 1;
    }
    sampleBytes += length;
  }
  EXPECT_GE(orders, 1u);
  EXPECT_GT(sampleBytes, 0u);
  EXPECT_EQ(mod.size(), 1084 + patterns * 1024 + sampleBytes);
}

TEST(MusicFiles, MidiFileIsOneTrackThatEndsAndReleasesEveryNote) {
  const std::string mid = music::makeMidi();
  ASSERT_GE(mid.size(), 22u);
  EXPECT_EQ(mid.substr(0, 8), std::string("MThd\0\0\0\x06", 8));
  EXPECT_EQ(Be16(mid, 8), 0u);
  EXPECT_EQ(Be16(mid, 10), 1u);
  EXPECT_EQ(mid.substr(14, 4), "MTrk");
  EXPECT_EQ(Be32(mid, 18), mid.size() - 22);
  EXPECT_EQ(mid.substr(mid.size() - 3), "\xFF\x2F\x00"s);
  int sounding = 0;
  // The walk stops before the closing event, which is one delta byte and the three bytes FF 2F 00.
  // It relies on events carrying their own status byte, as running status is not followed.
  for (std::size_t at = 22; at < mid.size() - 4;) {
    while (static_cast<uint8_t>(mid[at]) & 0x80) ++at;  // delta time
    ++at;
    const uint8_t status = static_cast<uint8_t>(mid[at]);
    if (status == 0xFF) {
      // A meta event is FF, a type, one length byte and the data: a tempo event FF 51 03 takes 3 +
      // 3 = 6 bytes.
      at += 3 + static_cast<uint8_t>(mid[at + 2]);
    } else if ((status & 0xF0) == 0xC0) {
      at += 2;
    } else {
      // Apart from note-on, whatever gets here counts as a release, so a new kind of event in the
      // tune needs its own branch.
      sounding += (status & 0xF0) == 0x90 ? 1 : -1;
      at += 3;
    }
  }
  EXPECT_EQ(sounding, 0);
}

class RealPlayer : public ::testing::Test {
 protected:
  // Plays bytes (saved as name) with command + " -o OUT.WAV FILE"; the levels of OUT.WAV.
  std::optional<e2e::WavLevels> render(const std::string& name, const std::string& bytes, const std::string& command) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // player opens it.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    const fs::path wav = dir_ / "OUT.WAV";
    const std::string line = command + " -o " + e2e::ShellWord(wav) + " " + e2e::ShellWord(dir_ / name) + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    return e2e::ReadWavLevels(e2e::Slurp(wav));
  }
  e2e::TempDir temp_{"qorm-mkmusic"};
  // This refers into temp_, so temp_ has to be declared first.
  const fs::path& dir_ = temp_.path();
};

TEST_F(RealPlayer, XmpPlaysTheModuleAsSound) {
  if (!e2e::Installed("xmp")) GTEST_SKIP() << "xmp is not installed (scripts/install-deps.sh installs it)";
  std::optional<e2e::WavLevels> levels = render("TUNE.MOD", music::makeMod(), "xmp -q --nocmd -t 5");
  ASSERT_TRUE(levels);
  // Both channels are counted: 44100 * 2 * 4 is 352800, one second less than the five the player
  // is asked for.
  EXPECT_GT(levels->samples, 44100u * 2 * 4) << "at least four seconds of stereo";
  EXPECT_GT(levels->peak, 3000);
  EXPECT_GT(levels->rms, 300);
}

TEST_F(RealPlayer, XmpPlaysTheScreamTracker3AndFastTracker2ModulesAsSound) {
  if (!e2e::Installed("xmp")) GTEST_SKIP() << "xmp is not installed (scripts/install-deps.sh installs it)";
  for (const auto& [name, bytes] : {std::pair{"TUNE.S3M", music::makeS3m()}, std::pair{"TUNE.XM", music::makeXm()}}) {
    std::optional<e2e::WavLevels> levels = render(name, bytes, "xmp -q --nocmd -t 5");
    ASSERT_TRUE(levels) << name;
    EXPECT_GT(levels->samples, 44100u * 2 * 4) << name << ": at least four seconds of stereo";
    EXPECT_GT(levels->peak, 3000) << name;
    EXPECT_GT(levels->rms, 300) << name;
  }
}

TEST_F(RealPlayer, TimidityPlaysBothMidiFilesAsSound) {
  if (!e2e::Installed("timidity")) GTEST_SKIP() << "timidity is not installed (scripts/install-deps.sh installs it)";
  for (const std::string& midi : {music::makeMidi(), music::makeMidiWithTexts()}) {
    // Both tunes and their output use the same names, so the second round replaces the first.
    std::optional<e2e::WavLevels> levels = render("TUNE.MID", midi, "timidity -Ow");
    ASSERT_TRUE(levels);
    EXPECT_GT(levels->peak, 1000);
    EXPECT_GT(levels->rms, 100);
  }
}

}  // namespace
