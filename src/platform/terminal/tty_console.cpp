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

#include "platform/terminal/cp437.h"
#include "platform/terminal/session_screen.h"
#include "platform/terminal/tty_device.h"
#include "platform/terminal/tty_restore.h"

namespace term {

namespace {

constexpr int kFrameIntervalMs = 33;   // about 30 frames a second during long work
constexpr int kProbeTimeoutMs = 300;   // how long to wait for the terminal's answers
constexpr char kAltScreenOn[] = "\x1b[?1049h";
constexpr char kAltScreenOff[] = "\x1b[?1049l";
// Meta sends Esc (xterm's mode 1036, its earlier state saved first, as an
// eight-bit Meta turns Alt+X into a typed letter); autowrap off; mouse clicks,
// drags and SGR reports; bracketed paste; the strongest key reports the
// terminal has: modifyOtherKeys level 2 (Ctrl+I apart from Tab, Alt and Ctrl
// with any key), and kitty's disambiguated keys, which take precedence where a
// terminal has both. All undone by restore::inputModesOff.
constexpr char kInputModesOn[] =
    "\x1b[?1036s\x1b[?1036h"
    "\x1b[?7l\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[?2004h\x1b[>4;2m\x1b[>1u";
// After a program: the alternate screen again (1047, a no-op where it is
// still on; 1049 would save the cursor again, and the shell's cursor would not
// come back at the end) and the screen's modes as the frames rely on them.
// That homes the cursor, so it goes out with the next (full) frame: text
// written through after the program still follows the program's output.
std::string TakeBackBytes() { return "\x1b[?1047h" + std::string(restore::screenModesOff()); }
// Synchronized output supported? Meta as Esc taken, or eight-bit Meta? Kitty
// flags? Then DA1, which every terminal answers, so its reply tells that the
// others have come if they ever will.
constexpr char kQueries[] = "\x1b[?2026$p\x1b[?1036$p\x1b[?1034$p\x1b[?u\x1b[c";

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
  // A program the session ran before this one (an emulator from Q$$.BAT) may
  // have left a control string open.
  send(std::string(restore::kEndControlString) + (insideSession_ ? "" : kAltScreenOn) + modesOn());
  probeTerminal();
  readSize();
}

TtyConsole::~TtyConsole() {
  if (!suspended_) {
    flush();
    drainReplies();
    leaveRawMode();
  }
  if (!insideSession_) send(kAltScreenOff);
  restore::disarm(restore::Owner::kConsole);
  ::sigaction(SIGWINCH, &g_oldWinch, nullptr);
  if (g_winchRead >= 0) ::close(g_winchRead);
  if (g_winchWrite >= 0) ::close(g_winchWrite);
  g_winchRead = g_winchWrite = -1;
  if (ownsFd_) ::close(in_);
}

std::string TtyConsole::modesOn() const { return kInputModesOn; }

std::string TtyConsole::modesOff() const { return std::string(restore::inputModesOff()); }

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
  // What a signal or exit must undo from here on.
  std::string reset = modesOff() + (insideSession_ ? "" : kAltScreenOff);
  restore::arm(restore::Owner::kConsole, out_, reset, saved_->attrs);
  // After an outside stop: raw again, the modes again, and a full repaint.
  std::string resume = (insideSession_ ? "" : kAltScreenOn) + modesOn();
  restore::armResume(restore::Owner::kConsole, resume, &raw, g_winchWrite);
}

void TtyConsole::leaveRawMode() {
  send(modesOff());
  ::tcsetattr(in_, TCSADRAIN, &saved_->attrs);
  // Cooked again but maybe still on our alternate screen: a signal now only
  // needs to leave that.
  restore::arm(restore::Owner::kConsole, out_,
               insideSession_ ? "" : std::string(restore::kEndControlString) + kAltScreenOff, saved_->attrs);
}

void TtyConsole::probeTerminal() {
  const int before = decoder_.replies().primaryAttributes;
  send(kQueries);
  answersQueries_ = awaitPrimaryAttributes(before);
  int sync = decoder_.replies().synchronizedOutput;
  Renderer::Options options = renderer_.options();
  options.synchronizedOutput = sync == 1 || sync == 2;
  renderer_.setOptions(options);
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
  if (!havePending_ || suspended_) return;
  havePending_ = false;
  send((takeBackPending_ ? TakeBackBytes() : "") + renderer_.render(pending_));
  takeBackPending_ = false;
  lastWriteMs_ = nowMs();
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
  if (!suspended_) {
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
      // While only the too-small notice shows, input would act unseen.
      if (renderer_.terminalTooSmall() && !std::holds_alternative<ResizeEvent>(*e)) continue;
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

bool TtyConsole::awaitPrimaryAttributes(int before) {
  const int64_t end = nowMs() + kProbeTimeoutMs;
  while (decoder_.replies().primaryAttributes == before) {
    int64_t left = end - nowMs();
    if (left <= 0 || !readInput(static_cast<int>(left))) break;
  }
  return decoder_.replies().primaryAttributes > before;
}

void TtyConsole::drainReplies() {
  // Replies still on their way would reach the shell or the child as typed text.
  if (answersQueries_) {
    const int before = decoder_.replies().primaryAttributes;
    send("\x1b[c");
    awaitPrimaryAttributes(before);
  } else {
    while (readInput(0)) {
    }
  }
}

void TtyConsole::suspend() {
  if (suspended_) return;
  flush();
  // A child writes from the program's text cursor (home after a clear), as on
  // DOS, not from wherever the last changed cell left the terminal's cursor.
  const Frame& shown = renderer_.lastFrame();
  send("\x1b[" + std::to_string(shown.cursorRow + 1) + ";" + std::to_string(shown.cursorCol + 1) + "H");
  drainReplies();
  leaveRawMode();
  suspended_ = true;
  renderer_.invalidate();
}

void TtyConsole::resume() {
  if (!suspended_) return;
  suspended_ = false;
  enterRawMode();
  send(std::string(restore::kEndControlString) + modesOn());
  takeBackPending_ = true;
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
    } else if (renderer_.options().charset == Charset::kUtf8) {
      out += cp437ToUtf8(static_cast<uint8_t>(c));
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
