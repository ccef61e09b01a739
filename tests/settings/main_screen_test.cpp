// The main screen around its settings dialogs: it waits for them, keeps its
// browser and queue, and takes a new directory at the next choice of the player.
#include "settings_fixture.h"

namespace settings_test {
namespace {

using MainScreenTest = SettingsTest;

TEST_F(MainScreenTest, KeepsItsStateAndTakesANewDirectoryAtTheNextChoice) {
  Touch(C("MODS/A.MOD"));
  Touch(C("MODS/B.MOD"));
  fs::create_directories(C("TUNES"));
  Touch(C("TUNES/X.MOD"));
  WriteConfig({{Field::ModuleDirectory, "C:\\MODS"}, {Field::GusModDefaultDir, "C:\\MODS"}}, 5);
  Start();
  players.List1().SetListIndex(0);
  for (int i = 0; i < 2; ++i) {
    int space = term::kKeySpace;
    players.List1_KeyDown(space, 0);
  }
  ASSERT_EQ(core::QueueCount, 2);

  // Set GusMOD pressed with Enter: C:\TUNES accepted; nothing on the main
  // screen moves.
  players.Command1(5).SetFocus();
  script().keys({term::kKeyReturn, term::kKeyEnd}).type("\b\b\b\b\b\b\bC:\\TUNES").alt('a');
  session.runScript();
  EXPECT_EQ(session.engine().activeForm(), &players);
  EXPECT_EQ(InMemory(Field::GusModDefaultDir), Padded("C:\\TUNES"));
  EXPECT_EQ(players.Dir1().Path(), "C:\\MODS");
  EXPECT_EQ(players.List1().ListCount(), 2);
  EXPECT_EQ(players.List2().ListCount(), 2);
  EXPECT_EQ(core::QueueCount, 2);
  EXPECT_EQ(players.Option1(5).Value(), -1);
  EXPECT_EQ(config::Config().chosenPlayer(), 5);
  EXPECT_EQ(players.focused(), &players.Command1(5)) << "the focus is back on the Set button";

  // Chosen again, GusMOD's browser moves to the new directory.
  players.Option1_Click(5);
  EXPECT_EQ(players.Dir1().Path(), "C:\\TUNES");
  EXPECT_EQ(players.List1().items(), (std::vector<std::string>{"X.MOD       "}));
}

}  // namespace
}  // namespace settings_test
