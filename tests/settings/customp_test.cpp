// The custom players' dialog behind Set buttons 6 to 8: the title and boxes
// from the record, the name put on the main screen as the box is left, and
// Accept storing first and testing after.
#include "settings_fixture.h"

#include <functional>

namespace settings_test {
namespace {

using screens::Customp;

// Three characters longer than the 17 the dialog's title takes, so a cut name ends at Q and an
// uncut one at T.
constexpr const char* kName20 = "ABCDEFGHIJKLMNOPQRST";

using CustompTest = SettingsTest;

TEST_F(CustompTest, OpensWithTheStoredValuesOrTheDefaultTitle) {
  struct Case {
    // Button 6 edits the Custom1 fields, 7 Custom2 and 8 Custom3, so the number in the default
    // title is the button less 5.
    int button;
    std::vector<std::pair<Field, std::string>> stored;
    std::string title;
    std::vector<std::string> boxes;  // Text1 to Text4
  };
  // clang-format off
  const Case cases[] = {
      {6, {}, "Custom Player 1", {"", "", "", ""}},
      // 255 and backspace are no blanks to TrimBlanks, but hold no value either.
      {8,
       {{Field::Custom3Name, std::string(64, ' ')}, {Field::Custom3Switches, "\xff\xff"},
        {Field::Custom3Path, " \b\xff "}, {Field::Custom3DefaultDir, "\b"}},
       "Custom Player 3", {"", "", "", ""}},
      {7,
       {{Field::Custom2Name, " My Player "}, {Field::Custom2Switches, "-a  -b"},
        {Field::Custom2Path, "C:\\GUS\\MYPLAY.EXE"}, {Field::Custom2DefaultDir, "C:\\MODS"},
        {Field::Custom1Name, "Not this one"}},
       "My Player", {"My Player", "-a  -b", "C:\\GUS\\MYPLAY.EXE", "C:\\MODS"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // A new record for each case. Fields the case does not list stay as the constructor leaves
    // them, which the first case expects to see as empty boxes and the default title.
    config::ConfigRecord r;
    for (const auto& [f, v] : c.stored) r.store(f, v);
    // Must be on disk before Start, which reads the record from it.
    WriteHost(C("QORM/QORM.DAT"), Bytes(r));
    Start();
    // Queued ahead of the button press because the checks have to run while the dialog is open.
    // Esc then closes it, and control comes back to the checks after PressSet.
    script().then([&] {
              Customp& d = Open<Customp>();
              EXPECT_EQ(d.Label1().Caption(), c.title);
              EXPECT_EQ((std::vector<std::string>{d.Text1().Text(), d.Text2().Text(), d.Text3().Text(), d.Text4().Text()}),
                        c.boxes);
              EXPECT_EQ(Focused(), "Text1");
            })
        .key(term::kKeyEscape);
    PressSet(c.button);
    EXPECT_EQ(core::SetPlayerIndex, c.button);
    EXPECT_EQ(config::Config().chosenPlayer(), 0) << "a Set button chooses no player";
    players.Unload();
  }
}

TEST_F(CustompTest, LeavingTheNameBoxPutsTheNameOnTheTitleAndTheMainScreen) {
  struct Case {
    const char* name;
    std::string stored;  // Custom1Name
    // Eight for "Old Name", which has eight characters: the box is empty when Tab leaves it, and
    // an empty name must not replace the one shown.
    int erase;           // backspaces from the end of the box first
    std::string typed;
    // The two differ in two cases: the title holds 17 characters while the main screen gets all
    // 20, and without a name the Set button has "Set " in front of the default title.
    std::string title, mainScreen;  // after Tab; the main screen's option and Set button
  };
  // clang-format off
  const Case cases[] = {
      {"a 20-character name", "", 0, kName20, "ABCDEFGHIJKLMNOPQ", kName20},
      {"a blank inside stays", "", 0, "My Player", "My Player", "My Player"},
      {"blanks around go", "", 0, "  Tracker  ", "Tracker", "Tracker"},
      {"a cleared box changes nothing", "Old Name", 8, "", "Old Name", "Old Name"},
      {"blanks alone change nothing", "", 0, "   ", "Custom Player 1", "Set Custom Player 1"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWith({{Field::Custom1Name, c.stored}});
    // Backspace deletes to the left, so the cursor must first stand behind the stored text.
    script().key(term::kKeyEnd);
    for (int i = 0; i < c.erase; ++i) script().key(term::kKeyBack, 0, 8);
    // Tab is what leaves the box. The checks run before Esc, which shows that the captions change
    // without an Accept.
    script().type(c.typed).key(term::kKeyTab, 0, 9).then([&] {
                                                     EXPECT_EQ(Open<Customp>().Label1().Caption(), c.title);
                                                     EXPECT_EQ(players.Command1(6).Caption(), c.mainScreen);
                                                     // Without a name the Set button keeps its own
                                                     // wording, so the option is compared with the same
                                                     // text only when a name was taken over.
                                                     if (c.mainScreen != "Set Custom Player 1") {
                                                       EXPECT_EQ(players.Option1(6).Caption(), c.mainScreen);
                                                     }
                                                   })
        .key(term::kKeyEscape);
    PressSet(6);
    EXPECT_EQ(players.Command1(6).Caption(), c.mainScreen) << "Cancel keeps the new captions";
    // The next custom player's button must keep its default, so the name has to go to the index
    // being set and not to its neighbour.
    EXPECT_EQ(players.Command1(7).Caption(), "Set Custom Player 2");
    players.Unload();
  }
}

TEST_F(CustompTest, AcceptStoresTheFourValuesThenTestsThem) {
  // An existing file for the case that gives it as module directory: the refusal then comes from
  // its being a file, not from nothing being there.
  Touch(C("GUS/README.TXT"));
  struct Case {
    const char* name;
    std::string nameTyped, switches, path, dir;
    std::string message;     // "" when Accept closes the dialog
    const char* focusAfter;  // after the message
    // Accept takes the name from the title, not from the box: an untouched box stores "Custom
    // Player 1", and 20 typed letters store the 17 up to Q.
    std::string storedName;
  };
  // clang-format off
  const Case cases[] = {
      {"the first opening keeps its title as the name", "", "", "C:\\GUS\\MYPLAY.EXE", "", "", "", "Custom Player 1"},
      {"a 20-character name stores 17", kName20, "", "C:\\GUS\\MYPLAY.EXE", "C:\\MODS", "", "", "ABCDEFGHIJKLMNOPQ"},
      {"switches exactly as typed", "My Player", " -v  --loop ", "C:\\GUS\\MYPLAY.EXE", "", "", "", "My Player"},
      {"blanks inside the path are tested without them", "", "", "C:\\GUS\\MY PLAY.EXE", "C:\\MY MODS", "", "",
       "Custom Player 1"},
      {"no program", "", "", "", "", " does not exist!", "Command1", "Custom Player 1"},
      {"a program that does not exist", "", "-x", "C:\\GUS\\NONE.EXE", "", "C:\\GUS\\NONE.EXE does not exist!",
       "Command1", "Custom Player 1"},
      {"a missing program is named without its blanks", "", "", "C:\\GUS\\NO NE.EXE", "",
       "C:\\GUS\\NONE.EXE does not exist!", "Command1", "Custom Player 1"},
      {"a directory is no program", "", "", "C:\\GUS", "", "C:\\GUS does not exist!", "Command1", "Custom Player 1"},
      {"a wildcard is no program", "", "", "C:\\GUS\\*.EXE", "", "C:\\GUS\\*.EXE does not exist!", "Command1",
       "Custom Player 1"},
      {"a module directory that does not exist", "", "", "C:\\GUS\\MYPLAY.EXE", "C:\\NOSUCH",
       "Directory C:\\NOSUCH does not exist!", "Text4", "Custom Player 1"},
      {"a missing module directory is named without its blanks", "", "", "C:\\GUS\\MYPLAY.EXE", "C:\\NO SUCH",
       "Directory C:\\NOSUCH does not exist!", "Text4", "Custom Player 1"},
      {"a file is no module directory", "", "", "C:\\GUS\\MYPLAY.EXE", "C:\\GUS\\README.TXT",
       "Directory C:\\GUS\\README.TXT does not exist!", "Text4", "Custom Player 1"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWith({{Field::MetalPath, "C:\\GUS\\METAL.EXE"}});
    const std::string before = File();
    // Focus starts in the name box and Tab goes on to switches, path and directory in that order.
    // An empty text leaves its box blank.
    script().type(c.nameTyped).keys({term::kKeyTab}).type(c.switches).keys({term::kKeyTab}).type(c.path);
    script().keys({term::kKeyTab}).type(c.dir).alt('a');
    // A refusal leaves the dialog open, so Enter has to dismiss the message and Esc the dialog.
    // After a successful Accept the dialog is gone and these keys would have nothing to answer.
    if (!c.message.empty()) {
      script().then([&] { EXPECT_TRUE(session.contains(c.message)) << session.dump(); }).key(term::kKeyReturn);
      script().then([&] { EXPECT_EQ(Focused(), c.focusAfter); }).key(term::kKeyEscape);
    }
    PressSet(6);
    // Stored in memory whatever the tests said.
    EXPECT_EQ(InMemory(Field::Custom1Name), Padded(c.storedName));
    EXPECT_EQ(InMemory(Field::Custom1Switches), Padded(c.switches));
    // The path is stored with its blanks though it is tested without them: C:\GUS\MY PLAY.EXE
    // stays so in memory, while the file looked for is C:\GUS\MYPLAY.EXE.
    EXPECT_EQ(InMemory(Field::Custom1Path), Padded(c.path));
    EXPECT_EQ(InMemory(Field::Custom1DefaultDir), Padded(c.dir));
    // The file is written only once the tests have passed, so after a refusal memory holds the new
    // values and QORM.DAT the old ones.
    if (c.message.empty()) EXPECT_TRUE(FileMatchesMemory()) << "QORM.DAT not written";
    else EXPECT_TRUE(File() == before) << "QORM.DAT written after a refused Accept";
    players.Unload();
  }
}

TEST_F(CustompTest, ANameTypedAndAcceptedAtOnceIsStored) {
  // Alt+A or a click on Accept leaves the name box first, so the title has
  // taken the name when Accept stores it.
  struct Case {
    const char* name;
    std::function<void(forms::HeadlessConsole&)> accept;
  };
  // clang-format off
  const Case cases[] = {
      {"Alt+A", [](forms::HeadlessConsole& s) { s.alt('a'); }},
      {"a click on Accept", [](forms::HeadlessConsole& s) { s.click(30, 21); }},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Accept refuses an empty program path, so an existing one is stored beforehand and the case
    // needs to type nothing but the name.
    StartWith({{Field::Custom1Path, "C:\\GUS\\MYPLAY.EXE"}});
    script().type("Quick Name");
    c.accept(script());
    PressSet(6);
    // Had the name box not been left first, the title would still read "Custom Player 1" and that
    // would be stored.
    EXPECT_EQ(InMemory(Field::Custom1Name), Padded("Quick Name"));
    EXPECT_TRUE(FileMatchesMemory());
    EXPECT_EQ(players.Command1(6).Caption(), "Quick Name");
    players.Unload();
  }
}

// A name is the user's text, not a caption with a hot-key mark: "&" shows on
// the title and the main screen and is stored as typed, also through the
// dialog's next opening and the main screen's next start.
TEST_F(CustompTest, AnAmpersandInTheNameShowsAndIsStoredAsTyped) {
  constexpr int kTitleRow = 2;                       // the dialog's, centred
  constexpr int kOptionRow = 9, kSetButtonRow = 20;  // custom player 1's option and Set button
  // Looks at the screen as drawn, not at the caption property: an ampersand taken as a hot-key
  // mark would be missing from the row.
  const auto shownOnRow = [&](int row) { return session.row(row).find("Drum & Bass") != std::string::npos; };
  const auto mainScreenShowsIt = [&] {
    EXPECT_TRUE(shownOnRow(kOptionRow)) << session.dump();
    EXPECT_TRUE(shownOnRow(kSetButtonRow));
  };
  StartWith({{Field::Custom1Path, "C:\\GUS\\MYPLAY.EXE"}});
  script().type("Drum & Bass").key(term::kKeyTab, 0, 9).then([&] {
                                                         EXPECT_TRUE(shownOnRow(kTitleRow)) << "the title\n"
                                                                                            << session.dump();
                                                       })
      .alt('a');
  PressSet(6);
  mainScreenShowsIt();
  EXPECT_EQ(InMemory(Field::Custom1Name), Padded("Drum & Bass"));

  // Nothing is typed this time. The name goes from the record to the title and back, so an
  // ampersand doubled for display and not undone would be stored as two.
  script().then([&] { EXPECT_TRUE(shownOnRow(kTitleRow)) << session.dump(); }).alt('a');
  PressSet(6);
  EXPECT_EQ(InMemory(Field::Custom1Name), Padded("Drum & Bass")) << "opened and accepted again";
  EXPECT_TRUE(FileMatchesMemory());
  // Loading the main screen again makes its captions come from QORM.DAT, not from what the dialog
  // had set on it.
  players.Unload();
  Start();
  mainScreenShowsIt();
  players.Unload();
}

TEST_F(CustompTest, RefusedValuesLeftInMemoryAreWhatTheMainScreenPlaysAndShowsNext) {
  StartWith({{Field::Custom2Name, "Old"}, {Field::Custom2Path, "C:\\GUS\\MYPLAY.EXE"}});
  const std::string before = File();
  script().keys({term::kKeyEnd, term::kKeyBack, term::kKeyBack, term::kKeyBack}).type("New");
  // Two Tabs go from the name past the switches to the path box.
  script().keys({term::kKeyTab, term::kKeyTab, term::kKeyEnd});
  // C:\GUS\MYPLAY.EXE has 17 characters, so this empties the box exactly.
  for (int i = 0; i < 17; ++i) script().key(term::kKeyBack, 0, 8);
  // Enter dismisses the refusal and Esc cancels the dialog; neither takes back what Accept has put
  // in memory.
  script().type("C:\\GUS\\GONE.EXE").alt('a').key(term::kKeyReturn).key(term::kKeyEscape);
  PressSet(7);
  EXPECT_TRUE(File() == before);
  EXPECT_EQ(InMemory(Field::Custom2Path), Padded("C:\\GUS\\GONE.EXE"));
  EXPECT_EQ(players.Option1(7).Caption(), "New");

  // Opened again, the dialog shows the record in memory, not QORM.DAT.
  script().then([&] {
            EXPECT_EQ(Open<Customp>().Label1().Caption(), "New");
            EXPECT_EQ(Open<Customp>().Text3().Text(), "C:\\GUS\\GONE.EXE");
          })
      .key(term::kKeyEscape);
  PressSet(7);
  // Choosing the player takes its path from the record in memory, so the refused program becomes
  // the current one although QORM.DAT still names the old one.
  players.Option1_Click(7);
  EXPECT_EQ(core::PlayerPath, "C:\\GUS\\GONE.EXE");
}

}  // namespace
}  // namespace settings_test
