// The other players' dialog behind Set buttons 1 to 5: the title and box by
// SetPlayerIndex, what Accept stores or refuses, and Cancel.
#include "settings_fixture.h"

namespace settings_test {
namespace {

using screens::Otherpl;

using OtherplTest = SettingsTest;

// Follows the way from a Set button to the dialog: the button's number goes into SetPlayerIndex,
// which selects both the title and the one directory field to show.
TEST_F(OtherplTest, OpensWithThePlayersTitleAndDirectory) {
  struct Case {
    int index;
    Field field;
    std::string stored;  // "-" leaves the field as 64 zero bytes
    std::string title, shown;
  };
  // clang-format off
  const Case cases[] = {
      {1, Field::P669DefaultDir, "C:\\669", "P669 Player", "C:\\669"},
      {2, Field::MetalDefaultDir, "C:\\MODS", "METAL Player", "C:\\MODS"},
      {3, Field::PlayMidiDefaultDir, "-", "PLAYMIDI Player", ""},
      {4, Field::FarPlayDefaultDir, "  C:\\FAR\t", "FarPlay Player", "C:\\FAR"},
      {5, Field::GusModDefaultDir, std::string(64, ' '), "GusMOD Player", ""},
      {4, Field::FarPlayDefaultDir, " \xff\b\xff", "FarPlay Player", ""},  // no blanks to TrimBlanks, yet no value
      // Blanks inside are shown as stored; Accept removes them.
      {5, Field::GusModDefaultDir, "C:\\MY MODS", "GusMOD Player", "C:\\MY MODS"},
      // Another player's field is not shown.
      {3, Field::MetalDefaultDir, "C:\\MODS", "PLAYMIDI Player", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + " " + c.stored);
    config::ConfigRecord r;
    if (c.stored != "-") r.store(c.field, c.stored);
    // The record goes through QORM.DAT and Start() instead of being assigned in memory, so the odd
    // bytes in some rows also pass through the file before the dialog sees them.
    WriteHost(C("QORM/QORM.DAT"), std::string(reinterpret_cast<const char*>(r.bytes), config::kRecordLength));
    Start();
    // Queued before the button is pressed. The dialog belongs to the main screen, so it is reached
    // as the active form while its keys run.
    script().then([&] {
              Otherpl& d = Open<Otherpl>();
              EXPECT_EQ(d.Label1().Caption(), c.title);
              EXPECT_EQ(d.Text1().Text(), c.shown);
              EXPECT_EQ(Focused(), "Text1");
            })
        .key(term::kKeyEscape);
    PressSet(c.index);
    // The index stays set after the dialog has closed.
    EXPECT_EQ(core::SetPlayerIndex, c.index);
    EXPECT_EQ(config::Config().chosenPlayer(), 0) << "a Set button chooses no player";
    players.Unload();
  }
}

// Checks the same directory rules as for DMP, but with the target field chosen by the button.
// "C:\MY MODS" passes as C:\MYMODS, which the fixture creates.
TEST_F(OtherplTest, AcceptStoresTheDirectoryOrRefusesIt) {
  // Creates C:\MODS along with the file, serving both the row that accepts the directory and the
  // row that refuses the file.
  Touch(C("MODS/SONG.MOD"));
  struct Case {
    const char* name;
    int index;
    Field field;
    std::string typed;    // into the box, empty at the start
    std::string message;  // "" when Accept closes the dialog
    std::string stored;   // the field afterwards
  };
  // clang-format off
  const Case cases[] = {
      {"trailing blanks", 2, Field::MetalDefaultDir, "C:\\MODS   ", "", "C:\\MODS"},
      {"blanks inside", 5, Field::GusModDefaultDir, "C:\\MY MODS", "", "C:\\MYMODS"},
      {"an empty box stores an empty directory", 1, Field::P669DefaultDir, "", "", ""},
      {"a drive root", 4, Field::FarPlayDefaultDir, "D:\\", "", "D:\\"},
      {"the current drive's root", 3, Field::PlayMidiDefaultDir, "\\", "", "\\"},
      {"no such directory", 2, Field::MetalDefaultDir, "C:\\NOSUCH", "Directory C:\\NOSUCH does not exist!", ""},
      {"named without its blanks", 3, Field::PlayMidiDefaultDir, "C:\\NO SUCH", "Directory C:\\NOSUCH does not exist!",
       ""},
      {"a file", 2, Field::MetalDefaultDir, "C:\\MODS\\SONG.MOD", "Directory C:\\MODS\\SONG.MOD does not exist!", ""},
      {"a drive that is not ready", 5, Field::GusModDefaultDir, "E:\\", "Directory E:\\ does not exist!", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWith({{Field::MetalPath, "C:\\GUS\\METAL.EXE"}});
    const std::string before = File();
    script().type(c.typed).alt('a');
    if (!c.message.empty()) {
      // Return closes the message only. The dialog stays open with the focus back in the box, so a
      // further Escape is needed before PressSet finds the main screen active.
      script().then([&] { EXPECT_TRUE(session.contains(c.message)) << session.dump(); }).key(term::kKeyReturn);
      script().then([&] { EXPECT_EQ(Focused(), "Text1"); }).key(term::kKeyEscape);
    }
    PressSet(c.index);
    if (c.message.empty()) {
      EXPECT_EQ(InMemory(c.field), Padded(c.stored));
      // Memory and file are checked separately, since a value could reach the record without being
      // written out.
      EXPECT_EQ(players_test::PlayersTest::StoredField(c.field), Padded(c.stored)) << "QORM.DAT written";
    } else {
      // The field started as zero bytes and must still be so; blanks here would mean that an empty
      // directory had been stored.
      EXPECT_EQ(InMemory(c.field), std::string(64, '\0'));
      EXPECT_TRUE(File() == before) << "QORM.DAT written";
    }
    players.Unload();
  }
}

// Sets the index by hand and shows the dialog itself, to reach values outside 1 to 5. The stored
// METAL directory must not turn up in the box.
TEST_F(OtherplTest, AnyOtherIndexShowsNothingAndAcceptOnlyWritesTheRecord) {
  StartWith({{Field::MetalDefaultDir, "C:\\MODS"}});
  for (int index : {0, 6, -1}) {
    SCOPED_TRACE(index);
    // The record is not expected to change, so a file left by StartWith or by the previous index
    // would match it even if Accept wrote nothing. With the file gone, only a new write can pass.
    fs::remove(C("QORM/QORM.DAT"));
    core::SetPlayerIndex = index;
    const config::ConfigRecord before = config::Config();
    Otherpl d;
    // C:\MODS exists, so Accept gets past the directory check and closes the dialog, but the text
    // belongs to no field and is dropped.
    script().then([&] {
              EXPECT_EQ(d.Label1().Caption(), "");
              EXPECT_EQ(d.Text1().Text(), "");
            })
        .type("C:\\MODS")
        .alt('a');
    d.Show(true);
    EXPECT_TRUE(File() == Bytes(before)) << "QORM.DAT not written, or not the record in memory";
  }
}

TEST_F(OtherplTest, AltDMovesToTheBoxAndCancelOrEscStoresNothing) {
  StartWith({{Field::GusModDefaultDir, "C:\\MODS"}});
  const std::string before = File();
  // Tab first moves the focus off the box, where it starts, so that Alt+D has a visible effect.
  // The two backspaces then cut "C:\MODS" to "C:\MO" before Alt+C cancels.
  script()
      .keys({term::kKeyTab})
      .then([&] { EXPECT_EQ(Focused(), "Command1"); })
      .alt('d')
      .then([&] { EXPECT_EQ(Focused(), "Text1"); })
      .keys({term::kKeyEnd, term::kKeyBack, term::kKeyBack})
      .alt('c');
  PressSet(5);
  // The second showing leaves by Escape instead of Cancel, again with the text changed, and the
  // checks below cover both ways out.
  script().type("X").key(term::kKeyEscape);
  PressSet(5);
  EXPECT_EQ(InMemory(Field::GusModDefaultDir), Padded("C:\\MODS"));
  EXPECT_TRUE(File() == before);
}

}  // namespace
}  // namespace settings_test
