// Every terminal mode QORM sets is put back exactly once per way out of the
// program and around every run of a player or every look at the output
// screen, counted in the bytes the pane got: VTE forgets a saved mode after
// its first restore, so a second one turns Alt off in the user's shell, and a
// second pop of kitty's key flags would pop the shell's own.
#include <signal.h>

#include <functional>
#include <string>

#include "platform/terminal/modes.h"
#include "tmux_pane.h"

namespace {

using e2e::kMainScreenMark;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

struct WayOut {
  const char* name;
  int signal;  // to the program; 0: keys end it
  bool playFirst;
  bool outputScreenFirst;
  int times;  // how often each mode is set and put back
};

// clang-format off
const WayOut kWays[] = {
    {"Esc", 0, false, false, 1},
    {"PlayThenEsc", 0, true, false, 2},
    {"OutputScreenThenEsc", 0, false, true, 2},
    {"Sigterm", SIGTERM, false, false, 1},
    {"Sighup", SIGHUP, false, false, 1},
    {"Sigsegv", SIGSEGV, false, false, 1},
    {"SigkillPutBackByTheSession", SIGKILL, false, false, 1},
};
// clang-format on

void PrintTo(const WayOut& w, std::ostream* out) { *out << w.name; }

class ModeRestore : public e2e::SessionPane, public ::testing::WithParamInterface<WayOut> {};

TEST_P(ModeRestore, EachModeIsPutBackOncePerWayOut) {
  const WayOut& w = GetParam();
  writeDmpTree("");
  standIn(c("GUS/DMP.EXE"), file("runs.log"));
  startSession(c("QORM"), "");
  ASSERT_TRUE(shows(kMainScreenMark));
  if (w.playFirst) {
    keys("M-p");
    ASSERT_TRUE(exists(file("runs.log")));
    ASSERT_TRUE(shows(kMainScreenMark));
  }
  if (w.outputScreenFirst) {
    keys("C-o");
    ASSERT_TRUE(gone(kMainScreenMark));
    keys("x");
    ASSERT_TRUE(shows(kMainScreenMark));
  }
  if (w.signal == 0) {
    keys("Escape");
  } else {
    const pid_t session = e2e::FirstChildOf(std::stoi(paneFormat("#{pane_pid}")));
    const pid_t program = e2e::FirstChildOf(session);
    ASSERT_GT(program, 1);
    ASSERT_EQ(::kill(program, w.signal), 0);
  }
  ASSERT_TRUE(sessionEnded());
  const std::string bytes = stream();
  for (const term::TerminalMode& m : term::terminalModes()) {
    SCOPED_TRACE(m.what);
    EXPECT_EQ(Count(bytes, m.set), static_cast<size_t>(w.times));
    EXPECT_EQ(Count(bytes, m.reset), static_cast<size_t>(w.times));
  }
  expectTerminalSane();
}

INSTANTIATE_TEST_SUITE_P(Program, ModeRestore, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
