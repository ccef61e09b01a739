/*
 * Plays a scripted user to the forms engine and captures what it draws. The builder calls queue
 * steps, each holding an event or a callback, and waitEvent takes them from the front whenever the
 * engine or a nested modal loop asks for input. present copies the latest frame, which the
 * session's reading methods examine after a refresh. The clock moves only in waitEvent, so timing
 * follows the script and not the machine.
 */
#include "platform/forms/headless.h"

#include "platform/terminal/key_decoder.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace forms {

namespace {
constexpr int64_t kStepMs = 10;  // the fake clock's advance per scripted event
}

HeadlessConsole& HeadlessConsole::event(term::Event e) {
  script_.push_back({std::move(e), {}});
  return *this;
}

HeadlessConsole& HeadlessConsole::key(int keyCode, int shift, uint8_t ch) {
  return event(term::KeyEvent{keyCode, shift, ch});
}

HeadlessConsole& HeadlessConsole::keys(std::initializer_list<int> keyCodes) {
  for (int k : keyCodes) {
    // For these five keys the key code doubles as the character; arrows and the like carry 0.
    uint8_t ch = (k == term::kKeyReturn || k == term::kKeyEscape || k == term::kKeySpace ||
                  k == term::kKeyBack || k == term::kKeyTab)
                     ? static_cast<uint8_t>(k)
                     : 0;
    key(k, 0, ch);
  }
  return *this;
}

// Each character becomes the key event the terminal's decoder makes of it.
HeadlessConsole& HeadlessConsole::type(std::string_view text) {
  for (char c : text) event(term::keyForByte(static_cast<uint8_t>(c)));
  return *this;
}

// Key codes for letters are upper case, as menu and hot-key matching expects: alt('f') queues 'F'
// with kAlt.
HeadlessConsole& HeadlessConsole::alt(char letter) {
  return key(std::toupper(static_cast<unsigned char>(letter)), term::kAlt, 0);
}

HeadlessConsole& HeadlessConsole::ctrl(char letter) {
  return key(std::toupper(static_cast<unsigned char>(letter)), term::kCtrl, 0);
}

HeadlessConsole& HeadlessConsole::shiftTab() { return key(term::kKeyTab, term::kShift, 0); }

HeadlessConsole& HeadlessConsole::click(int col, int row, int button) {
  event(term::MouseEvent{term::MouseEvent::kPress, button, col, row, 0, false});
  return event(term::MouseEvent{term::MouseEvent::kRelease, button, col, row, 0, false});
}

HeadlessConsole& HeadlessConsole::doubleClick(int col, int row) {
  click(col, row);
  // Only the second press carries the double-click flag, after a complete plain click: four
  // events, so 40 ms on the clock.
  event(term::MouseEvent{term::MouseEvent::kPress, 0, col, row, 0, true});
  return event(term::MouseEvent{term::MouseEvent::kRelease, 0, col, row, 0, false});
}

HeadlessConsole& HeadlessConsole::wheel(int col, int row, bool up) {
  return event(term::MouseEvent{up ? term::MouseEvent::kWheelUp : term::MouseEvent::kWheelDown, 0, col, row, 0, false});
}

HeadlessConsole& HeadlessConsole::paste(std::string text) { return event(term::PasteEvent{std::move(text)}); }

HeadlessConsole& HeadlessConsole::resize(int cols, int rows) { return event(term::ResizeEvent{cols, rows}); }

HeadlessConsole& HeadlessConsole::then(std::function<void()> fn) {
  script_.push_back({std::nullopt, std::move(fn)});
  return *this;
}

void HeadlessConsole::present(const screen::TextScreen& screen) {
  frame_ = screen;
  ++frames_;
}

std::optional<term::Event> HeadlessConsole::waitEvent(int timeoutMs) {
  while (!script_.empty()) {
    Step step = std::move(script_.front());
    // The step leaves the queue before its callback runs, so the callback may itself add steps or
    // clear the script.
    script_.pop_front();
    if (step.call) {
      step.call();
      // A callback costs no time and does not end the wait; the next step follows at once.
      continue;
    }
    clock_ += kStepMs;
    return step.event;
  }
  if (timeoutMs < 0) exhausted();
  clock_ += timeoutMs;
  return std::nullopt;
}

void HeadlessConsole::exhausted() const {
  std::fprintf(stderr, "headless: script exhausted while waiting for input\n");
  for (int r = 0; r < screen::kRows; ++r) std::fprintf(stderr, "|%s|\n", frame_.rowText(r).c_str());
  std::fflush(stderr);
  std::abort();
}

HeadlessSession::HeadlessSession() {
  Engine::instance().reset();
  term::setConsole(&console);
}

HeadlessSession::~HeadlessSession() {
  Engine::instance().reset();
  term::setConsole(nullptr);
}

void HeadlessSession::runScript() {
  while (console.pending() > 0) {
    engine().refresh();
    // The zero timeout matters when only callbacks remain: they run, the wait returns nothing and
    // the loop ends, where an endless wait would abort.
    if (auto e = console.waitEvent(0)) engine().dispatch(*e);
  }
}

// The reference is to the console's own frame, so the next present changes what it shows.
const screen::TextScreen& HeadlessSession::screen() {
  engine().refresh();
  return console.frame();
}

screen::Cell HeadlessSession::cell(int col, int row) { return screen().at(col, row); }

std::string HeadlessSession::row(int r) { return screen().rowText(r); }

std::string HeadlessSession::text(int col, int row, int length) {
  std::string line = screen().rowText(row);
  if (col < 0 || col >= static_cast<int>(line.size())) return "";
  // substr clips at the row's end: from column 78 of 80, a length of 5 yields 2 characters. A
  // negative length yields none.
  return line.substr(static_cast<size_t>(col), static_cast<size_t>(std::max(length, 0)));
}

// Each row is searched by itself, so text that wraps onto the next row is not found.
std::optional<HeadlessSession::Pos> HeadlessSession::find(std::string_view s) {
  const screen::TextScreen& scr = screen();
  for (int r = 0; r < screen::kRows; ++r) {
    size_t at = scr.rowText(r).find(s);
    if (at != std::string::npos) return Pos{static_cast<int>(at), r};
  }
  return std::nullopt;
}

std::string HeadlessSession::dump() {
  std::string out;
  const screen::TextScreen& scr = screen();
  for (int r = 0; r < screen::kRows; ++r) {
    out += '|';
    out += scr.rowText(r);
    out += "|\n";
  }
  return out;
}

}  // namespace forms
