// The real program in the session: the DOS prompt from the File menu, a card
// utility run with the kernel's pause, and a second QORM started from that
// prompt, which starts normally but refuses every swapped run.
#include <string>

#include "qorm_files.h"
#include "tmux_pane.h"

namespace {

using e2e::Record;
using e2e::ScreenImage;
using e2e::Slurp;
using e2e::kMainScreenMark;
namespace fs = std::filesystem;

// 69 characters.
const std::string kBanner = std::string(20, '*') + " Type EXIT to return to QORM " + std::string(20, '*');
const std::string kRefusal = "This is the second invocation of QORM. No more than 1 invocation is allowed.";
constexpr const char* kTitle = "QORM v1.00 - Wavernook";

constexpr int kUltrinitPath = 13;
constexpr int kModuleDirectory = 35;

class MainScreenSession : public e2e::SessionPane {
 protected:
  void SetUp() override {
    SessionPane::SetUp();
    if (IsSkipped()) return;
    write(c("QORM/QORM1.DAT"), ScreenImage("SPLASH-E2E-SESSION"));
    write(c("QORM/QORM4.DAT"), ScreenImage("ABOUT-E2E-SESSION"));
    write(c("QORM/QORM.DAT"),
          Record({{kUltrinitPath, "C:\\ULTRASND\\ULTRINIT.EXE"}, {kModuleDirectory, "C:\\MODS"}}));
    write(c("MODS/A.MOD"), "module");
    standIn(c("ULTRASND/ULTRINIT.EXE"), ultrinitLog());
  }

  fs::path ultrinitLog() const { return file("ultrinit.log"); }

  void startProgram() {
    startSession(c("QORM"), "");
    ASSERT_TRUE(shows(kMainScreenMark));
    ASSERT_TRUE(shows(kTitle));
  }

  // Opens a menu with Alt+letter and chooses an item by its hot key once the
  // menu is seen.
  void menu(const std::string& altKey, const std::string& itemText, const std::string& hotKey) {
    keys(altKey);
    ASSERT_TRUE(shows(itemText)) << "menu item " << itemText;
    keys(hotKey);
  }
  void openDosPrompt() { menu("M-f", "DOS Command Prompt", "d"); }
  void initializeCard() { menu("M-o", "Initialize the Gravis UltraSound", "i"); }
};

TEST_F(MainScreenSession, DosPromptShowsTheBannerAndPromptAndExitBringsTheMainScreenBack) {
  startProgram();
  openDosPrompt();
  ASSERT_TRUE(shows("QORM DOS - C:\\QORM>"));
  EXPECT_EQ(row(0), kBanner);
  EXPECT_EQ(row(1), "QORM DOS - C:\\QORM>");
  EXPECT_TRUE(cursorVisible());
  EXPECT_EQ(paneFormat("#{cursor_x},#{cursor_y}"), "19,1") << "the cursor follows the prompt";

  // A directory changed at the prompt is put back when QORM returns: the exit's
  // Q$$.BAT lands in C:\QORM.
  type("CD \\MODS");
  ASSERT_TRUE(shows("QORM DOS - C:\\MODS>"));
  // A program run at the prompt returns to it, not to QORM.
  type("\\ULTRASND\\ULTRINIT");
  ASSERT_TRUE(shows("ULTRINIT.EXE ran\n\nQORM DOS - C:\\MODS>")) << pane();
  type("EXIT");
  ASSERT_TRUE(shows(kMainScreenMark));
  EXPECT_EQ(pane().find("QORM DOS"), std::string::npos);
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(Slurp(c("QORM/Q$$.BAT")), "\r\n");
  EXPECT_FALSE(fs::exists(c("MODS/Q$$.BAT")));
  expectTerminalSane();
}

// The prompt's recall (Up) keeps the lines of an earlier opening, as DOSKEY
// stays resident for the whole session.
TEST_F(MainScreenSession, DosPromptRecallsLinesFromAnEarlierOpening) {
  startProgram();
  openDosPrompt();
  ASSERT_TRUE(shows("QORM DOS - C:\\QORM>"));
  type("ECHO first opening");
  ASSERT_TRUE(shows("\nfirst opening"));
  type("EXIT");
  ASSERT_TRUE(shows(kMainScreenMark));
  openDosPrompt();
  ASSERT_TRUE(shows("QORM DOS - C:\\QORM>"));
  keys("Up Up");
  ASSERT_TRUE(shows("QORM DOS - C:\\QORM>ECHO first opening"));
  keys("Enter");
  ASSERT_TRUE(shows("\nfirst opening"));
  type("EXIT");
  ASSERT_TRUE(shows(kMainScreenMark));
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
}

TEST_F(MainScreenSession, SecondCopyFromThePromptStartsButRefusesToRunPrograms) {
  startProgram();
  // The first copy runs the utility: its output on the cleared screen, then
  // the kernel's pause.
  initializeCard();
  ASSERT_TRUE(shows("Press any key to continue"));
  EXPECT_EQ(row(0), "ULTRINIT.EXE ran") << "the utility's output starts off the top left:\n"
                                        << pane();
  EXPECT_EQ(Slurp(ultrinitLog()),
            "run:ULTRINIT.EXE\narg:-l\narg:-o\narg:-m\ncwd:" + c("QORM").string() +
                "\ncmdline:C:\\ULTRASND\\ULTRINIT.EXE -l -o -m\n");
  keys("x");
  ASSERT_TRUE(shows(kMainScreenMark));
  fs::remove(ultrinitLog());

  openDosPrompt();
  ASSERT_TRUE(shows("QORM DOS - C:\\QORM>"));
  type("QORM");
  ASSERT_TRUE(shows(kMainScreenMark)) << "the second copy did not start";
  ASSERT_TRUE(shows(kTitle));

  initializeCard();
  ASSERT_TRUE(shows(kRefusal));
  EXPECT_EQ(row(0), kRefusal);
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(row(2), "Press any key to continue");
  EXPECT_FALSE(fs::exists(ultrinitLog())) << "the second copy ran the utility";
  keys("x");
  ASSERT_TRUE(shows(kMainScreenMark)) << "the second copy's screen did not come back";
  EXPECT_TRUE(gone(kRefusal));
  EXPECT_FALSE(fs::exists(ultrinitLog()));

  keys("Escape");  // ends the second copy: back at the first copy's prompt
  ASSERT_TRUE(gone(kMainScreenMark));
  ASSERT_TRUE(shows("QORM DOS - C:\\QORM>"));
  type("EXIT");
  ASSERT_TRUE(shows(kMainScreenMark)) << "the first copy's screen did not come back";
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(Slurp(c("QORM/Q$$.BAT")), "\r\n");
  expectTerminalSane();
}

}  // namespace
