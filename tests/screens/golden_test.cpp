// Whole screens compared against dumps kept in tests/screens/golden: every
// character (as UTF-8), every attribute and the cursor, so a stray cell
// anywhere shows. QORM_UPDATE_GOLDEN=1 in the environment writes the dumps
// anew from what the screen shows (to review in the diff).
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/terminal/cp437.h"
#include "players_fixture.h"

namespace players_test {
namespace {

using config::Field;

// The colours are two grids of one hex digit a cell, foreground and
// background, so a one-cell colour change stands at its cell in a diff.
constexpr const char* kColourLegend =
    "--- colours: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey,\n"
    "             8 dark grey, 9 light blue, A light green, B light cyan, C light red,\n"
    "             D light magenta, E yellow, F white (a background above 7 is bright)\n";

std::string ColourGrid(const screen::TextScreen& s, int shift) {
  std::string out;
  for (int r = 0; r < screen::kRows; ++r) {
    for (int c = 0; c < screen::kCols; ++c) out += "0123456789ABCDEF"[(s.at(c, r).attr >> shift) & 0xF];
    out += '\n';
  }
  return out;
}

std::string Dump(const screen::TextScreen& s) {
  std::string out;
  for (int r = 0; r < screen::kRows; ++r) {
    for (int c = 0; c < screen::kCols; ++c) out += term::cp437ToUtf8(s.at(c, r).ch);
    out += '\n';
  }
  out += kColourLegend;
  out += "--- foreground\n" + ColourGrid(s, 0);
  out += "--- background\n" + ColourGrid(s, 4);
  out += "--- cursor " + (s.cursorVisible() ? std::to_string(s.cursorCol()) + "," + std::to_string(s.cursorRow()) : std::string("hidden")) + "\n";
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The column of the character that starts at byte `at` of a UTF-8 line.
size_t CharacterColumn(const std::string& line, size_t at) {
  size_t col = 0;
  for (size_t i = 0; i < at && i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++col;
  return col;
}

// Where two dumps first differ, as a reader looks for it: the grid, the row
// and the column of the cell (counted from 0, as the screen counts them).
std::string FirstDifference(const std::string& expected, const std::string& shown) {
  const std::vector<std::string> a = Lines(expected), b = Lines(shown);
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string la = i < a.size() ? a[i] : "", lb = i < b.size() ? b[i] : "";
    if (la == lb) continue;
    size_t at = 0;
    while (at < la.size() && at < lb.size() && la[at] == lb[at]) ++at;
    const int rows = screen::kRows;
    const int legend = 3;
    const size_t foreground = rows + legend + 1, background = foreground + rows + 1;
    std::string where;
    if (i < static_cast<size_t>(rows))
      where = "character at row " + std::to_string(i) + ", column " + std::to_string(CharacterColumn(la, at));
    else if (i >= foreground && i < foreground + rows)
      where = "foreground at row " + std::to_string(i - foreground) + ", column " + std::to_string(at);
    else if (i >= background && i < background + rows)
      where = "background at row " + std::to_string(i - background) + ", column " + std::to_string(at);
    else
      where = "line " + std::to_string(i + 1);
    return "first difference: " + where + "\n  expected: " + la + "\n  shown:    " + lb;
  }
  return "no difference";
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
    EXPECT_TRUE(shown == expected) << name << ": the screen differs from " << path << "; "
                                   << FirstDifference(expected, shown);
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

// A dump that differs in one cell's colour is reported at that cell, in the
// grid of the part that changed.
TEST(GoldenDumpTest, AOneCellColourChangeIsNamedByItsCell) {
  screen::TextScreen before;
  before.putText(0, 0, "QORM", 0x1F);
  struct Case {
    uint8_t attr;
    const char* named;
  } cases[] = {{0x0E, "foreground at row 3, column 10"}, {0x47, "background at row 3, column 10"}};  // the cell was 0x07
  for (const Case& c : cases) {
    screen::TextScreen after = before;
    after.set(10, 3, {after.at(10, 3).ch, c.attr});
    EXPECT_NE(FirstDifference(Dump(before), Dump(after)).find(c.named), std::string::npos)
        << FirstDifference(Dump(before), Dump(after));
  }
  screen::TextScreen typed = before;
  typed.set(2, 0, {'X', 0x1F});
  EXPECT_NE(FirstDifference(Dump(before), Dump(typed)).find("character at row 0, column 2"), std::string::npos);
}

}  // namespace
}  // namespace players_test
