// The forms engine on the real terminal (tmux on a socket of the test's own):
// the demo form is drawn with its box characters as UTF-8, keys and mouse
// clicks reach its controls, and after Esc, the Exit item or kill -TERM the
// pane's terminal is sane again: line input and echo on, no mouse, paste or
// extended-key mode left, autowrap and cursor on, the normal screen.
#include <signal.h>

#include <string>
#include <vector>

#include "tmux_pane.h"

namespace {

constexpr const char* kDemo = QORM_BIN;  // the pane fixture's program is the forms demo

// Where the demo's controls land on the screen (the client area starts at 1,2).
constexpr const char* kFastMark = "6,4";
constexpr const char* kSlowMark = "6,5";
constexpr const char* kCheckMark = "4,8";
constexpr int kListCol = 28, kListTopRow = 5;  // the first line inside the list's border
constexpr int kTextCol = 51, kTextRow = 4;
constexpr const char* kOkHot = "55,14";

std::string at(int col, int row) { return std::to_string(col) + "," + std::to_string(row); }

class FormsDemoPane : public e2e::SessionPane {
 protected:
  // An interactive shell in the pane runs the demo between two `stty -a`, so
  // the shell is still there afterwards to look at the terminal's modes.
  void startDemo() {
    write(file("tmux.conf"), "set-option -g status off\nset-option -g extended-keys on\n");
    ASSERT_EQ(std::system(("tmux -L " + socket_ + " -f " + e2e::ShellWord(file("tmux.conf")) +
                           " new-session -d -s e2e -x 80 -y 25 \"env PS1='$ ' sh\"")
                              .c_str()),
              0);
    ASSERT_TRUE(shows("$"));
    tmux("send-keys -t e2e -l " +
         e2e::ShellWord("stty -a >" + e2e::ShellWord(file("stty.before")) + "; " + e2e::ShellWord(kDemo) + " " +
                        e2e::ShellWord(log().string()) + "; stty -a >" + e2e::ShellWord(file("stty.after")) +
                        "; clear; echo SESSION-ENDED-$((6*7))"));
    keys("Enter");
    ASSERT_TRUE(shows("Forms Demo")) << pane();
    ASSERT_TRUE(waitFor([&] { return newLogLines().size() >= 2; }));
    const auto first = newLogLines(2);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(first[0].rfind("START pid=", 0), 0u) << first[0];
    pid_ = std::stoi(first[0].substr(10));
    ASSERT_EQ(first[1], "Form_Load");
  }

  e2e::fs::path log() const { return file("events.log"); }

  // The log lines not yet taken; with count, takes that many once they are there.
  std::vector<std::string> newLogLines(size_t count = 0) {
    std::vector<std::string> lines;
    waitFor([&] {
      lines.clear();
      std::istringstream in(e2e::Slurp(log()));
      size_t n = 0;
      for (std::string l; std::getline(in, l); ++n)
        if (n >= taken_) lines.push_back(l);
      return lines.size() >= count;
    });
    if (count > 0) {
      if (lines.size() > count) lines.resize(count);
      taken_ += lines.size();
    }
    return lines;
  }

  std::string cursor() { return paneFormat("#{cursor_x},#{cursor_y}"); }
  bool cursorAt(const std::string& pos) {
    return waitFor([&] { return cursor() == pos; });
  }

  // A left press and release at a 0-based cell, as SGR mouse reports, written
  // into the pane as raw bytes.
  static std::string clickBytes(int col, int row) {
    std::string hex;
    for (char end : {'M', 'm'}) {
      const std::string report = "\x1b[<0;" + std::to_string(col + 1) + ";" + std::to_string(row + 1) + end;
      for (unsigned char ch : report) {
        char b[4];
        std::snprintf(b, sizeof b, "%02x ", ch);
        hex += b;
      }
    }
    return hex;
  }
  void click(int col, int row, int times = 1) {
    std::string hex;
    for (int i = 0; i < times; ++i) hex += clickBytes(col, row);
    tmux("send-keys -t e2e -H " + hex);
  }

  // After the demo has ended: the modes are off and the shell works as before.
  void expectTerminalRestored() {
    ASSERT_TRUE(waitFor([&] { return ::kill(pid_, 0) != 0; })) << "the demo is still running";
    ASSERT_TRUE(sessionEnded()) << pane();
    EXPECT_EQ(paneFormat("#{alternate_on}"), "0");
    EXPECT_EQ(paneFormat("#{mouse_any_flag}"), "0");
    EXPECT_EQ(paneFormat("#{mouse_sgr_flag}"), "0");
    EXPECT_EQ(paneFormat("#{keypad_flag}"), "0");
    EXPECT_EQ(paneFormat("#{wrap_flag}"), "1");
    EXPECT_EQ(paneFormat("#{cursor_flag}"), "1");
    expectTerminalSane();
    // Ctrl+Enter sends no modifyOtherKeys report (tmux then sends nothing for
    // it) and a paste comes without bracket markers.
    tmux("send-keys -t e2e -l 'clear; cat -v'");
    keys("Enter");
    ASSERT_TRUE(gone("SESSION-ENDED"));
    keys("x C-Enter");
    tmux("set-buffer PASTED && tmux -L " + socket_ + " paste-buffer -p -t e2e");
    keys("Enter C-d");
    ASSERT_TRUE(shows("PASTED")) << pane();
    const std::string shown = pane();
    EXPECT_NE(shown.find("xPASTED"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("^["), std::string::npos) << shown;
  }

  pid_t pid_ = 0;
  size_t taken_ = 0;
};

TEST_F(FormsDemoPane, DrawsTheFormAndKeysAndClicksReachItsControls) {
  startDemo();
  EXPECT_EQ(paneFormat("#{alternate_on}"), "1");
  EXPECT_EQ(paneFormat("#{mouse_any_flag}"), "1");
  for (const char* text : {"Forms Demo", "\u2502 File", "\u250C Speed \u2500", "(\u2022) Fast", "( ) Slow",
                           "[ ] Repeat", "Entries:", "\u250C\u2500\u2500", "\u2502Entry 01", "\u2502Entry 06",
                           "\u2191", "\u2193", "<   OK   >", "< Cancel >", "Form_Load",
                           "\u2514\u2500\u2500\u2500"})
    EXPECT_NE(pane().find(text), std::string::npos) << "missing " << text << "\n"
                                                    << pane();
  EXPECT_EQ(pane().find("Entry 07"), std::string::npos) << "the list shows six lines";
  EXPECT_EQ(cursor(), kFastMark) << "the focus starts on the chosen option";

  struct Step {
    const char* what;
    std::string keys;              // tmux key names
    std::vector<std::string> log;  // the event lines it writes, in order
    std::string shows;             // text on the screen after it, or ""
    std::string cursor;            // the focus's cursor cell after it, or ""
  };
  // clang-format off
  const Step steps[] = {
      {"Tab to the check box", "Tab", {}, "", kCheckMark},
      {"space ticks it", "Space", {"Check1 Click Value=1"}, "[\u221A] Repeat", kCheckMark},
      {"Tab to the list", "Tab", {}, "", at(kListCol, kListTopRow)},
      {"Down highlights the first entry", "Down", {"List1 Click ListIndex=0 Entry 01"}, "", at(kListCol, kListTopRow)},
      {"Down again", "Down", {"List1 Click ListIndex=1 Entry 02"}, "", at(kListCol, kListTopRow + 1)},
      {"Tab to the text box", "Tab", {}, "", at(kTextCol, kTextRow)},
      {"typing shows the text", "h e l l o", {}, "hello", at(kTextCol + 5, kTextRow)},
      {"Tab on to OK", "Tab", {"Text1 LostFocus Text=hello"}, "\u25BA   OK   \u25C4", kOkHot},
      {"space presses OK", "Space", {"Command1 Click"}, "", kOkHot},
      {"Shift+Tab back to the text box", "BTab", {}, "", at(kTextCol + 5, kTextRow)},
      {"Alt+S moves into the frame", "M-s", {"Text1 LostFocus Text=hello"}, "", kFastMark},
      {"Down chooses the next option", "Down", {"Option1(1) Click"}, "(\u2022) Slow", kSlowMark},
      {"Up chooses the first again", "Up", {"Option1(0) Click"}, "(\u2022) Fast", kFastMark},
      {"Alt+R unticks the check box", "M-r", {"Check1 Click Value=0"}, "[ ] Repeat", kCheckMark},
      {"Alt+O presses OK", "M-o", {"Command1 Click"}, "", kOkHot},
      {"Alt+E goes to the list after its label", "M-e", {}, "", at(kListCol, kListTopRow + 1)},
      {"End scrolls to the last entry", "End", {"List1 Click ListIndex=11 Entry 12"}, "\u2551Entry 12",  // focused: ║
       at(kListCol, kListTopRow + 5)},
      {"Alt+F, o runs Open", "M-f o", {"mnuOpen Click"}, "mnuOpen Click", ""},
      {"F10, f, n runs New", "F10 f n", {"mnuNew Click"}, "mnuNew Click", ""},
      {"Ctrl+N runs New from the form", "C-n", {"mnuNew Click"}, "", ""},
  };
  // clang-format on
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    keys(s.keys);
    if (!s.shows.empty()) {
      EXPECT_TRUE(shows(s.shows)) << pane();
    }
    if (!s.cursor.empty()) {
      EXPECT_TRUE(cursorAt(s.cursor)) << "cursor at " << cursor() << "\n"
                                      << pane();
    }
    EXPECT_EQ(newLogLines(s.log.size()), s.log);
  }

  // The menu drops down with its items, separator and shortcut while open.
  keys("F10 Enter");
  EXPECT_TRUE(shows("Ctrl+N")) << pane();
  EXPECT_TRUE(shows("Exit"));
  EXPECT_TRUE(shows("\u251C\u2500")) << "the separator";
  // Esc folds the drop-down and leaves the bar active; F10 then leaves the bar
  // (a complete sequence, so the click after it is not read as Alt+something),
  // and the clicks below reach the form.
  keys("Escape");
  EXPECT_TRUE(gone("Ctrl+N")) << pane();
  keys("F10");

  // Mouse: the list now shows entries 7 to 12; a click on its first line picks
  // entry 7, a second quick click is a double click, a click on Slow chooses it.
  click(kListCol + 2, kListTopRow);
  EXPECT_EQ(newLogLines(1), std::vector<std::string>{"List1 Click ListIndex=6 Entry 07"});
  click(kListCol + 2, kListTopRow + 1, 2);
  EXPECT_EQ(newLogLines(2), (std::vector<std::string>{"List1 Click ListIndex=7 Entry 08",
                                                      "List1 DblClick ListIndex=7 Entry 08"}));
  click(8, 5);
  EXPECT_EQ(newLogLines(1), std::vector<std::string>{"Option1(1) Click"});
  EXPECT_TRUE(cursorAt(kSlowMark));
  EXPECT_TRUE(newLogLines().empty()) << "no stray events";

  ::kill(pid_, SIGTERM);
  expectTerminalRestored();
  EXPECT_TRUE(newLogLines().empty()) << "no END after SIGTERM";
}

// Normal ends: each way's event lines, then the demo's END.
struct NormalEnd {
  const char* what;
  const char* keys;
  std::vector<std::string> log;
};

void PrintTo(const NormalEnd& e, std::ostream* os) { *os << e.what; }

class FormsDemoEnds : public FormsDemoPane, public ::testing::WithParamInterface<NormalEnd> {};

TEST_P(FormsDemoEnds, RestoreTheTerminal) {
  startDemo();
  keys(GetParam().keys);
  EXPECT_EQ(newLogLines(GetParam().log.size()), GetParam().log);
  expectTerminalRestored();
  EXPECT_TRUE(newLogLines().empty()) << "stray events";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FormsDemoEnds,
    ::testing::Values(NormalEnd{"EscPressesCancel", "Escape", {"Command2 Click", "END"}},
                      NormalEnd{"EscInTheTextBoxStillCancels", "M-n x Escape", {"Command2 Click", "END"}},
                      NormalEnd{"FileExit", "M-f x", {"mnuExit Click", "END"}}),
    [](const ::testing::TestParamInfo<NormalEnd>& info) { return std::string(info.param.what); });

}  // namespace
