// DMP's settings dialog behind "Set DMP": what it shows from the record, what
// Accept stores or refuses, and Default and Cancel.
#include "settings_fixture.h"

namespace settings_test {
namespace {

using screens::Dmppl;
using screens::DmpOptionValues;

// Reads the four check boxes in index order, which is the order of the switches -L, -B, -E and -O.
// {1, 0, 1, 0} therefore means that -L and -E are ticked, and one comparison covers every box.
DmpOptionValues Ticks(const Dmppl& d) {
  DmpOptionValues v{};
  for (int i = 0; i < screens::kDmpOptionCount; ++i) v[size_t(i)] = d.Check1(i).Value();
  return v;
}

using DmpplTest = SettingsTest;

// The dialog is built and shown directly here, without the main screen, so the record is put
// straight into config::Config().
TEST_F(DmpplTest, OpensWithTheStoredDirectoryAndSwitches) {
  struct Case {
    const char* name;
    std::string dir, switches;  // stored; "-" leaves the field as 64 zero bytes
    std::string shown;
    DmpOptionValues ticked;
  };
  // clang-format off
  const Case cases[] = {
      {"both stored", "C:\\MODS", " -L -E", "C:\\MODS", {1, 0, 1, 0}},
      {"-E before -L, by hand", "-", "-E -L", "", {1, 0, 1, 0}},
      {"lower case ticks nothing", "-", " -l -b -e -o", "", {0, 0, 0, 0}},
      {"fields never stored", "-", "-", "", {0, 0, 0, 0}},
      {"blanks inside the stored directory go", "C:\\MY MODS", " -O", "C:\\MYMODS", {0, 0, 0, 1}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config::ConfigRecord r;
    if (c.dir != "-") r.store(Field::DmpDefaultDir, c.dir);
    if (c.switches != "-") r.store(Field::DmpSwitches, c.switches);
    // Replaces the whole record before the dialog is shown, so no directory or switch from the
    // previous case can appear in this one.
    config::Config() = r;
    Dmppl d;
    // The script has to be queued before Show(true), because the dialog runs on these keys and the
    // final Escape is what closes it.
    script().then([&] {
              EXPECT_EQ(d.Text1().Text(), c.shown);
              EXPECT_EQ(Ticks(d), c.ticked);
              EXPECT_EQ(Focused(), "Text1");
            })
        .key(term::kKeyEscape);
    d.Show(true);
  }
}

// Each row runs on a freshly started main screen. The rows with "C:\MY MODS" are accepted because
// the fixture creates C:\MYMODS, the name left once the blank is removed.
TEST_F(DmpplTest, AcceptStoresTheDirectoryAndSwitchesOrRefusesTheDirectory) {
  fs::create_directories(C("MODS"));
  // Makes the path in the "a file" row exist, so that it is refused for not being a directory
  // rather than for being absent.
  Touch(C("MODS/SONG.MOD"));
  struct Case {
    const char* name;
    std::string stored;         // DmpSwitches before
    std::string typed;          // into the empty directory box
    // A hot key toggles its box: with " -L -E" stored, "N" takes the tick off -L and leaves " -E".
    const char* hotKeys;        // pressed with Alt, in this order
    std::string message;        // "" when Accept closes the dialog
    std::string dir, switches;  // stored afterwards
  };
  // clang-format off
  const Case cases[] = {
      {"ticked in reverse, stored in table order", "", "", "SXEN", "", "", " -L -B -E -O"},
      {"Scramble then No looping", "", "", "SN", "", "", " -L -O"},
      {"nothing ticked", "", "C:\\MODS", "", "", "C:\\MODS", ""},
      {"-E before -L rewritten -L first", "-E -L", "", "", "", "", " -L -E"},
      {"a tick undone", " -L -E", "", "N", "", "", " -E"},
      {"blanks typed are removed", "", "C:\\MY MODS", "", "", "C:\\MYMODS", ""},
      {"a trailing backslash is kept", "", "C:\\MODS\\", "", "", "C:\\MODS\\", ""},
      {"a drive root", "", "D:\\", "", "", "D:\\", ""},
      {"a directory that does not exist", " -B", "C:\\NOSUCH", "N", "Directory C:\\NOSUCH does not exist!", "", ""},
      {"named without its blanks", "", "C:\\NO SUCH", "", "Directory C:\\NOSUCH does not exist!", "", ""},
      {"a file, not a directory", "", "C:\\MODS\\SONG.MOD", "", "Directory C:\\MODS\\SONG.MOD does not exist!", "", ""},
      {"a drive that is not ready", "", "E:\\", "", "Directory E:\\ does not exist!", "", ""},
      {"a wildcard names no one directory", "", "C:\\MO*", "", "Directory C:\\MO* does not exist!", "", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWith({{Field::DmpSwitches, c.stored}});
    // Taken after StartWith has written QORM.DAT, so a refused Accept can be checked against the
    // file byte for byte.
    const std::string before = File();
    script().type(c.typed);
    for (const char* k = c.hotKeys; *k; ++k) script().alt(*k);
    script().alt('a');
    if (!c.message.empty()) {
      script().then([&] { EXPECT_TRUE(session.contains(c.message)) << session.dump(); }).key(term::kKeyReturn);
      // Return has closed the message and the dialog is still open. In the " -B" row, Alt+N has
      // also ticked -L by now, yet the record must still read " -B": a refused directory holds
      // back the switches too.
      script().then([&] {
                EXPECT_EQ(Focused(), "Text1");
                EXPECT_EQ(config::Config().read(Field::DmpSwitches), Padded(c.stored)) << "nothing stored";
              })
          .key(term::kKeyEscape);
    }
    // Everything queued above runs inside this call, so the checks below see the state after the
    // dialog has closed.
    PressSet(0);
    if (c.message.empty()) {
      EXPECT_EQ(InMemory(Field::DmpDefaultDir), Padded(c.dir));
      EXPECT_EQ(InMemory(Field::DmpSwitches), Padded(c.switches));
      EXPECT_TRUE(FileMatchesMemory()) << "QORM.DAT not written";
    } else {
      EXPECT_TRUE(File() == before) << "QORM.DAT written";
      // Zero bytes are what a field never stored holds, so the refused path must not have reached
      // it in any form.
      EXPECT_EQ(InMemory(Field::DmpDefaultDir), std::string(64, '\0'));
    }
    players.Unload();
  }
}

// Default acts on the record at once, without waiting for Accept, so the Escape that follows does
// not bring the switches back.
TEST_F(DmpplTest, DefaultClearsTheSwitchesInMemoryOnlyEvenWhenCancelled) {
  StartWith({{Field::DmpDefaultDir, "C:\\MODS"}, {Field::DmpSwitches, " -L -B"}});
  const std::string before = File();
  script().then([&] { EXPECT_EQ(Ticks(Open<Dmppl>()), (DmpOptionValues{1, 1, 0, 0})); }).alt('d').then([&] {
                                                                                                   EXPECT_EQ(Ticks(Open<Dmppl>()), (DmpOptionValues{0, 0, 0, 0}));
                                                                                                   EXPECT_EQ(Open<Dmppl>().Text1().Text(), "C:\\MODS") << "the directory box stays";
                                                                                                 })
      .key(term::kKeyEscape);
  PressSet(0);
  // The cleared field holds 64 blanks, not the zero bytes of a field never stored.
  EXPECT_EQ(InMemory(Field::DmpSwitches), std::string(64, ' '));
  EXPECT_EQ(InMemory(Field::DmpDefaultDir), Padded("C:\\MODS"));
  EXPECT_TRUE(File() == before) << "Default and Cancel write nothing";

  // Opened again in the same run, the dialog ticks nothing although QORM.DAT still holds " -L -B":
  // it loads from the record in memory, not from the file.
  script().then([&] { EXPECT_EQ(Ticks(Open<Dmppl>()), (DmpOptionValues{0, 0, 0, 0})); }).key(term::kKeyEscape);
  PressSet(0);
  EXPECT_TRUE(File() == before);
}

TEST_F(DmpplTest, CancelDropsWhatWasTypedAndTicked) {
  StartWith({{Field::DmpSwitches, " -E"}});
  // A copy, not a reference, so it keeps the old bytes whatever the dialog does to the record.
  const config::ConfigRecord before = config::Config();
  const std::string file = File();
  // Changes every kind of value before cancelling: a directory is typed, -L is ticked by Alt+N and
  // the stored -E is unticked by Alt+X.
  script().type("C:\\MODS").alt('n').alt('x').alt('c');
  PressSet(0);
  EXPECT_TRUE(Bytes(config::Config()) == Bytes(before)) << "the record in memory changed";
  EXPECT_TRUE(File() == file);
  EXPECT_EQ(core::SetPlayerIndex, 0) << "Set DMP leaves SetPlayerIndex alone";
}

}  // namespace
}  // namespace settings_test
