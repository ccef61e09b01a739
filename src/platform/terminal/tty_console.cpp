#include "platform/terminal/tty_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <variant>

#include "platform/terminal/cp437.h"
#include "platform/terminal/modes.h"
#include "platform/terminal/sequences.h"
#include "platform/terminal/session_screen.h"
#include "platform/terminal/tty_device.h"
#include "platform/terminal/tty_restore.h"

namespace term {

namespace {

constexpr int kFrameIntervalMs = 33;  // about 30 frames a second during long work
constexpr int kProbeTimeoutMs = 300;  // how long the end waits for the start's answers

// Synchronized output supported? Meta as Esc taken, or eight-bit Meta? Kitty
// flags? Then DA1, which every terminal answers, so its reply tells that the
// others have come if they ever will. Asked once, at the start; the answers
// are taken in as they come, and nothing waits for them but the end.
std::string queries() {
  return seq::csi("?2026$", 'p') + seq::csi("?1036$", 'p') + seq::csi("?1034$", 'p') + seq::csi("?", 'u') +
         seq::csi("", 'c');
}

bool isOutputScreenKey(const Event& e) {
  const auto* key = std::get_if<KeyEvent>(&e);
  return key && key->keyCode == 'O' && key->shift == kCtrl;
}

TtyConsole* g_live = nullptr;  // the console the exit hook finishes

void finishAtExit() {
  if (g_live) g_live->finish();
}

int g_winchWrite = -1;
int g_winchRead = -1;
struct sigaction g_oldWinch {};

void onWinch(int) {
  int savedErrno = errno;
  if (g_winchWrite >= 0) {
    char b = 1;
    [[maybe_unused]] ssize_t n = ::write(g_winchWrite, &b, 1);
  }
  errno = savedErrno;
}

bool eightColourTerminal() {
  const char* forced = std::getenv("QORM_COLOURS");
  if (forced && std::strcmp(forced, "8") == 0) return true;
  const char* t = std::getenv("TERM");
  if (!t) return false;
  std::string_view term(t);
  return term == "linux" || term == "vt100" || term == "vt220" || term == "ansi" ||
         term == "xterm-color" || term == "cons25";
}

}  // namespace

struct TtyConsole::Saved {
  termios attrs{};
};

TtyConsole::TtyConsole() : saved_(std::make_unique<Saved>()) {
  TtyDevice tty = openTty();
  if (!tty.valid()) throw std::runtime_error("QORM needs a terminal: no /dev/tty");
  in_ = tty.in;
  out_ = tty.out;
  ownsFd_ = tty.owned;
  if (::tcgetattr(in_, &saved_->attrs) != 0) {
    if (ownsFd_) ::close(in_);
    throw std::runtime_error("QORM needs a terminal: cannot read its settings");
  }
  insideSession_ = insideSession();

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_winchRead = fds[0];
    g_winchWrite = fds[1];
    struct sigaction sa {};
    sa.sa_handler = onWinch;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &sa, &g_oldWinch);
  }

  Renderer::Options options;
  options.eightColours = eightColourTerminal();
  options.charset = charsetFromEnvironment();
  renderer_.setOptions(options);
  enterRawMode();
  modesSet_ = true;
  armRestore();
  // A program the session ran before this one (an emulator from Q$$.BAT) may
  // have left a control string open.
  send(restore::endControlString() + (insideSession_ ? "" : altScreen(true)) + modesOn());
  // After the restore's own exit hook, so it runs first.
  static const bool hooked = std::atexit(finishAtExit) == 0;
  (void)hooked;
  g_live = this;
  probeTerminal();
  readSize();
}

TtyConsole::~TtyConsole() {
  finish();
  g_live = nullptr;
  ::sigaction(SIGWINCH, &g_oldWinch, nullptr);
  if (g_winchRead >= 0) ::close(g_winchRead);
  if (g_winchWrite >= 0) ::close(g_winchWrite);
  g_winchRead = g_winchWrite = -1;
  if (ownsFd_) ::close(in_);
}

// The last frame out, the replies on their way taken in, then each mode put
// back once: from the destructor, or from the exit hook when the program ends
// by exit() with the console still in place.
void TtyConsole::finish() {
  if (finished_) return;
  finished_ = true;
  if (!suspended_) {
    flush();
    drainReplies(true);
  }
  std::string out;
  if (modesSet_) out += modesOff();
  if (!insideSession_ && !onNormalScreen_) out += altScreen(false);
  // From here a signal only puts the attributes back: the bytes go out once.
  restore::arm(restore::Owner::kConsole, out_, "", saved_->attrs);
  send(out);
  if (raw_) ::tcsetattr(in_, TCSADRAIN, &saved_->attrs);
  raw_ = false;
  restore::disarm(restore::Owner::kConsole);
}

void TtyConsole::enterRawMode() {
  termios raw = saved_->attrs;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                        ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(in_, TCSADRAIN, &raw);
  raw_ = true;
}

// What a signal or exit must undo in the state the terminal is in now, each
// mode once; and what a continue after an outside stop must set again.
void TtyConsole::armRestore() {
  const bool onOwnAltScreen = !insideSession_ && !onNormalScreen_;
  std::string reset = (modesSet_ ? modesOff() : "") + (onOwnAltScreen ? altScreen(false) : "");
  restore::arm(restore::Owner::kConsole, out_, reset, saved_->attrs);
  if (suspended_) return;  // the child's terminal is the child's
  termios raw{};
  ::tcgetattr(in_, &raw);
  // Inside a session too: the session leaves the screen to the program's console.
  std::string resume = (onNormalScreen_ ? "" : altScreen(true)) + (modesSet_ ? modesOn() : "");
  restore::armResume(restore::Owner::kConsole, resume, &raw, g_winchWrite);
}

void TtyConsole::probeTerminal() {
  attributesBefore_ = decoder_.replies().primaryAttributes;
  send(queries());
  probeSentMs_ = nowMs();
}

void TtyConsole::takeReplies() {
  const int sync = decoder_.replies().synchronizedOutput;
  Renderer::Options options = renderer_.options();
  options.synchronizedOutput = sync == 1 || sync == 2;
  if (options.synchronizedOutput != renderer_.options().synchronizedOutput) renderer_.setOptions(options);
}

int TtyConsole::shownRows() const {
  return renderer_.terminalTooSmall() ? screen::kRows : renderer_.shownRows();
}

void TtyConsole::readSize() {
  winsize ws{};
  if (::ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols_ = ws.ws_col;
    rows_ = ws.ws_row;
  }
  renderer_.setTerminalSize(cols_, rows_);
}

void TtyConsole::send(std::string_view bytes) {
  if (!bytes.empty()) writeAllTo(out_, bytes.data(), bytes.size());
}

void TtyConsole::present(const screen::TextScreen& screen) {
  pending_ = Frame::of(screen);
  havePending_ = true;
  if (nowMs() - lastWriteMs_ >= kFrameIntervalMs) flush();
}

void TtyConsole::flush() {
  if (!havePending_ || suspended_ || showingOutput_) return;
  havePending_ = false;
  send(takeBackBytes() + renderer_.render(pending_));
  lastWriteMs_ = nowMs();
}

// After a program (or Ctrl+O): QORM's screen again, the cursor saved there so
// the end puts the shell's prompt after the program's output; what a program
// left set on the screen undone; the modes on. Kitty keeps key flags per
// screen, so they are pushed on this one.
std::string TtyConsole::takeBackBytes() {
  if (!onNormalScreen_) return "";
  onNormalScreen_ = false;
  modesSet_ = true;
  armRestore();
  return altScreen(true) + restore::screenModesOff() + modesOn();
}

// What a child program finds on the normal screen: the text screen as QORM
// showed it, in the terminal's own colours when it is blank (so the child's
// text matches the screen), the lines that were there pushed up into the
// scrollback first; the cursor shown at the text screen's cursor.
std::string TtyConsole::childScreen(const Frame& shown) const {
  std::string out;
  seq::appendCursorTo(out, 0, rows_ - 1);
  out.append(static_cast<size_t>(rows_), '\n');
  if (blankAttr(shown) >= 0) {
    out += seq::resetColours() + seq::eraseScreen();
    seq::appendCursorTo(out, shown.cursorCol, shown.cursorRow);
  } else {
    Renderer painter(renderer_.options());
    painter.setTerminalSize(cols_, rows_);
    out += painter.render(shown);
    const Viewport& v = painter.viewport();
    out += seq::resetColours();
    seq::appendCursorTo(out, v.col + shown.cursorCol, v.row + shown.cursorRow - v.firstRow);
  }
  return out + seq::cursorShown(true);
}

void TtyConsole::handleResize() {
  char drain[64];
  bool continued = false;
  ssize_t got;
  while ((got = ::read(g_winchRead, drain, sizeof drain)) > 0)
    continued = continued || std::memchr(drain, restore::kWakeAfterStop, static_cast<size_t>(got));
  // The shell drew on the terminal while the program was stopped.
  if (continued) renderer_.invalidate();
  readSize();
  resizePending_ = true;
  if (!suspended_ && !showingOutput_) {
    // Repaint what was last shown (or is about to be) at once.
    if (!havePending_) pending_ = renderer_.lastFrame();
    havePending_ = true;
    flush();
  }
}

bool TtyConsole::readInput(int timeoutMs) {
  pollfd fds[2] = {{in_, POLLIN, 0}, {g_winchRead, POLLIN, 0}};
  int n = ::poll(fds, g_winchRead >= 0 ? 2 : 1, timeoutMs);
  if (n < 0) return errno == EINTR;  // a signal: let the caller look again
  if (n == 0) return false;
  if (g_winchRead >= 0 && (fds[1].revents & POLLIN)) {
    handleResize();
    decoder_.tick(nowMs());
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[4096];
    ssize_t got = ::read(in_, buf, sizeof buf);
    if (got > 0) {
      decoder_.feed(std::string_view(buf, static_cast<size_t>(got)), nowMs());
      takeReplies();
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal has gone: end as a hangup would (restoring what can be).
      restore::restoreAll();
      ::raise(SIGHUP);
      std::_Exit(129);
    }
  }
  return true;
}

std::optional<Event> TtyConsole::waitEvent(int timeoutMs) {
  flush();
  int64_t end = timeoutMs >= 0 ? nowMs() + timeoutMs : -1;
  bool lookedOnce = false;
  for (;;) {
    decoder_.tick(nowMs());
    if (auto e = decoder_.next()) {
      // While only the too-small notice shows, input would act unseen: only
      // the way out it names is taken.
      if (renderer_.terminalTooSmall() && !std::holds_alternative<ResizeEvent>(*e)) {
        if (*e == Event{KeyEvent{.keyCode = kKeyEscape, .ch = 27}}) quitWhileTooSmall();
        continue;
      }
      if (isOutputScreenKey(*e) && !onNormalScreen_) {
        showOutputScreen();
        continue;
      }
      if (!mapMouse(*e)) continue;
      return e;
    }
    if (resizePending_) {
      resizePending_ = false;
      return ResizeEvent{cols_, rows_};
    }
    int64_t now = nowMs();
    int64_t wait = -1;
    if (end >= 0) {
      if (now >= end) {
        // A poll (timeout 0) still takes the input that is already waiting.
        if (!lookedOnce && readInput(0)) {
          lookedOnce = true;
          continue;
        }
        return std::nullopt;
      }
      wait = end - now;
    }
    if (auto deadline = decoder_.pollDeadline()) {
      int64_t untilDeadline = *deadline > now ? *deadline - now : 0;
      if (wait < 0 || untilDeadline < wait) wait = untilDeadline;
    }
    readInput(static_cast<int>(wait));
  }
}

// A mouse report's terminal cell as the text cell shown there. A press or a
// turn of the wheel on the border reaches nothing; a release or a move goes
// on (a drag may leave the screen).
bool TtyConsole::mapMouse(Event& e) const {
  auto* mouse = std::get_if<MouseEvent>(&e);
  if (!mouse) return true;
  int col = 0, row = 0;
  const bool onScreen = renderer_.screenCellAt(mouse->col, mouse->row, col, row);
  mouse->col = col;
  mouse->row = row;
  return onScreen || mouse->kind == MouseEvent::kRelease || mouse->kind == MouseEvent::kMove;
}

void TtyConsole::drainReplies(bool atEnd) {
  // Replies still on their way would reach the shell or the child as typed text.
  while (readInput(0)) {
  }
  if (!atEnd) return;
  while (decoder_.replies().primaryAttributes == attributesBefore_) {
    const int64_t left = probeSentMs_ + kProbeTimeoutMs - nowMs();
    if (left <= 0 || !readInput(static_cast<int>(left))) break;
  }
}

// Ctrl+O: the normal screen with what the last program printed, until a key
// (Ctrl+O again is one), as Midnight Commander shows it; then QORM's screen
// again, as it was.
void TtyConsole::showOutputScreen() {
  flush();
  modesSet_ = false;
  onNormalScreen_ = true;
  showingOutput_ = true;
  armRestore();
  send(modesOff() + altScreen(false));
  for (bool done = false; !done;) {
    decoder_.tick(nowMs());
    while (auto e = decoder_.next())
      if (std::holds_alternative<KeyEvent>(*e)) done = true;
    if (done) break;
    auto deadline = decoder_.pollDeadline();
    readInput(deadline ? static_cast<int>(std::max<int64_t>(0, *deadline - nowMs())) : -1);
  }
  showingOutput_ = false;
  renderer_.invalidate();
  if (!havePending_) pending_ = renderer_.lastFrame();
  havePending_ = true;
  flush();
}

void TtyConsole::suspend() {
  if (suspended_) return;
  flush();
  drainReplies(false);
  // Kitty's key flags belong to the screen they were pushed on: off there first.
  std::string out = (modesSet_ ? modesOff() : "") + (onNormalScreen_ ? "" : altScreen(false));
  modesSet_ = false;
  onNormalScreen_ = true;
  // A child writes from the program's text cursor (home after a clear), as on
  // DOS, not from wherever the last changed cell left the terminal's cursor.
  out += childScreen(renderer_.lastFrame());
  suspended_ = true;
  armRestore();
  send(out);
  ::tcsetattr(in_, TCSADRAIN, &saved_->attrs);
  raw_ = false;
  renderer_.invalidate();
}

void TtyConsole::resume() {
  if (!suspended_) return;
  suspended_ = false;
  enterRawMode();
  armRestore();
  send(restore::endControlString());  // the program may have left a control string open
  readSize();
  renderer_.invalidate();
}

void TtyConsole::writeThrough(std::string_view text) {
  flush();
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '\n') {
      out += "\r\n";
    } else if (c == '\r' || c == '\a' || c == '\b' || c == '\t') {
      out += c;  // carriage control, as DOS's teletype output treats it
    } else if (sendsUtf8(renderer_.options().charset)) {
      out += utf8Glyph(static_cast<uint8_t>(c), renderer_.options().charset);
    } else {
      out += narrowGlyph(static_cast<uint8_t>(c), false).ch;
    }
  }
  send(out);
  // The terminal's cursor and cells no longer match the last frame.
  renderer_.invalidate();
}

int64_t TtyConsole::nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace term
