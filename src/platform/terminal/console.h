#pragma once
// What the forms engine and the program need from a terminal. The real terminal
// (tty_console.h) and the headless one used by tests both implement it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/screen/text_screen.h"
#include "platform/terminal/events.h"

namespace term {

class Console {
 public:
  virtual ~Console() = default;

  // Shows the text screen: only what changed since the last frame is sent.
  virtual void present(const screen::TextScreen& screen) = 0;

  // Waits for the next event; returns nothing when timeoutMs (>= 0) passes first.
  // A negative timeout waits for ever. Output is flushed before waiting.
  virtual std::optional<Event> waitEvent(int timeoutMs) = 0;

  // Hands the terminal to a child program (normal mode and the normal screen,
  // cursor visible, colours reset, what the text screen shows put there) and
  // takes it back (raw mode; QORM's screen and modes again with the next frame,
  // so text written through still follows the child's output).
  virtual void suspend() = 0;
  virtual void resume() = 0;

  // Writes text straight after a child program's output (at the terminal's own
  // cursor; "\n" ends a line), for what the launcher prints before the next
  // frame repaints everything. CP437 bytes.
  virtual void writeThrough(std::string_view text) = 0;

  // Milliseconds from an arbitrary start; injectable in tests.
  virtual int64_t nowMs() = 0;

  // How many rows of the text screen the terminal shows (24 on an 80 x 24
  // one): the height forms centre on.
  virtual int shownRows() const { return screen::kRows; }
};

// The console the program runs on (set once at start-up, by main or by a test).
Console& console();
void setConsole(Console* c);
bool hasConsole();

// What Esc does while the terminal is too small to show the screen (the notice
// names it): the program's own orderly end, set by the program. Until then it
// ends the process (the terminal layer restores the terminal at exit).
void setQuitWhileTooSmall(std::function<void()> quit);
void quitWhileTooSmall();

// Waits for a key on the console, passing over mouse and other events; the
// key is consumed. Nothing is drawn meanwhile.
void waitForKey();

}  // namespace term
