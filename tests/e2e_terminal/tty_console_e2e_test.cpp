// The TtyConsole in a real terminal (tmux on its own server socket): the frame
// shows, keys are decoded, resizes repaint, and every way out leaves the terminal
// as it was (cooked mode, no mouse or paste mode, autowrap and cursor on, the
// normal screen).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <thread>

namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

class Tmux {
 public:
  explicit Tmux(int cols = 80, int rows = 25) {
    static int counter = 0;
    socket_ = "qorm-term-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    char tmpl[] = "/tmp/qorm-term-e2e-XXXXXX";  // fresh, so no file of an earlier run is read
    if (mkdtemp(tmpl) != nullptr) dir_ = tmpl;
    tmux("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
         " \"env PS1='$ ' TERM=xterm-256color sh\"");
    tmux("set-option -g window-size manual");
    waitFor([&] { return screen().find('$') != std::string::npos; });
  }
  ~Tmux() {
    tmux("kill-server");
    if (!dir_.empty()) run("rm -rf " + dir_);
  }

  std::string tmux(const std::string& args) {
    return run("tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
  }
  std::string screen() { return tmux("capture-pane -p"); }
  std::string flag(const std::string& name) {
    std::string v = tmux("display-message -p '#{" + name + "}'");
    while (!v.empty() && (v.back() == '\n' || v.back() == ' ')) v.pop_back();
    return v;
  }
  void keys(const std::string& k) { tmux("send-keys " + k); }
  bool shows(const std::string& text, int timeoutMs = 5000) {
    return waitFor([&] { return screen().find(text) != std::string::npos; }, timeoutMs);
  }

  // Starts termdemo in the pane and waits for its frame; returns its process id.
  pid_t startDemo(const std::string& prefix = "", const std::string& args = "") {
    std::string pidFile = dir_ + "/pid";
    keys("'" + prefix + "TERMDEMO_PID=" + pidFile + " " TERMDEMO_PATH " " + args + "' Enter");
    EXPECT_TRUE(shows("TERMDEMO READY")) << screen();
    pid_t pid = 0;
    waitFor([&] {
      std::ifstream in(pidFile);
      return static_cast<bool>(in >> pid);
    });
    return pid;
  }

  // The program has ended and the shell has the terminal again.
  void expectRestoredAfter(pid_t pid, const std::string& how) {
    SCOPED_TRACE(how);
    EXPECT_TRUE(waitFor([&] { return ::kill(pid, 0) != 0; })) << "still running";
    expectShellTerminal();
  }

  // The terminal is as the shell had it: modes off, cooked, pastes unbracketed.
  void expectShellTerminal() {
    EXPECT_TRUE(waitFor([&] { return flag("alternate_on") == "0"; }));
    EXPECT_EQ(flag("mouse_any_flag"), "0");
    EXPECT_EQ(flag("mouse_sgr_flag"), "0");
    EXPECT_EQ(flag("wrap_flag"), "1");
    EXPECT_EQ(flag("cursor_flag"), "1");
    std::string sttyFile = dir_ + "/stty";
    ::unlink(sttyFile.c_str());
    // The marker is split in the typed line, so only the echo's output matches it.
    keys("'clear; stty -a > " + sttyFile + "; echo STTY-\"\"DONE' Enter");
    ASSERT_TRUE(shows("STTY-DONE")) << screen();
    std::ifstream in(sttyFile);
    std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* on : {"icanon", "echo", "isig", "icrnl", "opost"}) {
      EXPECT_TRUE(std::regex_search(settings, std::regex(std::string("(^|[ \\n])") + on + "([ \\n;]|$)")))
          << on << " is off:\n"
          << settings;
    }
    // A paste reaches a plain program without bracket markers.
    keys("'clear; cat -v' Enter");
    tmux("set-buffer PASTED && tmux -L " + socket_ + " paste-buffer -p");
    keys("Enter C-d");
    ASSERT_TRUE(shows("PASTED")) << screen();
    EXPECT_EQ(screen().find("[200~"), std::string::npos) << screen();
  }

 private:
  std::string socket_;
  std::string dir_;
};

TEST(TtyConsoleInTmux, DrawsAndDecodesKeysThenSigtermRestores) {
  Tmux t;
  pid_t pid = t.startDemo();
  EXPECT_TRUE(t.shows("\u2554\u2550\u2550"));     // box drawing came out as UTF-8
  EXPECT_TRUE(t.shows("TERMDEMO READY \u221A"));  // and the check mark 251
  EXPECT_EQ(t.flag("alternate_on"), "1");
  EXPECT_EQ(t.flag("mouse_any_flag"), "1");
  EXPECT_EQ(t.flag("mouse_sgr_flag"), "1");
  EXPECT_EQ(t.flag("wrap_flag"), "0");
  struct Key {
    const char* send;
    const char* shows;
  };
  // clang-format off
  const Key keys[] = {
      {"Up", "1 KEY code=38 shift=0 ch=0"},
      {"M-x", "2 KEY code=88 shift=4 ch=0"},
      {"C-a", "3 KEY code=65 shift=2 ch=0"},
      {"C-c", "4 KEY code=67 shift=2 ch=0"},   // a key, not an interrupt
      {"F5", "5 KEY code=116 shift=0 ch=0"},
      {"C-Right", "6 KEY code=39 shift=2 ch=0"},
      {"PageDown", "7 KEY code=34 shift=0 ch=0"},
      {"q", "8 KEY code=81 shift=0 ch=113"},
      {"Escape", "9 KEY code=27 shift=0 ch=27"},  // alone, after the timeout
  };
  // clang-format on
  for (const Key& k : keys) {
    t.keys(k.send);
    EXPECT_TRUE(t.shows(k.shows)) << k.send << "\n"
                                  << t.screen();
  }
  ::kill(pid, SIGTERM);
  t.expectRestoredAfter(pid, "SIGTERM");
}

TEST(TtyConsoleInTmux, EveryWayOutRestoresTheTerminal) {
  struct Way {
    const char* what;
    const char* key;  // sent to the program, or
    int signal;       // sent to its process
  };
  // clang-format off
  const Way ways[] = {
      {"normal end", "C-q", 0},
      {"std::exit", "C-x", 0},
      {"crash", "C-k", 0},
      {"SIGSEGV from outside", nullptr, SIGSEGV},
      {"SIGHUP", nullptr, SIGHUP},
      {"SIGINT", nullptr, SIGINT},
  };
  // clang-format on
  for (const Way& w : ways) {
    Tmux t;
    pid_t pid = t.startDemo();
    if (w.key) t.keys(w.key);
    else ::kill(pid, w.signal);
    t.expectRestoredAfter(pid, w.what);
  }
}

// A process's state letter from /proc (T while stopped).
char processState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

TEST(TtyConsoleInTmux, OutsideStopGivesTheShellItsTerminalAndFgComesBackRaw) {
  for (const char* args : {"", "session"}) {
    SCOPED_TRACE(std::string("termdemo ") + args);
    Tmux t;
    pid_t pid = t.startDemo("", args);
    ::kill(pid, SIGTSTP);
    ASSERT_TRUE(waitFor([&] { return processState(pid) == 'T'; })) << t.screen();
    t.expectShellTerminal();

    t.keys("'clear; fg' Enter");
    EXPECT_TRUE(waitFor([&] { return t.flag("alternate_on") == "1"; })) << t.screen();
    EXPECT_TRUE(t.shows("TERMDEMO READY")) << t.screen();  // repainted in full
    EXPECT_EQ(t.flag("mouse_sgr_flag"), "1");
    EXPECT_EQ(t.flag("wrap_flag"), "0");
    t.keys("C-c");  // raw again: a key, not an interrupt
    EXPECT_TRUE(t.shows("KEY code=67 shift=2 ch=0")) << t.screen();
    t.keys("C-q");
    t.expectRestoredAfter(pid, "after the stop");
  }
}

TEST(TtyConsoleInTmux, ResizeRepaintsAndTooSmallSaysSo) {
  Tmux t;
  pid_t pid = t.startDemo();
  t.tmux("resize-window -x 100 -y 30");
  EXPECT_TRUE(t.shows("RESIZE 100x30")) << t.screen();
  EXPECT_TRUE(t.shows("TERMDEMO READY"));
  t.tmux("resize-window -x 60 -y 20");
  EXPECT_TRUE(t.shows("QORM needs 80 x 24 or more; this terminal is 60 x 20.")) << t.screen();
  EXPECT_EQ(t.screen().find("TERMDEMO READY"), std::string::npos);
  // Keys typed while nothing can be seen must not act unseen.
  t.keys("x");
  t.tmux("send-keys -H 1b 5b 3c 30 3b 35 3b 35 4d 1b 5b 3c 30 3b 35 3b 35 6d");  // a click
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  t.tmux("resize-window -x 80 -y 25");
  EXPECT_TRUE(t.shows("RESIZE 80x25")) << t.screen();
  EXPECT_TRUE(t.shows("TERMDEMO READY"));
  t.keys("y");
  // Events are numbered: three resizes, then y with nothing between.
  EXPECT_TRUE(t.shows("4 KEY code=89")) << t.screen();
  t.keys("C-q");
  t.expectRestoredAfter(pid, "after resizes");
}

TEST(TtyConsoleInTmux, SessionKeepsTheAlternateScreenForItsPrograms) {
  {
    // The session process itself: on the alternate screen until it is killed.
    Tmux t;
    pid_t pid = t.startDemo("", "session");
    EXPECT_EQ(t.flag("alternate_on"), "1");
    ::kill(pid, SIGTERM);
    t.expectRestoredAfter(pid, "session SIGTERM");
  }
  {
    // A program started inside a session leaves the alternate screen alone.
    Tmux t;
    pid_t pid = t.startDemo("QORM_SESSION=1 ");
    EXPECT_EQ(t.flag("alternate_on"), "0");
    EXPECT_EQ(t.flag("mouse_any_flag"), "1");
    t.keys("C-q");
    t.expectRestoredAfter(pid, "console inside a session");
  }
}

}  // namespace
