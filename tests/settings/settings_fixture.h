#pragma once
// The settings dialogs opened from the main screen's Set buttons, on the main
// screen's drive tree (C: and D: on temporary directories, E: not ready).
#include <string>

#include "../screens/players_fixture.h"
#include "screens/customp.h"
#include "screens/dmppl.h"
#include "screens/otherpl.h"
#include "screens/player_settings.h"

namespace settings_test {

namespace fs = std::filesystem;
using config::Field;
using players_test::Padded;
using players_test::ReadHost;
using players_test::WriteHost;

class SettingsTest : public players_test::PlayersTest {
 protected:
  void SetUp() override {
    PlayersTest::SetUp();
    fs::create_directories(C("MODS"));
    fs::create_directories(C("MYMODS"));
    Program(C("GUS/MYPLAY.EXE"));
  }

  // QORM.DAT holds the fields; the main screen starts on it.
  void StartWith(std::initializer_list<std::pair<Field, std::string>> fields) {
    WriteConfig(fields, 0);
    Start();
  }

  forms::HeadlessConsole& script() { return session.console; }

  // Presses Set button k; the scripted keys run in its dialog, which must be
  // closed by them.
  void PressSet(int k) {
    players.Command1_Click(k);
    EXPECT_EQ(session.engine().activeForm(), &players) << "the dialog is still open";
  }

  template <class Dialog>
  Dialog& Open() { return dynamic_cast<Dialog&>(*session.engine().activeForm()); }
  std::string Focused() {
    forms::Control* c = session.engine().activeForm()->focused();
    if (!c) return "none";
    return c->Index() < 0 ? c->Name() : c->Name() + "(" + std::to_string(c->Index()) + ")";
  }

  std::string File() const { return ReadHost(C("QORM/QORM.DAT")); }
  std::string InMemory(Field f) const { return config::Config().read(f); }
  static std::string Bytes(const config::ConfigRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.bytes), config::kRecordLength);
  }
  // QORM.DAT holds the record in memory (compared whole, reported short).
  bool FileMatchesMemory() const { return File() == Bytes(config::Config()); }
};

}  // namespace settings_test
