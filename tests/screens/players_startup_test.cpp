// The main screen as it comes up: its cells at the layout's anchors, the
// stored player, the start directory, the custom players' names, work files.
#include "players_fixture.h"

namespace players_test {
namespace {

using config::Field;
using screen::makeAttr;

// The client area of the full-screen form starts inside the border, below the
// menu bar; frames add one cell of border.
constexpr int kClientCol = 1, kClientRow = 2;
constexpr uint8_t kFormAttr = makeAttr(0, 3);

struct Anchor {
  const char* text;  // as shown (no '&')
  int row;           // screen row the caption must be on (first row of a taller control)
  int height;        // rows the control covers
  int left, width;   // screen columns it must lie within
};

std::vector<Anchor> CaptionAnchors() {
  // clang-format off
  std::vector<Anchor> a = {
      {"Choose Player", kClientRow + 0, 1, kClientCol + 2, 29},
      {"Setup Players", kClientRow + 11, 1, kClientCol + 2, 29},
      {"P l a y", kClientRow + 11, 5, kClientCol + 34, 23},
      {"Go to Emulators", kClientRow + 16, 3, kClientCol + 34, 23},
      {"Exit QORM", kClientRow + 19, 3, kClientCol + 34, 23},
  };
  // clang-format on
  for (int i = 0; i < screens::kPlayerCount; ++i) {
    a.push_back({screens::PlayerTable(i).optionCaption, kClientRow + 1 + i, 1, kClientCol + 3, 25});
    a.push_back({screens::PlayerTable(i).setCaption, kClientRow + 12 + i, 1, kClientCol + 3, 25});
  }
  return a;
}

class StartupTest : public PlayersTest {
 protected:
  void StartWithModules() {
    Touch(C("MODS/A.MOD"));
    Touch(C("MODS/B.MOD"));
    Touch(C("MODS/C.MOD"));
    WriteConfig({{Field::DmpDefaultDir, "C:\\MODS"}}, 0);
    Start();
  }
};

TEST_F(StartupTest, CaptionsSitAtTheirAnchorsInTheFormColours) {
  StartWithModules();
  for (const Anchor& a : CaptionAnchors()) {
    SCOPED_TRACE(a.text);
    bool found = false;
    for (int r = a.row; r < a.row + a.height && !found; ++r) {
      size_t col = session.row(r).find(a.text, static_cast<size_t>(a.left));
      if (col == std::string::npos || static_cast<int>(col) + static_cast<int>(strlen(a.text)) > a.left + a.width)
        continue;
      found = true;
      // The last letter is never a hot key; the focused option is marked, so skip it.
      if (std::string(a.text) != screens::PlayerTable(0).optionCaption) {
        int last = static_cast<int>(col + strlen(a.text)) - 1;
        EXPECT_EQ(session.cell(last, r).attr, kFormAttr);
      }
    }
    EXPECT_TRUE(found) << session.dump();
  }
}

TEST_F(StartupTest, HotKeysAreHighlightedAndAmpersandsNotPrinted) {
  StartWithModules();
  EXPECT_FALSE(session.contains("&")) << session.dump();
  struct HotKey {
    const char* caption;
    int letter;
  };
  const HotKey keys[] = {{"Choose Player", 0}, {"Setup Players", 0}, {"P l a y", 0}, {"Go to Emulators", 0}, {"Exit QORM", 1}, {"File", 0}, {"Other", 0}, {"Help", 0}};
  for (const HotKey& k : keys) {
    SCOPED_TRACE(k.caption);
    auto at = session.find(k.caption);
    ASSERT_TRUE(at.has_value()) << session.dump();
    uint8_t hot = session.cell(at->col + k.letter, at->row).attr;
    uint8_t plain = session.cell(at->col + 2, at->row).attr;
    EXPECT_NE(hot, plain);
  }
}

TEST_F(StartupTest, TitleMenuBarDriveListAndCount) {
  StartWithModules();
  auto title = session.find("QORM v1.00 - Wavernook");
  ASSERT_TRUE(title.has_value());
  EXPECT_EQ(title->row, 0);
  EXPECT_EQ(session.cell(title->col + 1, 0).attr, makeAttr(15, 4));

  auto file = session.find("File"), other = session.find("Other"), help = session.find("Help");
  ASSERT_TRUE(file && other && help);
  EXPECT_EQ(file->row, 1);
  EXPECT_EQ(other->row, 1);
  EXPECT_EQ(help->row, 1);
  EXPECT_LT(file->col, other->col);
  EXPECT_LT(other->col, help->col);
  EXPECT_EQ(session.cell(file->col + 1, 1).attr, makeAttr(0, 3));

  // Drive1: bright white on blue across its 23 columns of row 0.
  EXPECT_EQ(session.cell(kClientCol + 34, kClientRow).attr, makeAttr(15, 1));
  EXPECT_NE(session.text(kClientCol + 34, kClientRow, 23).find("c:"), std::string::npos)
      << session.dump();

  // Label1: the count centred in its 14 columns of row 16.
  EXPECT_EQ(session.text(kClientCol + 61, kClientRow + 16, 14), "    3 Files   ");
  // List1's border starts at column 60 of row 0; its entries inside it.
  EXPECT_EQ(session.cell(kClientCol + 60, kClientRow).ch, 0xDA);
  EXPECT_EQ(session.text(kClientCol + 61, kClientRow + 1, 12), "A.MOD       ");
}

TEST_F(StartupTest, StoredPlayerIsChosenAndSetsThePlayerPath) {
  struct Case {
    int16_t stored;
    int chosen;
    const char* playerPath;
  };
  // clang-format off
  const Case cases[] = {
      {0, 0, "C:\\DMP\\DMP.EXE"}, {3, 3, "C:\\GUS\\PLAYMIDI.EXE"}, {8, 8, "C:\\C3\\PLAY.EXE"},
      {9, -1, " "}, {-1, -1, " "},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteConfig({{Field::DmpPath, "C:\\DMP\\DMP.EXE"},
                 {Field::PlayMidiPath, "C:\\GUS\\PLAYMIDI.EXE"},
                 {Field::Custom3Path, "C:\\C3\\PLAY.EXE"}},
                c.stored);
    players.Unload();
    Start();
    for (int i = 0; i < screens::kPlayerCount; ++i)
      EXPECT_EQ(players.Option1(i).Value(), i == c.chosen ? -1 : 0) << "option " << i;
    EXPECT_EQ(core::PlayerPath, c.playerPath);
  }
}

std::string Named(const forms::Control* c) {
  if (!c) return "none";
  return c->Index() < 0 ? c->Name() : c->Name() + "(" + std::to_string(c->Index()) + ")";
}

// The focus starts on the chosen option; Tab leaves the option group for the
// Set buttons and walks the rest of the tab order back round to the option.
TEST_F(StartupTest, FocusStartsOnTheChosenOptionAndTabWalksTheTabOrder) {
  std::vector<std::string> order = {"Option1(3)"};
  for (int i = 0; i < screens::kPlayerCount; ++i) order.push_back("Command1(" + std::to_string(i) + ")");
  for (const char* name : {"Drive1", "Dir1", "List1", "List2", "Command2", "Command3", "Command4"})
    order.push_back(name);
  fs::create_directories(C("MIDI"));
  WriteConfig({{Field::PlayMidiDefaultDir, "C:\\MIDI"}}, 3);
  Start();
  std::vector<std::string> walked;
  for (size_t i = 0; i < order.size(); ++i)
    session.console.then([&] { walked.push_back(Named(players.focused())); }).key(term::kKeyTab);
  session.console.then([&] { walked.push_back(Named(players.focused())); });
  session.runScript();
  order.push_back(order.front());
  EXPECT_EQ(walked, order);
}

// A stored name of blanks (as a name cleared in its dialog is stored) leaves
// the captions alone, as the zero bytes of a name never stored do.
// A frame's hot key moves the focus into it and presses nothing.
TEST_F(StartupTest, FrameHotKeysMoveTheFocusIntoTheirFrames) {
  WriteConfig({}, 4);
  Start();
  struct Case {
    char letter;
    const char* focus;
  };
  const Case cases[] = {{'s', "Command1(0)"}, {'c', "Option1(4)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    std::string focus, active;
    session.console.alt(c.letter).then([&] {
      focus = Named(players.focused());
      active = session.engine().activeForm()->Name();
    });
    session.runScript();
    EXPECT_EQ(focus, c.focus);
    EXPECT_EQ(active, "Players");
  }
}

TEST_F(StartupTest, CustomPlayerNameOfBlanksKeepsTheCaptions) {
  WriteConfig({{Field::Custom2Name, "    "}}, 0);
  Start();
  EXPECT_EQ(players.Option1(7).Caption(), "Custom Player 2");
  EXPECT_EQ(players.Command1(7).Caption(), "Set Custom Player 2");
}

TEST_F(StartupTest, CustomPlayerNamesReplaceBothCaptions) {
  WriteConfig({{Field::Custom1Name, "  My Player "}, {Field::Custom3Name, "\tJazz  Box"}}, 0);
  Start();
  EXPECT_EQ(players.Option1(6).Caption(), "My Player");
  EXPECT_EQ(players.Command1(6).Caption(), "My Player");
  EXPECT_EQ(players.Option1(7).Caption(), "Custom Player 2");
  EXPECT_EQ(players.Command1(7).Caption(), "Set Custom Player 2");
  EXPECT_EQ(players.Option1(8).Caption(), "Jazz  Box");  // inner blanks stay
  EXPECT_NE(session.row(kClientRow + 1 + 6).find("My Player"), std::string::npos);
  EXPECT_NE(session.row(kClientRow + 12 + 6).find("My Player"), std::string::npos);
  EXPECT_EQ(session.row(kClientRow + 12 + 6).find("Set"), std::string::npos);
}

TEST_F(StartupTest, StaleWorkFilesAreDeleted) {
  Touch(C("QORM/Q$$.BAT"), "@echo off\r\n");
  Touch(C("QORM/QORM$$$$.$$$"), "C:\\MODS\\A.MOD\r\n");
  WriteConfig({}, 0);
  Start();
  EXPECT_FALSE(fs::exists(C("QORM/Q$$.BAT")));
  EXPECT_FALSE(fs::exists(C("QORM/QORM$$$$.$$$")));
  EXPECT_EQ(core::BatchName, "Q$$.BAT");
  EXPECT_EQ(core::JunkChars, std::string({'\0', '\b', ' ', '\xFF'}));
}

TEST_F(StartupTest, MissingDefaultDirectoryIsReportedAndTheCurrentOneUsed) {
  WriteConfig({{Field::DmpDefaultDir, "C:\\NOWHERE"}}, 0);
  bool shown = false;
  session.console.then([&] {
                   shown = session.contains("Directory C:\\NOWHERE does not exist! Setting Default.");
                 })
      .key(term::kKeyReturn);
  Start();
  EXPECT_TRUE(shown);
  EXPECT_EQ(players.Dir1().Path(), "C:\\QORM");
  EXPECT_EQ(players.Drive1().Drive(), "c:");
  EXPECT_EQ(session.console.pending(), 0u);
}

TEST_F(StartupTest, StartDirectoryByPlayer) {
  fs::create_directories(C("MODS"));
  fs::create_directories(D("SONGS"));
  fs::create_directories(C("QORM/TUNES"));
  struct Case {
    const char* name;
    int16_t chosen;
    const char* dmpDir;
    const char* expected;
    const char* drive;
  };
  // clang-format off
  const Case cases[] = {
      {"player's default directory", 0, "D:\\SONGS", "D:\\SONGS", "d:"},
      {"no default: the current directory, not ModuleDirectory", 0, "", "C:\\QORM", "c:"},
      {"no player chosen: ModuleDirectory", 12, "D:\\SONGS", "C:\\MODS", "c:"},
      {"a relative default directory: the drive list follows the directory", 0, "TUNES", "C:\\QORM\\TUNES", "c:"},
      {"a directory typed with a trailing backslash", 0, "C:\\MODS\\", "C:\\MODS", "c:"},
      {"typed in lower case", 0, "c:\\mods", "C:\\MODS", "c:"},
      {"relative to the drive's current directory", 0, "C:TUNES", "C:\\QORM\\TUNES", "c:"},
      {"relative to the root of the current drive", 0, "\\MODS", "C:\\MODS", "c:"},
      {"a drive root", 0, "C:\\", "C:\\", "c:"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConfig({{Field::DmpDefaultDir, c.dmpDir}, {Field::ModuleDirectory, "C:\\MODS"}}, c.chosen);
    players.Unload();
    Start();
    EXPECT_EQ(players.Dir1().Path(), c.expected);
    EXPECT_EQ(players.Drive1().Drive(), c.drive);
    // The directory shown is remembered at once.
    EXPECT_EQ(StoredField(Field::ModuleDirectory), Padded(c.expected));
    ASSERT_TRUE(dos::setCurrentDrive('C').ok());
  }
}

TEST_F(StartupTest, UnreadableConfigurationIsReportedNamingTheFile) {
  fs::create_directories(C("QORM/QORM.DAT"));  // a directory where the file should be
  std::vector<std::string> messages;
  auto record = [&] {
    auto at = session.find("QORM.DAT");
    messages.push_back(at ? session.row(at->row) : session.dump());
  };
  // No file QORM.DAT: the locate dialog comes first (cancelled here); then
  // one message for the read, one for the save of the start directory.
  session.console.alt('C').then(record).key(term::kKeyReturn).then(record).key(term::kKeyReturn);
  Start();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("QORM.DAT"), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find("QORM.DAT"), std::string::npos) << messages[1];
  EXPECT_TRUE(players.shown());
  EXPECT_EQ(session.console.pending(), 0u);
}

}  // namespace
}  // namespace players_test
