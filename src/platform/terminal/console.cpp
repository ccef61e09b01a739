#include "platform/terminal/console.h"

#include <cstdlib>
#include <utility>

namespace term {

namespace {
Console* g_console = nullptr;
std::function<void()> g_quitWhileTooSmall;
bool g_quitting = false;
}  // namespace

Console& console() { return *g_console; }
void setConsole(Console* c) { g_console = c; }
bool hasConsole() { return g_console != nullptr; }

void setQuitWhileTooSmall(std::function<void()> quit) { g_quitWhileTooSmall = std::move(quit); }

void quitWhileTooSmall() {
  // The orderly end may wait on a message box of its own: a second Esc then
  // must not start another end inside the first.
  if (g_quitting) return;
  g_quitting = true;
  if (g_quitWhileTooSmall) g_quitWhileTooSmall();
  std::exit(0);
}

void waitForKey() {
  for (;;) {
    std::optional<Event> e = console().waitEvent(-1);
    if (e && std::holds_alternative<KeyEvent>(*e)) return;
  }
}

}  // namespace term
