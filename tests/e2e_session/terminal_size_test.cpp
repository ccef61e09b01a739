// QORM on terminals of other sizes than 80 x 25. On 80 x 24 (what xterm,
// urxvt, st, mlterm and the VTE terminals open at) every screen and dialog is
// seen and usable, the main screen's bottom frame row left out, and a click
// lands on the cell it shows; anything smaller gets the size notice until it
// is resized; a larger terminal shows the screen centred, clicks included,
// and follows a resize.
#include <string>
#include <vector>

#include "tmux_pane.h"

namespace {

namespace fs = std::filesystem;
using e2e::Slurp;

class TerminalSize : public e2e::SessionPane {
 protected:
  // DMP chosen with C:\MODS holding A.MOD and B.MOD; DMP a stand-in logging its runs.
  void startAt(int cols, int rows) {
    paneCols_ = cols;
    paneRows_ = rows;
    writeDmpTree("");
    write(c("QORM/QORM4.DAT"), aboutImage());
    write(c("MODS/B.MOD"), "module");
    standIn(c("GUS/DMP.EXE"), runs());
    startSession(c("QORM"), "");
  }
  // An About image as the real one is laid out: a top row of one shade
  // across, text from the second row down to the last.
  static std::string aboutImage() {
    std::string image = e2e::ScreenImage("");
    auto put = [&](int row, const std::string& text) {
      for (size_t i = 0; i < text.size(); ++i) image[7 + 2 * (static_cast<size_t>(row) * 80 + i)] = text[i];
    };
    put(0, std::string(80, '\xB0'));
    put(1, "ABOUT-TOP");
    put(24, "ABOUT-BOTTOM");
    return image;
  }
  fs::path runs() const { return file("runs.log"); }
  // The stand-in has played module `times` times.
  bool played(const std::string& module, int times = 1) {
    return waitFor([&] {
      const std::string log = Slurp(runs()), arg = " C:\\MODS\\" + module;
      int n = 0;
      for (size_t at = log.find(arg); at != std::string::npos; at = log.find(arg, at + 1)) ++n;
      return n == times;
    });
  }
  // Every text shows at once, each on the pane.
  void expectShown(const std::vector<std::string>& texts) {
    ASSERT_TRUE(shows(texts.front())) << pane();
    const std::string now = pane();
    for (const std::string& t : texts) EXPECT_NE(now.find(t), std::string::npos) << t << " is not seen\n"
                                                                                 << now;
  }
  // A key opens something with these texts; Esc closes it and the main screen
  // is back. A menu takes a second Esc to leave the menu bar.
  void openAndClose(const std::string& key, const std::vector<std::string>& texts, bool menu = false) {
    SCOPED_TRACE(key);
    keys(key);
    expectShown(texts);
    keys("Escape");
    ASSERT_TRUE(gone(texts.front())) << pane();
    if (menu) {
      keys("Escape");
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    ASSERT_TRUE(shows("Go to Emulators"));
  }
  // A click on a module of the file list highlights it; Enter plays it, and
  // the main screen comes back.
  void clickAndPlay(const std::string& module) {
    SCOPED_TRACE(module);
    const auto [col, row] = cellOf(module);
    ASSERT_GE(row, 0) << pane();
    click(col, row);
    keys("Enter");
    ASSERT_TRUE(played(module)) << Slurp(runs());
    ASSERT_TRUE(shows("Choose Player"));
  }
  // Opens something (nothing for the main screen) at 80 x 24, then narrows
  // the terminal: the notice names Esc, which alone leaves QORM, as Exit QORM
  // does (Q$$.BAT left with its one empty line, status 0, the terminal as it was).
  void escOnTheNoticeQuits(const std::string& open, const std::string& opened) {
    startAt(80, 24);
    ASSERT_TRUE(shows("Choose Player")) << pane();
    if (!open.empty()) keys(open);
    ASSERT_TRUE(shows(opened)) << pane();
    tmux("resize-window -t e2e -x 79 -y 24");
    ASSERT_TRUE(shows("QORM needs 80 x 24 or more; this terminal is 79 x 24. Esc quits.")) << pane();
    keys("Enter x Space");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(paneWithHistory().find(kEndMark), std::string::npos) << "another key ended QORM";
    keys("Escape");
    ASSERT_TRUE(sessionEnded()) << pane();
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(Slurp(c("QORM/Q$$.BAT")), "\r\n");
    expectTerminalSane();
  }
  int paneLines() {
    const std::string p = pane();
    return static_cast<int>(std::count(p.begin(), p.end(), '\n'));
  }
};

TEST_F(TerminalSize, On80x24EveryControlAndDialogIsSeenAndUsable) {
  startAt(80, 24);
  expectShown({"Choose Player", "QORM v1.00 - Wavernook", "File", "Other", "Help", "DMP (MOD Player)",
               "P669 (669 Player)", "Metal (MOD Player)", "PlayMIDI", "FarPlay", "GusMOD", "Custom Player 1",
               "Custom Player 2", "Custom Player 3", "Setup Players", "Set DMP", "Set P669", "Set Metal",
               "Set PlayMIDI", "Set FarPlay", "Set GusMOD", "Set Custom Player 1", "Set Custom Player 2",
               "Set Custom Player 3", "P l a y", "Go to Emulators", "Exit QORM", "A.MOD", "B.MOD", "2 Files"});
  EXPECT_EQ(paneLines(), 24);
  // The title on the top row; the last row shown is the one above the bottom
  // frame: the buttons' and lists' lower edges.
  EXPECT_EQ(cells(0, 29, 22), "QORM v1.00 - Wavernook");
  EXPECT_EQ(cells(23, 0, 4), "\xE2\x94\x82  \xE2\x94\x94") << pane();  // "│  └"

  openAndClose("M-f", {"DOS Command Prompt", "Exit"}, true);
  openAndClose("M-o", {"Locate Emulators/Players", "Initialize the Gravis UltraSound", "Check UltraSound DRAM"},
               true);
  openAndClose("M-h", {"About"}, true);

  // The About image: its plain top row is the one left out, so its last row
  // (where the real one says "Press any key") is seen; a key brings the main
  // screen back.
  keys("M-h");
  ASSERT_TRUE(shows("About"));
  keys("a");
  ASSERT_TRUE(shows("ABOUT-BOTTOM")) << pane();
  EXPECT_EQ(cells(0, 0, 9), "ABOUT-TOP") << pane();
  keys("Space");
  ASSERT_TRUE(shows("Go to Emulators"));

  // Each Set button's dialog, whole: its title line and its buttons.
  const std::vector<std::string> titles = {"DMP Player", "P669 Player", "METAL Player",
                                           "PLAYMIDI Player", "FarPlay Player", "GusMOD Player",
                                           "Custom Player 1", "Custom Player 2", "Custom Player 3"};
  for (size_t i = 0; i < titles.size(); ++i) {
    std::string press = "M-s";
    for (size_t t = 0; t < i; ++t) press += " Tab";
    openAndClose(press + " Enter", {"Accept", "Cancel", titles[i]});
  }

  keys("M-g");
  expectShown({"Return to Players", "MEGA/EM Emulator Settings", "UltraMID Emulator Settings",
               "SBOS Emulator Settings", "Exit QORM"});
  keys("M-r");
  ASSERT_TRUE(shows("Choose Player"));

  // Locate, and from it Manual Input (25 rows tall: all but its bottom frame row).
  keys("M-o");
  ASSERT_TRUE(shows("Locate Emulators/Players"));
  keys("l");
  expectShown({"Start Searching", "Enter Manually", "Cancel", "Status:"});
  keys("M-e");
  expectShown({"Manual Input", "MEGAEM Path:", "GUSMOD Path:", "NOT USED:", "Accept", "Cancel"});
  EXPECT_EQ(cellOf("Manual Input").second, 0);
  keys("Escape");  // closes Manual Input, and with it Locate
  ASSERT_TRUE(gone("MEGAEM Path:"));
  ASSERT_TRUE(shows("Go to Emulators"));
  EXPECT_EQ(pane().find("Start Searching"), std::string::npos);

  // Play, then a click on the second module and Enter to play that one.
  keys("M-p");
  ASSERT_TRUE(played("A.MOD")) << Slurp(runs());
  ASSERT_TRUE(shows("Choose Player"));
  clickAndPlay("B.MOD");
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(exitStatus(), 0);
  expectTerminalSane();
}

TEST_F(TerminalSize, SmallerThan80x24GetsTheNoticeUntilResized) {
  startAt(79, 24);
  ASSERT_TRUE(shows("QORM needs 80 x 24 or more; this terminal is 79 x 24. Esc quits.")) << pane();
  EXPECT_EQ(pane().find("Choose Player"), std::string::npos);
  tmux("resize-window -t e2e -x 80 -y 24");
  ASSERT_TRUE(shows("Choose Player")) << pane();
  EXPECT_EQ(cells(0, 29, 22), "QORM v1.00 - Wavernook");
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  expectTerminalSane();
}

TEST_F(TerminalSize, EscOnTheNoticeQuitsFromTheMainScreen) { escOnTheNoticeQuits("", "Exit QORM"); }

TEST_F(TerminalSize, EscOnTheNoticeQuitsFromADialog) { escOnTheNoticeQuits("M-s Enter", "Accept"); }

TEST_F(TerminalSize, LargerTerminalShowsTheScreenCentredAndClicksLandOnIt) {
  startAt(120, 40);
  ASSERT_TRUE(shows("Choose Player"));
  // 20 columns and 7 rows of border around the 80 x 25 screen.
  EXPECT_EQ(cellOf("QORM v1.00 - Wavernook"), std::make_pair(20 + 29, 7)) << pane();
  EXPECT_EQ(cells(7, 19, 2), " \xE2\x94\x8C");  // " ┌"
  EXPECT_EQ(cells(31, 20, 1), "\xE2\x94\x94");  // "└": the bottom row is shown
  EXPECT_EQ(cells(32, 20, 1), " ");
  clickAndPlay("B.MOD");

  tmux("resize-window -t e2e -x 100 -y 30");
  ASSERT_TRUE(waitFor([&] { return cellOf("QORM v1.00 - Wavernook") == std::make_pair(10 + 29, 2); })) << pane();
  clickAndPlay("A.MOD");
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  expectTerminalSane();
}

}  // namespace
