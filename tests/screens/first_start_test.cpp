// The main screen with the locate dialog: the first start without QORM.DAT
// goes through it, and Other, Locate Emulators/Players shows it.
#include <cstdlib>
#include <functional>

#include "players_fixture.h"
#include "screens/drive_search.h"
#include "screens/locatef.h"
#include "screens/manualt.h"

namespace players_test {
namespace {

class FirstStartTest : public PlayersTest {
 protected:
  // No native player on PATH: after a first start's search one message says so.
  void SetUp() override {
    PlayersTest::SetUp();
    screens::LocateTables() = {};
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    setenv("PATH", (root / "nothing").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    PlayersTest::TearDown();
  }
  std::string savedPath_;
};

TEST_F(FirstStartTest, WithoutQormDatTheLocateDialogComesFirstAndItsSearchIsStored) {
  Program(C("GUS/DMP.EXE"));
  bool overSplash = false;
  session.console.then([&] {
    overSplash = session.contains("Locate Emulators/Players") && session.contains("SPLASH") &&
                 !session.contains("Choose Player");
  });
  session.console.alt('S').key(term::kKeyReturn);
  bool nothingFound = false;
  session.console.then([&] { nothingFound = session.contains("QORM found no module or MIDI player"); });
  session.console.key(term::kKeyReturn);
  Start();
  EXPECT_TRUE(overSplash);
  EXPECT_TRUE(nothingFound);
  EXPECT_TRUE(players.shown());
  const std::string bytes = ReadHost(C("QORM/QORM.DAT"));
  ASSERT_EQ(bytes.size(), config::kRecordLength);
  EXPECT_EQ(StoredPlayer(), 0);
  EXPECT_EQ(StoredField(config::DmpPath), Padded("C:\\GUS\\DMP.EXE"));
  // Fields neither the search nor the start-up stores into are still zero bytes.
  for (config::Field f : {config::DmpDefaultDir, config::DmpSwitches, config::Custom1Name, config::Custom1Path,
                          config::Spare4, config::GusModDefaultDir})
    EXPECT_EQ(StoredField(f), std::string(64, '\0')) << f;
  EXPECT_EQ(core::PlayerPath, "C:\\GUS\\DMP.EXE");
  EXPECT_TRUE(players.Option1(0).Value());
}

TEST_F(FirstStartTest, TheMenuItemShowsTheLocateDialog) {
  WriteConfig({{config::DmpPath, "C:\\OLD\\DMP.EXE"}}, 0);
  Start();
  bool shown = false;
  session.console.alt('O').key('L');
  session.console.then([&] { shown = forms::Get<screens::Locatef>().shown(); });
  session.console.alt('C');
  session.runScript();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(forms::Get<screens::Locatef>().loaded());
  EXPECT_TRUE(players.shown());
  EXPECT_EQ(StoredField(config::DmpPath), Padded("C:\\OLD\\DMP.EXE"));
}

// The dialog reports the paths QORM will use; Play with the chosen player
// must then use them, not the path it had before (a missing one would end
// QORM at the file check).
TEST_F(FirstStartTest, AfterTheMenuItemsDialogTheChosenPlayerRunsFromTheNewPath) {
  Program(C("GUS/DMP.EXE"));
  struct Case {
    const char* what;
    std::function<void(forms::HeadlessConsole&)> keys;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"Start Searching", [](forms::HeadlessConsole& k) { k.alt('S').key(term::kKeyReturn); }},
      {"Enter Manually",
       [](forms::HeadlessConsole& k) {
         k.alt('E').then([] { forms::Get<screens::ManualSearch>().Text1(4).SetText("C:\\GUS\\DMP.EXE"); });
         k.alt('A');
       }},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteConfig({{config::DmpPath, "C:\\OLD\\DMP.EXE"}}, 0);
    Start();
    ASSERT_EQ(core::PlayerPath, "C:\\OLD\\DMP.EXE");
    session.console.alt('O').key('L');
    c.keys(session.console);
    session.runScript();
    EXPECT_FALSE(forms::Get<screens::Locatef>().loaded());
    EXPECT_EQ(StoredField(config::DmpPath), Padded("C:\\GUS\\DMP.EXE"));
    EXPECT_EQ(core::PlayerPath, "C:\\GUS\\DMP.EXE");
    players.Unload();
    screens::LocateTables() = {};
  }
}

}  // namespace
}  // namespace players_test
