#pragma once
// An in-memory terminal for tests: a script of input events, a fake clock, the
// frames the engine presents, and records of what a child program would have
// been given (suspend, resume, writeThrough).
//
// When the engine waits for input (waitEvent with no timeout) and the script is
// used up, the console prints "headless: script exhausted while waiting for
// input" with the last frame to stderr and aborts: a forgotten key is a clear
// failure, never a hang. A wait with a timeout just lets the clock run.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/non_copyable.h"
#include "platform/terminal/console.h"

namespace forms {

class HeadlessConsole : public term::Console {
 public:
  // --- Script ---------------------------------------------------------------
  HeadlessConsole& key(int keyCode, int shift = 0, uint8_t ch = 0);
  HeadlessConsole& keys(std::initializer_list<int> keyCodes);  // plain keys (Enter, arrows, ...)
  HeadlessConsole& type(std::string_view text);                // characters as the terminal decodes them, one key each
  HeadlessConsole& alt(char letter);
  HeadlessConsole& ctrl(char letter);
  HeadlessConsole& shiftTab();
  HeadlessConsole& click(int col, int row, int button = 0);
  HeadlessConsole& doubleClick(int col, int row);
  HeadlessConsole& wheel(int col, int row, bool up);
  HeadlessConsole& paste(std::string text);
  HeadlessConsole& resize(int cols, int rows);
  HeadlessConsole& event(term::Event e);
  // Runs fn when the engine reaches this point of the script (e.g. to assert
  // on the screen while a modal dialog is open).
  HeadlessConsole& then(std::function<void()> fn);

  size_t pending() const { return script_.size(); }
  void clearScript() { script_.clear(); }

  // --- What happened ----------------------------------------------------------
  const screen::TextScreen& frame() const { return frame_; }  // the last frame presented
  int frames() const { return frames_; }
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }
  const std::string& written() const { return written_; }  // all writeThrough text

  // --- term::Console ----------------------------------------------------------
  void present(const screen::TextScreen& screen) override;
  std::optional<term::Event> waitEvent(int timeoutMs) override;
  void suspend() override { ++suspends_; }
  void resume() override { ++resumes_; }
  void writeThrough(std::string_view text) override { written_.append(text); }
  int64_t nowMs() override { return clock_; }
  int shownRows() const override { return shownRows_; }
  // A terminal that shows only so many rows (24: an 80 x 24 one).
  void setShownRows(int rows) { shownRows_ = rows; }

 private:
  struct Step {
    std::optional<term::Event> event;
    std::function<void()> call;
  };
  [[noreturn]] void exhausted() const;
  std::deque<Step> script_;
  screen::TextScreen frame_;
  int frames_ = 0, suspends_ = 0, resumes_ = 0;
  std::string written_;
  int64_t clock_ = 0;
  int shownRows_ = screen::kRows;
};

// A test's session: installs a HeadlessConsole as the program's console and gives
// a fresh engine; the destructor resets the engine again so no form leaks into
// the next test. Use one per test (as a fixture member or a local).
class HeadlessSession : platform::NonCopyable {
 public:
  HeadlessSession();
  ~HeadlessSession();

  HeadlessConsole console;
  Engine& engine() { return Engine::instance(); }

  // Feeds the script to the shown forms as the main loop would, until it is used
  // up (modal loops opened on the way read from it too).
  void runScript();

  // Reading the screen: the engine draws the shown forms first, so these see
  // the current state even when no event loop has run.
  const screen::TextScreen& screen();
  screen::Cell cell(int col, int row);
  std::string row(int r);                          // the row's 80 characters (CP437 bytes)
  std::string text(int col, int row, int length);  // part of a row
  struct Pos {
    int col, row;
  };
  std::optional<Pos> find(std::string_view s);  // first occurrence, top to bottom
  bool contains(std::string_view s) { return find(s).has_value(); }
  std::string dump();  // all rows, for failure messages
};

}  // namespace forms
