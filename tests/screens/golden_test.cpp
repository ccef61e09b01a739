// Whole screens compared against dumps kept in tests/screens/golden: every
// character (as UTF-8), every attribute and the cursor, so a stray cell
// anywhere shows. QORM_UPDATE_GOLDEN=1 in the environment writes the dumps
// anew from what the screen shows (to review in the diff).
#include <cstdio>
#include <cstdlib>

#include "platform/terminal/cp437.h"
#include "players_fixture.h"

namespace players_test {
namespace {

using config::Field;

std::string Dump(const screen::TextScreen& s) {
  std::string out;
  for (int r = 0; r < screen::kRows; ++r) {
    for (int c = 0; c < screen::kCols; ++c) out += term::cp437ToUtf8(s.at(c, r).ch);
    out += '\n';
  }
  out += "--- attributes\n";
  for (int r = 0; r < screen::kRows; ++r) {
    for (int c = 0; c < screen::kCols; ++c) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", s.at(c, r).attr);
      out += hex;
    }
    out += '\n';
  }
  out += "--- cursor " + (s.cursorVisible() ? std::to_string(s.cursorCol()) + "," + std::to_string(s.cursorRow())
                                            : std::string("hidden")) + "\n";
  return out;
}

class GoldenTest : public PlayersTest {
 protected:
  // A main screen with DMP chosen and three modules in C:\MODS.
  void SetUp() override {
    PlayersTest::SetUp();
    for (const char* f : {"A.MOD", "B.S3M", "C.669"}) Touch(C("MODS/" + std::string(f)));
    fs::create_directories(C("MODS/OLD"));
    WriteConfig({{Field::DmpDefaultDir, "C:\\MODS"}}, 0);
  }

  // Compares the screen with the golden dump of that name (or writes it).
  void ExpectGolden(const std::string& name, const screen::TextScreen& screen) {
    const std::string path = std::string(QORM_GOLDEN_DIR) + "/" + name + ".txt";
    const std::string shown = Dump(screen);
    if (std::getenv("QORM_UPDATE_GOLDEN")) {
      WriteHost(path, shown);
      return;
    }
    const std::string expected = ReadHost(path);
    ASSERT_FALSE(expected.empty()) << path << " is missing; QORM_UPDATE_GOLDEN=1 writes it";
    EXPECT_EQ(shown, expected) << name << ": the screen differs from " << path;
  }

  void ExpectGoldenNow(const std::string& name) {
    session.console.then([this, name] { ExpectGolden(name, session.console.frame()); });
  }
};

TEST_F(GoldenTest, MainScreenAtStart) {
  Start();
  ExpectGolden("main_screen", session.screen());
}

TEST_F(GoldenTest, OtherMenuOpen) {
  Start();
  session.console.alt('O');
  ExpectGoldenNow("other_menu");
  session.console.key(term::kKeyEscape).key(term::kKeyEscape);
  session.runScript();
}

TEST_F(GoldenTest, MessageBoxOverTheMainScreen) {
  Start();
  session.console.alt('P');  // Play with DMP chosen but no DMP program stored
  ExpectGoldenNow("no_player_message");
  session.console.key(term::kKeyReturn, 0, '\r');
  session.runScript();
}

}  // namespace
}  // namespace players_test
