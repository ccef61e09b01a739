#include "platform/terminal/console.h"

namespace term {

namespace {
Console* g_console = nullptr;
}

Console& console() { return *g_console; }
void setConsole(Console* c) { g_console = c; }

}  // namespace term
