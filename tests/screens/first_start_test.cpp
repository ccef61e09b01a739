// The main screen with the locate dialog: the first start without QORM.DAT
// goes through it, and Other, Locate Emulators/Players shows it.
#include "players_fixture.h"
#include "screens/drive_search.h"
#include "screens/locatef.h"

namespace players_test {
namespace {

class FirstStartTest : public PlayersTest {
 protected:
  void SetUp() override {
    PlayersTest::SetUp();
    screens::LocateTables() = {};
  }
};

TEST_F(FirstStartTest, WithoutQormDatTheLocateDialogComesFirstAndItsSearchIsStored) {
  Program(C("GUS/DMP.EXE"));
  bool overSplash = false;
  session.console.then([&] {
    overSplash = session.contains("Locate Emulators/Players") && session.contains("SPLASH") &&
                 !session.contains("Choose Player");
  });
  session.console.alt('S').key(term::kKeyReturn);
  Start();
  EXPECT_TRUE(overSplash);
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

}  // namespace
}  // namespace players_test
