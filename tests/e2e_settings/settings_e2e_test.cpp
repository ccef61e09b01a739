// The nine Set buttons for real: DMP's options reach its command line, a
// GusMOD directory moves the browser, a custom player is named, pointed to a
// stand-in and played, and everything is back after QORM starts again.
#include <string>

#include "qorm_files.h"
#include "tmux_pane.h"

namespace {

using e2e::Slurp;
using e2e::kMainScreenMark;
namespace fs = std::filesystem;

constexpr size_t kField = 64;

// Field numbers of the record (its 64-byte text fields in file order).
enum : int {
  kDmpPath = 4,
  kDmpDefaultDir,
  kDmpSwitches,
  kCustom1Path = 15,
  kCustom1Name,
  kCustom1Switches,
  kCustom1DefaultDir,
  kGusModPath = 29,
  kGusModDefaultDir = 30,
  kModuleDirectory = 35,
};

std::string Padded(const std::string& value) { return value + std::string(kField - value.size(), ' '); }

class SettingsSession : public e2e::SessionPane {
 protected:
  void SetUp() override {
    SessionPane::SetUp();
    if (IsSkipped()) return;
    write(c("QORM/QORM1.DAT"), e2e::ScreenImage("SPLASH-E2E-SETTINGS"));
    write(c("QORM/QORM4.DAT"), e2e::ScreenImage("ABOUT-E2E-SETTINGS"));
    write(c("QORM/QORM.DAT"), e2e::Record({{kDmpPath, "C:\\GUS\\DMP.EXE"},
                                           {kDmpDefaultDir, "C:\\MODS"},
                                           {kGusModPath, "C:\\GUS\\GUSMOD.EXE"},
                                           {kModuleDirectory, "C:\\MODS"}}));
    for (const char* m : {"A.MOD", "B.MOD"}) write(c("MODS") / m, "module");
    write(c("TUNES/X.MOD"), "module");
    standIn(c("GUS/DMP.EXE"), log());
    standIn(c("GUS/GUSMOD.EXE"), log());
    standIn(c("GUS/MYPLAY.EXE"), log());
  }

  fs::path log() const { return file("runs.log"); }
  std::string field(int f) { return Slurp(c("QORM/QORM.DAT")).substr(static_cast<size_t>(f) * kField, kField); }

  void start() {
    startSession(c("QORM"), "");
    ASSERT_TRUE(shows(kMainScreenMark));
  }
  void restart() {
    keys("Escape");
    ASSERT_TRUE(sessionEnded());
    tmux("kill-server");
    start();
  }

  void literal(const std::string& text) { tmux("send-keys -t e2e -l -- " + e2e::ShellWord(text)); }

  // Alt+S enters the Set buttons at "Set DMP"; Tab walks down to button n,
  // Enter opens its dialog, whose title line shows.
  void openSet(int n, const std::string& title) {
    keys("M-s");
    for (int i = 0; i < n; ++i) keys("Tab");
    keys("Enter");
    ASSERT_TRUE(shows(title)) << "the dialog of Set button " << n;
  }
  // Alt+C enters the player options at the chosen one; each Down chooses the next.
  void choosePlayerBelow(int steps) {
    keys("M-c");
    for (int i = 0; i < steps; ++i) keys("Down");
  }
  // From the chosen option, Shift+Tab five times reaches the file list.
  void toFileList() {
    keys("M-c");
    for (int i = 0; i < 5; ++i) keys("BTab");
  }
  // The run log once it holds a line starting with "cmdline:".
  std::string runLog() {
    EXPECT_TRUE(waitFor([&] { return Slurp(log()).find("cmdline:") != std::string::npos; })) << "no player ran:\n"
                                                                                             << pane();
    std::string s = Slurp(log());
    fs::remove(log());
    return s;
  }
  // The pane's line holding text (empty when none).
  std::string lineWith(const std::string& text) {
    const std::string p = pane();
    const size_t at = p.find(text);
    if (at == std::string::npos) return "";
    const size_t begin = p.rfind('\n', at) + 1;
    return p.substr(begin, p.find('\n', at) - begin);
  }
};

TEST_F(SettingsSession, SetButtonsStoreSettingsThatPlayingAndTheNextStartUse) {
  start();

  // DMP: two options ticked by their hot keys; two files queued play in one run.
  openSet(0, "DMP Player");
  keys("M-n");
  keys("M-x");
  keys("M-a");
  ASSERT_TRUE(gone("DMP Player"));
  EXPECT_EQ(field(kDmpSwitches), Padded(" -L -E"));
  toFileList();
  keys("Home Space Space M-p");
  EXPECT_EQ(runLog(), "run:DMP.EXE\narg:-L\narg:-E\narg:@" + c("QORM/QORM$$$$.$$$").string() + "\ncwd:" +
                          c("QORM").string() + "\ncmdline:C:\\GUS\\DMP.EXE -L -E @C:\\QORM\\QORM$$$$.$$$\n");
  ASSERT_TRUE(shows(kMainScreenMark));

  // GusMOD: a directory; choosing GusMOD moves the browser there.
  openSet(5, "GusMOD Player");
  literal("C:\\TUNES");
  keys("M-a");
  ASSERT_TRUE(gone("GusMOD Player"));
  EXPECT_EQ(field(kGusModDefaultDir), Padded("C:\\TUNES"));
  choosePlayerBelow(5);
  ASSERT_TRUE(shows("X.MOD"));
  EXPECT_TRUE(shows(" 1 Files"));
  EXPECT_EQ(field(kModuleDirectory), Padded("C:\\TUNES"));

  // Custom Player 1: named, given switches, a stand-in and a directory.
  openSet(6, "Custom Player 1");
  literal("My Player");
  keys("Tab");
  literal("-V  -Q");
  keys("Tab");
  literal("C:\\GUS\\MYPLAY.EXE");
  keys("Tab");
  literal("C:\\MODS");
  keys("M-a");
  // The title already changed as the name box was left: the dialog is gone
  // with its labels.
  ASSERT_TRUE(gone("Name of Custom Player"));
  EXPECT_EQ(field(kCustom1Name), Padded("My Player"));
  EXPECT_EQ(field(kCustom1Switches), Padded("-V  -Q"));
  EXPECT_EQ(field(kCustom1Path), Padded("C:\\GUS\\MYPLAY.EXE"));
  EXPECT_EQ(field(kCustom1DefaultDir), Padded("C:\\MODS"));
  // The main screen is repainted after the dialog has gone: wait for it.
  EXPECT_TRUE(waitFor([&] { return !lineWith("( ) My Player").empty(); }))
      << "the option carries the name:\n"
      << pane();
  choosePlayerBelow(1);
  ASSERT_TRUE(shows("A.MOD"));
  keys("M-p");
  EXPECT_EQ(runLog(), "run:MYPLAY.EXE\narg:-V\narg:-Q\narg:" + c("MODS/A.MOD").string() + "\ncwd:" +
                          c("QORM").string() + "\ncmdline:C:\\GUS\\MYPLAY.EXE -V  -Q C:\\MODS\\A.MOD       \n");
  ASSERT_TRUE(shows(kMainScreenMark));

  // The next start: names and settings come back from QORM.DAT.
  restart();
  EXPECT_NE(lineWith("My Player"), "");
  openSet(0, "DMP Player");
  for (const char* row : {"[\u221a] No looping", "[ ] Disable EMS usage", "[\u221a] Disable extended tempos",
                          "[ ] Scramble module order"})
    EXPECT_NE(lineWith(row), "") << row << "\n"
                                 << pane();
  keys("Escape");
  ASSERT_TRUE(gone("DMP Player"));
  openSet(5, "GusMOD Player");
  EXPECT_NE(lineWith("C:\\TUNES"), "");
  keys("Escape");
  ASSERT_TRUE(gone("GusMOD Player"));
  openSet(6, "My Player");
  for (const char* shown : {"-V  -Q", "C:\\GUS\\MYPLAY.EXE", "C:\\MODS"}) EXPECT_NE(lineWith(shown), "") << shown;
  keys("Escape");
  ASSERT_TRUE(gone("Command Line Switches"));
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  expectTerminalSane();
}

// The text boxes' chords as a terminal sends them: Shift+Left selects (drawn
// inverted), Shift+Del cuts, Shift+Ins pastes in the next box, Ctrl+Left and
// Ctrl+Shift+Right take a word that typing then replaces.
TEST_F(SettingsSession, TextBoxChordsSelectCutAndPaste) {
  start();
  openSet(6, "Custom Player 1");
  literal("My Player");
  keys("S-Left S-Left S-Left S-Left S-Left S-Left");
  // tmux gives each colour its own SGR: the bright white background (107) starts at the selection.
  EXPECT_TRUE(waitFor([&] { return tmux("capture-pane -e -p -t e2e").find("44m\u2502My \x1b[34m\x1b[107mPlayer") != std::string::npos; }))
      << "the selection in blue on bright white:\n"
      << tmux("capture-pane -e -p -t e2e");
  keys("S-DC Tab S-IC Tab");
  literal("C:\\GUS\\OLD.EXE");
  keys("C-Left C-Left C-S-Right");
  literal("MYPLAY.");
  keys("Tab");
  literal("C:\\MODS");
  keys("M-a");
  ASSERT_TRUE(gone("Command Line Switches"));
  EXPECT_EQ(field(kCustom1Name), Padded("My"));
  EXPECT_EQ(field(kCustom1Switches), Padded("Player"));
  EXPECT_EQ(field(kCustom1Path), Padded("C:\\GUS\\MYPLAY.EXE"));
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
}

}  // namespace
