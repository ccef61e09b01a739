// A small program on the real terminal: draws a box with a title, shows each
// event it receives on the line below, and ends on Ctrl+Q (normally), Ctrl+X
// (std::exit from deep inside) or Ctrl+K (a crash). With "session" as its
// argument it runs inside a session screen. It writes its process id to the
// file named by TERMDEMO_PID so a test can signal it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include <unistd.h>

#include "platform/screen/text_screen.h"
#include "platform/terminal/session_screen.h"
#include "platform/terminal/tty_console.h"

namespace {

std::string describe(const term::Event& e) {
  char buf[96];
  if (auto* k = std::get_if<term::KeyEvent>(&e)) {
    std::snprintf(buf, sizeof buf, "KEY code=%d shift=%d ch=%d", k->keyCode, k->shift, k->ch);
  } else if (auto* m = std::get_if<term::MouseEvent>(&e)) {
    std::snprintf(buf, sizeof buf, "MOUSE kind=%d button=%d at %d,%d dbl=%d",
                  static_cast<int>(m->kind), m->button, m->col, m->row, m->doubleClick ? 1 : 0);
  } else if (auto* p = std::get_if<term::PasteEvent>(&e)) {
    std::snprintf(buf, sizeof buf, "PASTE [%.60s]", p->text.c_str());
  } else if (auto* r = std::get_if<term::ResizeEvent>(&e)) {
    std::snprintf(buf, sizeof buf, "RESIZE %dx%d", r->cols, r->rows);
  }
  return buf;
}

void drawBox(screen::TextScreen& s) {
  const uint8_t frame = screen::makeAttr(15, 1);
  s.fill(10, 5, 60, 8, ' ', frame);
  s.fill(10, 5, 60, 1, 0xCD, frame);
  s.fill(10, 12, 60, 1, 0xCD, frame);
  s.fill(10, 5, 1, 8, 0xBA, frame);
  s.fill(69, 5, 1, 8, 0xBA, frame);
  s.set(10, 5, {0xC9, frame});
  s.set(69, 5, {0xBB, frame});
  s.set(10, 12, {0xC8, frame});
  s.set(69, 12, {0xBC, frame});
  s.putText(30, 7, "TERMDEMO READY \xFB", frame);
}

}  // namespace

int main(int argc, char** argv) {
  bool session = argc > 1 && std::string(argv[1]) == "session";
  if (session) term::enterSessionScreen();
  if (const char* pidFile = std::getenv("TERMDEMO_PID")) {
    if (FILE* f = std::fopen(pidFile, "w")) {
      std::fprintf(f, "%d\n", static_cast<int>(getpid()));
      std::fclose(f);
    }
  }
  term::TtyConsole console;
  screen::TextScreen s;
  s.setColor(7, 0);
  s.clear();
  drawBox(s);
  s.putText(12, 9, "sync=" + std::to_string(console.synchronizedOutput()), screen::makeAttr(14, 1));
  console.present(s);
  int count = 0;
  for (;;) {
    auto e = console.waitEvent(-1);
    if (!e) continue;
    std::string line = std::to_string(++count) + " " + describe(*e);
    line.resize(58, ' ');
    s.putText(11, 10, line, screen::makeAttr(15, 1));
    console.present(s);
    if (auto* k = std::get_if<term::KeyEvent>(&*e); k && (k->shift & term::kCtrl)) {
      if (k->keyCode == 'Q') break;
      if (k->keyCode == 'X') std::exit(3);
      if (k->keyCode == 'K') std::raise(SIGSEGV);
    }
  }
  return 0;
}
