// F1 in the real program: the terminal's F1 reaches the main screen and opens
// its key help, which PgDn scrolls and Esc closes without ending QORM; at
// 80 x 24 the box is shown whole.
#include <string>

#include "tmux_pane.h"

namespace {

using e2e::kMainScreenMark;

class KeyHelpSession : public e2e::SessionPane {
 protected:
  void start() {
    writeDmpTree("#!/bin/sh\n");
    startSession(c("QORM"), "");
    ASSERT_TRUE(shows(kMainScreenMark));
  }
};

TEST_F(KeyHelpSession, F1OpensTheMainScreensKeysAndEscClosesOnlyThem) {
  ASSERT_NO_FATAL_FAILURE(start());
  keys("F1");
  ASSERT_TRUE(shows("Keys: QORM v1.00 - Wavernook"));
  EXPECT_TRUE(shows("play the queue, or the highlighted module"));
  keys("PageDown");
  ASSERT_TRUE(shows("xfce4-terminal takes F10, Alt+F and"));
  keys("Escape");
  ASSERT_TRUE(gone("Keys: QORM"));
  EXPECT_TRUE(shows(kMainScreenMark)) << "Esc in the help ended QORM";
  // Help, Keys opens it too.
  keys("M-h");
  keys("k");
  ASSERT_TRUE(shows("Keys: QORM v1.00 - Wavernook"));
  keys("Enter");
  ASSERT_TRUE(gone("Keys: QORM"));
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  expectTerminalSane();
}

TEST_F(KeyHelpSession, At80x24TheBoxIsShownWhole) {
  paneRows_ = 24;
  ASSERT_NO_FATAL_FAILURE(start());
  keys("F1");
  ASSERT_TRUE(shows("Keys: QORM v1.00 - Wavernook"));
  const std::string shown = pane();
  EXPECT_NE(shown.find("PgUp PgDn: more"), std::string::npos) << shown;
  EXPECT_NE(shown.find("OK"), std::string::npos) << shown;
  EXPECT_EQ(cells(0, 1, 1), "\xE2\x94\x8C") << shown;   // "┌": its top row
  EXPECT_EQ(cells(23, 1, 1), "\xE2\x94\x94") << shown;  // "└": its bottom row, the last one shown
  keys("Escape");
  ASSERT_TRUE(gone("Keys: QORM"));
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
}

}  // namespace
