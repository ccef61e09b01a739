#pragma once
// One build/qorm session in a real terminal: a tmux server on a socket of the
// test's own, a pane (80 x 25 unless the test sets another size) whose shell runs the session on a drive map of
// temporary directories (C: and D:), and the stty modes of the pane's terminal
// before and after it. Everything the pane is sent is recorded in stream.out,
// so text shown on the session's alternate screen can still be looked for
// after the session has left it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qorm_files.h"
#include "support/e2e_util.h"
#include "support/wav.h"

namespace e2e {

// Texts that tell which of QORM's screens is up, and the emulators' key prompt.
inline constexpr const char* kMainScreenMark = "Choose Player";
inline constexpr const char* kEmulatorsMark = "MEGA/EM Emulator Settings";
inline constexpr const char* kReturnPrompt = "Press any key to return to QORM.";
// The offer of native players after a first start's search, and the message
// that there are none.
inline constexpr const char* kNativeOfferMark = "QORM found these players on this system:";
inline constexpr const char* kNoNativePlayersMark = "QORM found no module or MIDI player";

namespace fs = std::filesystem;

// The words of `stty -a` that say whether a mode is on ("icanon") or off ("-icanon").
inline std::vector<std::string> SttyModes(const std::string& sttyOutput) {
  std::vector<std::string> modes;
  std::istringstream words(sttyOutput);
  for (std::string w; words >> w;) {
    const std::string bare = w[0] == '-' ? w.substr(1) : w;
    for (const char* m : {"icanon", "echo", "isig", "icrnl", "opost", "ixon"})
      if (bare == m) modes.push_back(w);
  }
  return modes;
}

// The first child of a process (0: none).
inline pid_t FirstChildOf(pid_t pid) {
  const std::string id = std::to_string(pid);
  return std::atoi(Slurp("/proc/" + id + "/task/" + id + "/children").c_str());
}

class SessionPane : public ::testing::Test {
 protected:
  static constexpr auto kTimeout = std::chrono::seconds(10);
  static constexpr const char* kEndMark = "SESSION-ENDED-42";

  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    char tmpl[] = "/tmp/qorm-e2e-session-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directories(c());
    fs::create_directories(d());
    static int serial = 0;  // several tests in one process each get their own server
    socket_ = "qorm-e2e-session-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  }

  void TearDown() override {
    if (socket_.empty()) return;
    if (HasFailure()) std::fprintf(stderr, "--- pane ---\n%s------------\n", paneWithHistory().c_str());
    std::system(("tmux -L " + socket_ + " kill-server >/dev/null 2>&1").c_str());
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path c(const std::string& rel = "") const { return root_ / "c" / rel; }
  fs::path d(const std::string& rel = "") const { return root_ / "d" / rel; }
  fs::path file(const std::string& name) const { return root_ / name; }

  void write(const fs::path& p, const std::string& bytes, bool executable = false) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    if (executable) chmod(p.c_str(), 0755);
  }

  // The drive tree of a session that plays with DMP: the splash screen, a
  // QORM.DAT with DMP chosen and C:\MODS its directory, one module there, and
  // DMP.EXE the given #! script.
  void writeDmpTree(const std::string& dmpScript) {
    constexpr int kDmpPath = 4, kDmpDefaultDir = 5;
    write(c("QORM/QORM1.DAT"), ScreenImage("SPLASH"));
    write(c("QORM/QORM.DAT"), Record({{kDmpPath, "C:\\GUS\\DMP.EXE"}, {kDmpDefaultDir, "C:\\MODS"}}));
    write(c("MODS/A.MOD"), "module");
    write(c("GUS/DMP.EXE"), dmpScript, true);
  }

  // A stand-in for a DOS program: a #! script that appends its arguments (one
  // "arg:" line each), its host directory and CMDLINE to log, copies the file
  // copyFrom (when given) to copyTo, and prints "<NAME> ran".
  void standIn(const fs::path& program, const fs::path& log, const fs::path& copyFrom = {},
               const fs::path& copyTo = {}) {
    std::string script =
        "#!/bin/sh\n{\n  echo \"run:$(basename \"$0\")\"\n"
        "  for a in \"$@\"; do echo \"arg:$a\"; done\n"
        "  echo \"cwd:$(pwd)\"\n  echo \"cmdline:$CMDLINE\"\n} >>" +
        ShellWord(log) + "\n";
    if (!copyFrom.empty()) script += "cp " + ShellWord(copyFrom) + " " + ShellWord(copyTo) + "\n";
    script += "echo \"$(basename \"$0\") ran\"\n";
    write(program, script, true);
  }

  // Runs build/qorm in the pane's shell from the host directory cwd, with the
  // extra environment words env (already quoted) and the arguments args,
  // between two `stty -a`; its exit status goes to the file "status". HOME is
  // the test's own directory unless env names another, so a start without
  // QORM.DAT never reaches the user's per-user QORM directory: such a start
  // passes --here or names QORM_HOME.
  void startSession(const fs::path& cwd, const std::string& env, const std::string& args = "") {
    const std::string drives = "C=" + c().string() + ";D=" + d().string();
    // The shell waits until the pane's output is piped to stream.out, so none of it is missed.
    const std::string line = "while [ ! -e " + ShellWord(file("piped")) + " ]; do sleep 0.01; done; cd " +
                             ShellWord(cwd) + " && stty -a >" + ShellWord(file("stty.before")) +
                             " && env QORM_DRIVES=" + ShellWord(drives) + " HOME=" + ShellWord(root_) + " " + env +
                             " " + ShellWord(qormBinary_) + " " + args + "; echo $? >" + ShellWord(file("status")) +
                             "; stty -a >" + ShellWord(file("stty.after")) +
                             "; echo SESSION-ENDED-$((6*7))";
    write(file("tmux.conf"), "set-option -g status off\nset-option -g remain-on-exit on\n");
    const std::string cmd = "tmux -L " + socket_ + " -f " + ShellWord(file("tmux.conf")) +
                            " new-session -d -s e2e -x " + std::to_string(paneCols_) + " -y " +
                            std::to_string(paneRows_) + " " + ShellWord("sh -c " + ShellWord(line));
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::system(("tmux -L " + socket_ + " pipe-pane -t e2e " +
                 ShellWord("cat >>" + ShellWord(file("stream.out"))))
                    .c_str());
    write(file("piped"), "");
    piped_ = true;
  }

  std::string tmux(const std::string& args) { return Output("tmux -L " + socket_ + " " + args); }
  // The visible screen; with history, also the lines scrolled off it (tmux's
  // "Pane is dead" line pushes the last screen up).
  std::string pane() { return tmux("capture-pane -p -t e2e"); }
  std::string paneWithHistory() { return tmux("capture-pane -p -S - -t e2e"); }
  std::string row(int r) {
    std::istringstream lines(pane());
    std::string line;
    for (int i = 0; i <= r && std::getline(lines, line); ++i) {
    }
    return line;
  }
  // n cells of row r from column col: one cell per character, however many
  // bytes its UTF-8 takes; cells past the row's end (tmux drops trailing
  // blanks) read as blanks.
  std::string cells(int r, int col, int n) {
    const std::string line = row(r);
    std::string out;
    int cell = 0;
    for (size_t i = 0; i < line.size(); ++cell) {
      const auto lead = static_cast<unsigned char>(line[i]);
      const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3
                                           : lead >= 0xC0   ? 2
                                                            : 1;
      if (cell >= col && cell < col + n) out += line.substr(i, length);
      i += length;
    }
    for (; cell < col + n; ++cell)
      if (cell >= col) out += ' ';
    return out;
  }
  std::string paneFormat(const std::string& format) {
    std::string v = tmux("display-message -p -t e2e " + ShellWord(format));
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
    return v;
  }
  bool cursorVisible() { return paneFormat("#{cursor_flag}") == "1"; }
  // Left-button SGR mouse reports at a 0-based cell, as raw bytes for send-keys -H.
  static std::string mouseHex(int col, int row, bool press) {
    const std::string report =
        "\x1b[<0;" + std::to_string(col + 1) + ";" + std::to_string(row + 1) + (press ? "M" : "m");
    std::string hex;
    for (unsigned char ch : report) {
      char b[4];
      std::snprintf(b, sizeof b, "%02x ", ch);
      hex += b;
    }
    return hex;
  }
  // The cell where text first shows on the pane; {-1, -1} when it does not.
  std::pair<int, int> cellOf(const std::string& text) {
    std::istringstream lines(pane());
    int r = 0;
    for (std::string line; std::getline(lines, line); ++r) {
      size_t at = line.find(text);
      if (at != std::string::npos) return {static_cast<int>(e2e::Utf8Columns(line.substr(0, at))), r};
    }
    return {-1, -1};
  }
  // A left click (press and release) at a 0-based cell of the pane.
  void click(int col, int row) {
    tmux("send-keys -t e2e -H " + mouseHex(col, row, true) + mouseHex(col, row, false));
  }

  // tmux key names ("Escape", "M-f", "Enter") or, with literal, text as typed.
  void keys(const std::string& names) { tmux("send-keys -t e2e " + names); }
  void type(const std::string& text) {
    tmux("send-keys -t e2e -l " + ShellWord(text));
    keys("Enter");
  }

  template <typename Pred>
  bool waitFor(Pred pred) {
    return WaitFor(pred, kTimeout);
  }
  bool shows(const std::string& text) {
    return waitFor([&] { return pane().find(text) != std::string::npos; });
  }
  bool gone(const std::string& text) {
    return waitFor([&] { return pane().find(text) == std::string::npos; });
  }
  // After a first start's search comes the offer of the native players the
  // host has (those on its PATH that no drive of the test reaches, at least)
  // or the message that it has none: Esc closes either, choosing nothing.
  bool dismissNativeOffer() {
    const bool offered = waitFor([&] {
      const std::string p = pane();
      return p.find(kNativeOfferMark) != std::string::npos || p.find(kNoNativePlayersMark) != std::string::npos;
    });
    if (offered) keys("Escape");
    return offered;
  }
  // A player renders the test tune into wav: the file grows to two seconds
  // or more of 44.1 kHz stereo, and it is sound, not silence.
  void expectTuneRenderedTo(const fs::path& wav) {
    ASSERT_TRUE(waitFor([&] {
      const std::optional<WavLevels> levels = ReadWavLevels(Slurp(wav));
      return levels && levels->samples > 44100u * 2 * 2;
    })) << "no WAV file of two seconds or more";
    const std::optional<WavLevels> levels = ReadWavLevels(Slurp(wav));
    EXPECT_GT(levels->peak, 3000) << "silent";
    EXPECT_GT(levels->rms, 300) << "silent";
  }
  bool exists(const fs::path& p) {
    return waitFor([&] { return fs::exists(p); });
  }
  // The session is over and the shell ran its next commands; everything the
  // pane got has reached stream.out too (the end mark is the last of it).
  bool sessionEnded() {
    return waitFor([&] {
      return paneWithHistory().find(kEndMark) != std::string::npos &&
             (!piped_ || stream().find(kEndMark) != std::string::npos);
    });
  }
  std::string stream() { return Slurp(file("stream.out")); }
  // The session's exit status as the shell saw it (after sessionEnded).
  int exitStatus() { return std::atoi(Slurp(file("status")).c_str()); }

  // After the session: the pane's terminal modes are as they were before it,
  // with line input and echo on.
  void expectTerminalSane() {
    const auto before = SttyModes(Slurp(file("stty.before")));
    const auto after = SttyModes(Slurp(file("stty.after")));
    ASSERT_FALSE(after.empty()) << "stty did not run after the session";
    EXPECT_EQ(after, before);
    for (const std::string mode : {"icanon", "echo"})
      EXPECT_NE(std::find(after.begin(), after.end(), mode), after.end()) << mode << " is off";
  }

  // The pane's size for startSession.
  int paneCols_ = 80;
  int paneRows_ = 25;
  fs::path root_;
  std::string qormBinary_ = QORM_BIN;  // what startSession runs: build/qorm or a test's copy of it
  std::string socket_;
  bool piped_ = false;  // startSession pipes the pane's output to stream.out
};

}  // namespace e2e
