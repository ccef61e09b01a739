/*
 * Checks the configuration record at two levels. The Record tests work on local records in memory
 * and pin the byte layout: 36 fields of 64 bytes, then a two-byte player number at 2304. The
 * ConfigFile tests load and save the one shared record through QORM.DAT on a scratch drive C,
 * covering missing, short, long, read-only and unopenable files. Since that record outlives a
 * single test, the fixture resets it on both sides of each.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "../dos/drive_tree.h"
#include "config/config.h"

namespace fs = std::filesystem;
using config::Config;

class ConfigFile : public DriveTree {
 protected:
  void SetUp() override {
    DriveTree::SetUp();
    // LoadConfig and SaveConfig take no path, so the current drive and directory decide which
    // QORM.DAT they use.
    ASSERT_TRUE(dos::setCurrentDrive('C').ok());
    config::resetConfig();
  }
  void TearDown() override {
    config::resetConfig();
    DriveTree::TearDown();
  }
  std::string datPath() const { return c() + "/QORM.DAT"; }
  std::string onDisk() const { return slurp(datPath()); }
};

TEST(Record, FieldOffsetsInFileOrder) {
  using namespace config;
  struct Case {
    Field field;
    size_t offset;
  };
  // clang-format off
  const Case cases[] = {
      {MegaEmPath, 0},          {EmuSetPath, 64},          {UltraMidPath, 128},
      {SbosPath, 192},          {DmpPath, 256},            {DmpDefaultDir, 320},
      {DmpSwitches, 384},       {P669Path, 448},           {P669DefaultDir, 512},
      {MetalPath, 576},         {MetalDefaultDir, 640},    {PlayMidiPath, 704},
      {PlayMidiDefaultDir, 768}, {UltrinitPath, 832},      {GusDramPath, 896},
      {Custom1Path, 960},       {Custom1Name, 1024},       {Custom1Switches, 1088},
      {Custom1DefaultDir, 1152}, {Custom2Path, 1216},      {Custom2Name, 1280},
      {Custom2Switches, 1344},  {Custom2DefaultDir, 1408}, {Custom3Path, 1472},
      {Custom3Name, 1536},      {Custom3Switches, 1600},   {Custom3DefaultDir, 1664},
      {FarPlayPath, 1728},      {FarPlayDefaultDir, 1792}, {GusModPath, 1856},
      {GusModDefaultDir, 1920}, {Spare1, 1984},            {Spare2, 2048},
      {Spare3, 2112},           {Spare4, 2176},            {ModuleDirectory, 2240},
  };
  // clang-format on
  ASSERT_EQ(std::size(cases), kFieldCount);
  // A fresh zeroed record for each field makes a stray write visible: DmpPath must put X at 256
  // and its padding blank at 319, leaving 255 and 320 zero.
  for (const auto& c : cases) {
    ConfigRecord r;
    r.store(c.field, "X");
    EXPECT_EQ(r.bytes[c.offset], 'X') << c.offset;
    EXPECT_EQ(r.bytes[c.offset + 63], ' ') << c.offset;
    // The first field has no byte before it, so offset 0 compares 0 with 0 instead of reading
    // outside the array.
    EXPECT_EQ(c.offset == 0 ? 0 : r.bytes[c.offset - 1], 0) << c.offset;
    EXPECT_EQ(r.bytes[c.offset + 64], 0) << c.offset;  // the last field is followed by ChosenPlayer
  }
}

TEST(Record, StoringRuleAndReading) {
  config::ConfigRecord r;
  EXPECT_EQ(r.read(config::DmpPath), std::string(64, '\0'));
  r.store(config::DmpPath, std::string(70, 'a'));
  EXPECT_EQ(r.read(config::DmpPath), std::string(64, 'a'));
  EXPECT_EQ(r.bytes[256 + 64], 0);  // nothing spills into the next field
  r.store(config::DmpDefaultDir, "C:\\MODS");
  EXPECT_EQ(r.read(config::DmpDefaultDir), "C:\\MODS" + std::string(57, ' '));
  // An empty text is stored as 64 blanks, which differs from the 64 NULs of a field that was never
  // stored.
  r.store(config::DmpDefaultDir, "");
  EXPECT_EQ(r.read(config::DmpDefaultDir), std::string(64, ' '));

  struct Case {
    int16_t value;
    uint8_t lo, hi;
  };
  // The number is stored low byte first: 258 is 0x0102 and becomes 02 01. The negative values show
  // that the sign survives the way back.
  for (const Case c : {Case{3, 0x03, 0x00}, Case{-1, 0xff, 0xff}, Case{258, 0x02, 0x01}, Case{-32768, 0x00, 0x80}}) {
    r.setChosenPlayer(c.value);
    EXPECT_EQ(r.bytes[2304], c.lo);
    EXPECT_EQ(r.bytes[2305], c.hi);
    EXPECT_EQ(r.chosenPlayer(), c.value);
  }
}

TEST_F(ConfigFile, MissingFileIsCreatedEmpty) {
  // A value left in memory beforehand proves that loading clears the record even when there is
  // nothing to read.
  Config().store(config::DmpPath, "stale");
  ASSERT_TRUE(config::LoadConfig().ok());
  ASSERT_TRUE(fs::exists(datPath()));
  EXPECT_EQ(fs::file_size(datPath()), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Config().bytes), config::kRecordLength),
            std::string(config::kRecordLength, '\0'));
  EXPECT_EQ(Config().chosenPlayer(), 0);
}

TEST_F(ConfigFile, TheNextStartRemovesWhatAKilledSaveLeft) {
  file("c/QORM.DAT", std::string(config::kRecordLength, 'A'));
  // A saver that died after making its temporary file beside QORM.DAT.
  pid_t saver = fork();
  // The temporary file's name carries the pid of a real child, which has exited and been reaped
  // before LoadConfig runs.
  if (saver == 0) {
    std::string name = c() + "/.qorm-" + std::to_string(getpid()) + "-XXXXXX";
    // _exit skips the exit handlers and stream buffers the child inherited from the test process.
    _exit(mkstemp(name.data()) >= 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(saver, &status, 0);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(std::distance(fs::directory_iterator(c()), fs::directory_iterator()), 2);
  ASSERT_TRUE(config::LoadConfig().ok());
  EXPECT_EQ(Config().bytes[0], 'A');
  EXPECT_EQ(std::distance(fs::directory_iterator(c()), fs::directory_iterator()), 1);
}

TEST_F(ConfigFile, ShortAndLongFiles) {
  file("c/QORM.DAT", "C:\\DMP");
  // ModuleDirectory lies far beyond the six bytes in the file, so its stale text would show if the
  // tail were not zeroed.
  Config().store(config::ModuleDirectory, "stale");
  ASSERT_TRUE(config::LoadConfig().ok());
  std::string want = "C:\\DMP" + std::string(config::kRecordLength - 6, '\0');
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Config().bytes), config::kRecordLength), want);

  std::string longer(3000, '\0');
  // The pattern repeats only every 256 bytes, so a tail moved by a few bytes would not compare
  // equal.
  for (size_t i = 0; i < longer.size(); ++i) longer[i] = char(i * 7);
  file("c/QORM.DAT", longer);
  ASSERT_TRUE(config::LoadConfig().ok());
  Config().setChosenPlayer(3);
  ASSERT_TRUE(config::SaveConfig().ok());
  std::string saved = onDisk();
  ASSERT_EQ(saved.size(), 3000u);
  // The 694 bytes after the record, 2306 to 2999, must survive the save.
  EXPECT_EQ(saved.substr(2306), longer.substr(2306));
  EXPECT_EQ(saved.substr(0, 2304), longer.substr(0, 2304));
  // The pattern held 0 and 7 here (2304 * 7 is 63 * 256), so both bytes of the player number
  // change.
  EXPECT_EQ(saved[2304], 3);
  EXPECT_EQ(saved[2305], 0);
}

TEST_F(ConfigFile, SaveRewritesOnlyTheChangedField) {
  ASSERT_TRUE(config::LoadConfig().ok());
  Config().store(config::DmpPath, "C:\\DMP\\DMP.EXE");
  Config().store(config::DmpDefaultDir, "C:\\MODS");
  Config().setChosenPlayer(3);
  ASSERT_TRUE(config::SaveConfig().ok());
  std::string before = onDisk();
  ASSERT_EQ(before.size(), config::kRecordLength);
  EXPECT_EQ(before.substr(320, 64), "C:\\MODS" + std::string(57, ' '));
  // The explicit length keeps the zero byte, at which a plain literal would end.
  EXPECT_EQ(before.substr(2304), std::string("\x03\x00", 2));

  // Dropping the record and loading again makes the second save start from what the file holds, as
  // a new run would.
  config::resetConfig();
  ASSERT_TRUE(config::LoadConfig().ok());
  Config().store(config::Custom2Name, "Mine");
  ASSERT_TRUE(config::SaveConfig().ok());
  std::string after = onDisk();
  ASSERT_EQ(after.size(), config::kRecordLength);
  // Custom2Name fills 1280 to 1343; the two comparisons below cover everything on either side of
  // it.
  EXPECT_EQ(after.substr(1280, 64), "Mine" + std::string(60, ' '));
  EXPECT_EQ(after.substr(0, 1280), before.substr(0, 1280));  // zero-filled fields included
  EXPECT_EQ(after.substr(1344), before.substr(1344));
}

TEST_F(ConfigFile, Liveness) {
  EXPECT_FALSE(config::configIsLive());
  config::ConfigRecord other;
  other.store(config::DmpPath, "x");  // not the shared record
  EXPECT_FALSE(config::configIsLive());
  // Setting the player, storing a field and loading are each tried from a reset record, so each
  // must make it live by itself.
  Config().setChosenPlayer(2);
  EXPECT_TRUE(config::configIsLive());
  config::resetConfig();
  Config().store(config::Spare1, "x");
  EXPECT_TRUE(config::configIsLive());
  config::resetConfig();
  ASSERT_TRUE(config::LoadConfig().ok());
  EXPECT_TRUE(config::configIsLive());

  config::resetConfig();
  fs::remove(datPath());
  fs::create_directory(datPath());  // cannot be opened as a file
  EXPECT_FALSE(config::LoadConfig().ok());
  EXPECT_FALSE(config::configIsLive());
}

TEST_F(ConfigFile, FailuresReachTheCaller) {
  // QORM.DAT is a directory: fails for every user.
  fs::create_directory(datPath());
  Config().store(config::DmpPath, "kept");
  dos::Status st = config::LoadConfig();
  EXPECT_FALSE(st.ok());
  EXPECT_FALSE(st.reason().empty());
  // A failed load leaves the record in memory as it was.
  EXPECT_EQ(Config().read(config::DmpPath).substr(0, 4), "kept");
  EXPECT_FALSE(config::SaveConfig().ok());
  fs::remove(datPath());

  file("c/QORM.DAT", std::string(2306, 'A'));
  chmod(datPath().c_str(), 0444);
  dir("c/locked");
  // Permission bits do not stop root, so these checks need an ordinary user.
  EXPECT_TRUE(runUnprivileged([&] {
    // Mode 0555 still lets the directory be entered but allows no new file in it.
    chmod((top / "c/locked").c_str(), 0555);
    bool loads = check(config::LoadConfig().ok(), "a read-only QORM.DAT still loads") &&
                 check(Config().bytes[0] == 'A', "its record is read");
    Config().store(config::DmpPath, "new");
    dos::Status save = config::SaveConfig();
    bool readOnly = check(save.code == dos::kAccessDenied, save.reason().c_str()) &&
                    check(slurp(datPath()) == std::string(2306, 'A'), "the file is untouched");
    // The && matters: if the directory change failed, the load would find the readable QORM.DAT in
    // the old directory and succeed.
    bool lockedDir = check(dos::changeDir("C:\\LOCKED").ok(), "cd locked") &&
                     check(!config::LoadConfig().ok(), "cannot create QORM.DAT in a locked dir") &&
                     check(!config::SaveConfig().ok(), "cannot save in a locked dir");
    // The results are joined only here, so a failure in one group does not keep the later ones
    // from running.
    return loads && readOnly && lockedDir;
  }));
}
