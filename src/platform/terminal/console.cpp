#include "platform/terminal/console.h"

namespace term {

namespace {
Console* g_console = nullptr;
}

Console& console() { return *g_console; }
void setConsole(Console* c) { g_console = c; }
bool hasConsole() { return g_console != nullptr; }

void waitForKey() {
  for (;;) {
    std::optional<Event> e = console().waitEvent(-1);
    if (e && std::holds_alternative<KeyEvent>(*e)) return;
  }
}

}  // namespace term
