// F1's key help on the screens: the main screen's box with its own keys, the
// keys of its kinds of control and the terminals' remarks, reached by F1 from
// any control and by Help, Keys; and the help of two dialogs, which say their
// own keys and not the main screen's, and stay open under it.
#include <string>
#include <vector>

#include "players_fixture.h"
#include "screens/dmppl.h"
#include "screens/manualt.h"

namespace players_test {
namespace {

using config::Field;
using term::kKeyEscape;
using term::kKeyF1;
using term::kKeyPageDown;

// These tests queue keys and checks on session.console first and run them afterwards, either with
// runScript or inside a modal Show or MsgBox. A then() step sees the screen as the keys queued
// before it left it.
class KeyHelpTest : public PlayersTest {
 protected:
  // A started main screen with one module in C:\MODS and player 0 chosen. A fatal failure in here
  // returns from this helper alone, so the tests wrap the call in ASSERT_NO_FATAL_FAILURE to stop
  // as well.
  void StartInMods() {
    fs::create_directories(C("MODS"));
    Touch(C("MODS/ALPHA.MOD"));
    WriteConfig({{Field::DmpDefaultDir, "C:\\MODS"}}, 0);
    Start();
  }
  // Takes the dump as plain text, so a text broken over two rows of the screen does not match. A
  // missing text is reported with the whole dump, and the remaining ones are still checked.
  static void ExpectAll(const std::string& shown, const std::vector<std::string>& texts) {
    for (const std::string& t : texts) EXPECT_NE(shown.find(t), std::string::npos) << t << "\n"
                                                                                   << shown;
  }
  // An empty dump would pass this, so the tests call ExpectKeys on the same dump first, which
  // fails when the help was not shown.
  static void ExpectNone(const std::string& shown, const std::vector<std::string>& texts) {
    for (const std::string& t : texts) EXPECT_EQ(shown.find(t), std::string::npos) << t << "\n"
                                                                                   << shown;
  }
  // A line of the help: the keys, blanks up to the column of what they do, and that.
  static void ExpectKeys(const std::string& shown, const std::vector<std::pair<std::string, std::string>>& lines) {
    // A key name can turn up inside another line, so its occurrences are tried in turn until one
    // is followed by its description. "Space", for example, also stands in "Enter, Space, F4",
    // where a comma follows it and the match is refused.
    for (const auto& [keys, does] : lines) {
      bool found = false;
      for (size_t at = shown.find(keys); at != std::string::npos && !found; at = shown.find(keys, at + 1)) {
        const size_t text = shown.find_first_not_of(' ', at + keys.size());
        // At least two blanks must part the keys from the description: with one blank, text is at
        // + keys.size() + 1 and the test fails. The description is compared over its own length,
        // so a line that runs on after it still matches.
        found = text > at + keys.size() + 1 && shown.compare(text, does.size(), does) == 0;
      }
      EXPECT_TRUE(found) << keys << " ... " << does << "\n"
                         << shown;
    }
  }
};

// clang-format off
const std::vector<std::pair<std::string, std::string>> kMainScreenKeys = {
    {"Space", "file list: queue the highlighted module, move down"},
    {"Enter, double click", "file list: play the module at once; queue: take its"},
    {"Alt+P", "play the queue"},
    {"F3", "file list or queue: what is inside"},
    {"Ctrl+O", "what the last program printed"},
    {"Ctrl+I, Ctrl+C", "Initialize the card"},
    {"Tab, Shift+Tab", "move to the next or the previous control"},
    {"F10, Alt", "open the menu bar"},
    {"A letter", "in a list: the next line beginning with it"},
    {"Enter, Space, F4", "open the drive list"},
    {"Esc", "press Exit QORM"},
    {"F1", "this help"},
};
// clang-format on
// clang-format off
const std::vector<std::string> kMainScreenRemarks = {
    "Keys: QORM v1.00 - Wavernook",
    "xfce4-terminal takes F10, Alt+F and",
    "Ctrl+I arrives as Tab, so Initialize is on the Other menu.",
};
// clang-format on

TEST_F(KeyHelpTest, F1OnTheMainScreenFromAnyControlShowsItsKeysAndEscClosesOnlyTheHelp) {
  ASSERT_NO_FATAL_FAILURE(StartInMods());
  for (const char* focus : {"Option1", "List1", "Dir1", "Command2"}) {
    SCOPED_TRACE(focus);
    // Option1 is a control array and is looked up with index 0; the other three are single
    // controls, looked up with -1.
    players.find(focus, std::string(focus) == "Option1" ? 0 : -1)->SetFocus();
    // Kept so that the end of the round can check that closing the help gives the focus back to
    // the same control.
    forms::Control* before = players.focused();
    std::string shown;
    // The help is longer than one page here. The dumps before and after Page Down are joined, so a
    // line may stand on either page.
    session.console.key(kKeyF1)
        .then([&] { shown = session.dump(); })
        .key(kKeyPageDown)
        .then([&] { shown += session.dump(); })
        .key(kKeyF1)  // in the help itself: nothing more opens
        .then([&] { EXPECT_EQ(session.engine().activeForm()->Name(), "KeyHelp"); })
        .key(kKeyEscape);
    // The steps capture locals of this round by reference, so the script has to run to its end
    // before the round does.
    session.runScript();
    ExpectKeys(shown, kMainScreenKeys);
    ExpectAll(shown, kMainScreenRemarks);
    ExpectNone(shown, {"press Cancel", "Insert"});  // no cancel button or text box here
    // Esc closed the help, not QORM: the main screen is back as it was.
    EXPECT_EQ(session.engine().activeForm(), &players);
    EXPECT_TRUE(players.shown());
    EXPECT_EQ(players.focused(), before);
    EXPECT_FALSE(session.contains("Keys: QORM"));
  }
}

TEST_F(KeyHelpTest, HelpKeysBesideAboutOpensTheSameBox) {
  ASSERT_NO_FATAL_FAILURE(StartInMods());
  std::string shown;
  // The menu has to be read while it is open, hence the checks inside the step. An ASSERT in the
  // lambda leaves the lambda alone; the keys queued after it still run.
  session.console.alt('H').then([&] {
    const auto keys = session.find("Keys");
    ASSERT_TRUE(keys.has_value()) << session.dump();
    // The search starts at the column of "Keys", so F1 counts when it stands to the right of the
    // item on the same row, not elsewhere in the menu bar.
    EXPECT_NE(session.row(keys->row).find("F1", static_cast<size_t>(keys->col)), std::string::npos)
        << "its shortcut beside it\n"
        << session.dump();
    const auto about = session.find("About");
    ASSERT_TRUE(about.has_value());
    EXPECT_EQ(about->row, keys->row + 1) << "About just below it";
  });
  // The menu is still open from Alt+H, so the letter k chooses the Keys item. Both pages are
  // collected as in the F1 test, and the same lists are expected of them.
  session.console.type("k").then([&] { shown = session.dump(); }).key(kKeyPageDown).then([&] {
    shown += session.dump();
  });
  session.console.key(kKeyEscape);
  session.runScript();
  ExpectKeys(shown, kMainScreenKeys);
  ExpectAll(shown, kMainScreenRemarks);
  EXPECT_TRUE(players.shown());
}

TEST_F(KeyHelpTest, F1InAnOpenMenuClosesItAndShowsTheHelp) {
  ASSERT_NO_FATAL_FAILURE(StartInMods());
  std::string shown;
  // One page is enough here: the test needs a single line of the main screen's keys to know that
  // the help came up over the closed menu.
  session.console.alt('O').key(kKeyF1).then([&] { shown = session.dump(); }).key(kKeyEscape);
  session.runScript();
  ExpectKeys(shown, {{"Alt+P", "play the queue"}});
  ExpectNone(shown, {"Check UltraSound DRAM"});  // the Other menu is closed
  EXPECT_EQ(session.engine().activeForm(), &players);
}

TEST_F(KeyHelpTest, TheDmpDialogsHelpSaysItsOwnKeysAndTheDialogStaysOpen) {
  ASSERT_NO_FATAL_FAILURE(StartInMods());
  // forms::Get gives the same object again later, so this reference can be used in the script
  // steps and after the dialog has closed.
  screens::Dmppl& dmp = forms::Get<screens::Dmppl>();
  std::string shown;
  bool openUnder = false;
  // Queued before the dialog is shown, because the modal Show below runs the script and comes back
  // once the dialog is closed. The first Esc must close the help and leave the dialog active; the
  // second one then reaches the dialog.
  session.console.key(kKeyF1)
      .then([&] { shown = session.dump(); })
      .key(kKeyPageDown)
      .then([&] { shown += session.dump(); })
      .key(kKeyEscape)
      .then([&] { openUnder = dmp.shown() && session.engine().activeForm() == &dmp; })
      .key(kKeyEscape);  // now Cancel of the dialog
  // Without the last Esc in the script the dialog would stay open and this call would not return.
  dmp.Show(true);
  ExpectKeys(shown, {{"Alt+A", "Accept: test the module directory, then store it"},
                     {"Alt+D", "Default: clear every switch"},
                     {"Space", "tick or clear the focused check box"},
                     {"Insert", "in a text box: switch between inserting and"},
                     {"Shift+Del, Ctrl+Ins", "cut and copy the selection"},
                     {"Esc", "press Cancel"},
                     {"Ctrl+O", "what the last program printed"}});  // every screen has it
  ExpectAll(shown, {"Keys", "The switches ticked go to DMP on its command line"});
  // These belong to the main screen: its keys, its drive list, its terminal remarks and its title.
  // One of them here would mean that the help was built for the wrong form.
  ExpectNone(shown, {"Alt+P", "F10", "xfce4-terminal", "drive list", "Keys: QORM"});
  EXPECT_TRUE(openUnder) << "Esc in the help closed the dialog too";
  // Cancel has to unload the dialog, not just hide it.
  EXPECT_FALSE(dmp.loaded());
}

TEST_F(KeyHelpTest, F1InATextBoxOfManualInputShowsTheRowsKeysAndTypesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartInMods());
  screens::ManualSearch& manual = forms::Get<screens::ManualSearch>();
  std::string shown, textAfter;
  // The text typed first gives the row something to lose. It is read again after the help has
  // closed, to see that neither F1 nor the Esc in the help reached the text box.
  session.console.type("C:")
      .key(kKeyF1)
      .then([&] { shown = session.dump(); })
      .key(kKeyPageDown)
      .then([&] { shown += session.dump(); })
      .key(kKeyEscape)
      .then([&] { textAfter = manual.Text1(0).Text(); })
      .key(kKeyEscape);
  manual.Show(true);
  ExpectKeys(shown, {{"Enter, Down", "test the row's path, then go to the next row"},
                     {"Up", "test the row's path, then go to the row above"},
                     {"Alt+A", "Accept: test every row, then store them all"},
                     {"Ctrl+Left, Ctrl+Right", "move by words"},
                     {"Esc", "press Cancel"}});
  // The limit of 64 characters is the length of a field in the record, which is also where a row
  // stops taking typed characters.
  ExpectAll(shown, {"Keys: Manual Input", "at most 64 characters"});
  ExpectNone(shown, {"Alt+P", "check box", "option"});
  EXPECT_TRUE(textAfter.starts_with("C:")) << textAfter;
  // An escape character in the text would mean that a key had been inserted as typed text.
  EXPECT_EQ(textAfter.find('\x1b'), std::string::npos);
}

TEST_F(KeyHelpTest, AMessageBoxHasTheCommonKeys) {
  ASSERT_NO_FATAL_FAILURE(StartInMods());
  std::string shown;
  // The first Esc closes the help and the second answers the message box, so MsgBox below can
  // return.
  session.console.key(kKeyF1).then([&] { shown = session.dump(); }).key(kKeyEscape).key(kKeyEscape);
  forms::MsgBox("Something to say");
  // The box has OK as its one button, so the help names OK for Esc where the dialogs' help names
  // Cancel.
  ExpectKeys(shown, {{"Enter, Space", "press the focused button"}, {"Esc", "press OK"}});
  ExpectAll(shown, {"Keys: QORM"});
  // The missing paging hint shows that this help fits on one page, which is why the script has no
  // Page Down.
  ExpectNone(shown, {"Alt+P", "F10", "in a list", "PgUp PgDn: more"});
}

}  // namespace
}  // namespace players_test
