#include "platform/shell/console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/keyboard/keyboard_buffer.h"
#include "platform/shell/io.h"

namespace shell::detail {
namespace {

volatile sig_atomic_t gInterrupted = 0;
struct sigaction gReplaced {};  // what the catcher took the place of
bool gCatching = false;
termios gKeptModes{};  // the terminal's normal mode (keepTerminalModes)
bool gModesKept = false;

void onInterrupt(int sig, siginfo_t* info, void*) {
  if (info == nullptr || info->si_code == SI_KERNEL) {
    gInterrupted = 1;
    return;
  }
  // Sent by a process: handled as it was before the catcher.
  sigaction(sig, &gReplaced, nullptr);
  raise(sig);
}

struct sigaction catcherAction() {
  struct sigaction catcher {};
  catcher.sa_sigaction = onInterrupt;
  catcher.sa_flags = SA_SIGINFO;
  sigemptyset(&catcher.sa_mask);
  return catcher;
}

// Waits up to ms for a byte; false when none came.
bool readByteWithin(int fd, int ms, unsigned char& c) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return false;
  return read(fd, &c, 1) == 1;
}

// The rest of an escape sequence or of a UTF-8 character after its first byte.
void drainSequence(int fd) {
  unsigned char c;
  while (readByteWithin(fd, 30, c)) {
  }
}

// One byte; a signal that set the Ctrl+C flag gives kCtrlC, the end of the
// input nothing.
std::optional<unsigned char> readByte(int fd) {
  unsigned char c;
  for (;;) {
    ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) {
      if (interrupted()) return kCtrlC;
      continue;
    }
    if (n <= 0) return std::nullopt;
    if (c == kCtrlC) noteInterrupt();
    return c;
  }
}

// One key from a terminal in raw mode.
std::optional<unsigned char> keyFromTerminal(int fd) {
  RawInput raw(fd);
  std::optional<unsigned char> first = readByte(fd);
  if (!first) return std::nullopt;
  unsigned char c = *first;
  if (c == 0x1b) {
    unsigned char next;
    if (!readByteWithin(fd, 40, next)) return c;  // Esc alone
    drainSequence(fd);
    return 0;
  }
  if (c >= 0x80) {
    drainSequence(fd);
    return 0;
  }
  return c;
}

}  // namespace

void keepTerminalModes() {
  if (gModesKept || !isatty(STDIN_FILENO)) return;
  gModesKept = tcgetattr(STDIN_FILENO, &gKeptModes) == 0;
}

void restoreTerminalModes() {
  termios now{};
  if (!gModesKept || tcgetattr(STDIN_FILENO, &now) != 0) return;
  if (now.c_iflag == gKeptModes.c_iflag && now.c_oflag == gKeptModes.c_oflag &&
      now.c_lflag == gKeptModes.c_lflag && std::memcmp(now.c_cc, gKeptModes.c_cc, sizeof now.c_cc) == 0)
    return;
  // Held off: a process outside the terminal's foreground would be stopped by it.
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &gKeptModes);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void noteInterrupt() { gInterrupted = 1; }

void outUntilInterrupted(std::string_view text) {
  constexpr std::size_t kPiece = 4096;
  for (std::size_t at = 0; at < text.size() && !interrupted(); at += kPiece) out(text.substr(at, kPiece));
}
bool interrupted() { return gInterrupted != 0; }
void clearInterrupt() { gInterrupted = 0; }

InterruptCatcher::InterruptCatcher() {
  if (gCatching) return;  // an outer one is in place
  struct sigaction catcher = catcherAction();
  sigaction(SIGINT, &catcher, &gReplaced);
  gCatching = installed_ = true;
}

InterruptCatcher::~InterruptCatcher() {
  if (!installed_) return;
  sigaction(SIGINT, &gReplaced, nullptr);
  gCatching = false;
}

InterruptsToChild::InterruptsToChild() {
  if (!gCatching) return;
  sigaction(SIGINT, &gReplaced, nullptr);
  swapped_ = true;
}

InterruptsToChild::~InterruptsToChild() {
  if (!swapped_) return;
  struct sigaction catcher = catcherAction();
  sigaction(SIGINT, &catcher, nullptr);
}

RawInput::RawInput(int fd) : fd_(fd) {
  if (!isatty(fd) || tcgetattr(fd, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  active_ = tcsetattr(fd, TCSANOW, &raw) == 0;
  raw_ = raw;
}

void RawInput::again() {
  if (active_) tcsetattr(fd_, TCSANOW, &raw_);
}

RawInput::~RawInput() {
  if (active_) tcsetattr(fd_, TCSANOW, &saved_);
}

bool readDosText(std::string& bytes) {
  termios saved{};
  bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (tty) {
    termios t = saved;
    t.c_cc[VSUSP] = _POSIX_VDISABLE;  // Ctrl+Z is the text's end, as on DOS
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
  }
  bool complete = true;
  char buf[65536];
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) {
      if (!interrupted()) continue;
      complete = false;
      break;
    }
    if (n <= 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    if (std::memchr(buf, 0x1A, static_cast<std::size_t>(n)) != nullptr) break;
  }
  if (tty) {
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    // Keys typed ahead while the prompt had the terminal raw came without the
    // terminal's CR to LF: their Enter ends a line all the same.
    if ((saved.c_iflag & ICRNL) && !(saved.c_iflag & IGNCR)) std::replace(bytes.begin(), bytes.end(), '\r', '\n');
    bytes = typedOnTerminal(bytes);  // DOS text is CP437, as the prompt's own line is
  }
  return complete;
}

std::optional<unsigned char> readKey() {
  if (std::optional<unsigned char> key = keyboard::pop()) {
    if (*key == kCtrlC) noteInterrupt();
    return key;
  }
  if (isatty(STDIN_FILENO)) return keyFromTerminal(STDIN_FILENO);
  return readByte(STDIN_FILENO);
}

std::optional<unsigned char> readKeyWithin(int ms) {
  if (!keyboard::empty()) return readKey();
  // Raw while waiting, so that a typed key arrives without its Enter.
  RawInput raw(STDIN_FILENO);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
    if (ready > 0) return readKey();
    if (ready < 0 && errno == EINTR) {
      if (interrupted()) return kCtrlC;
      continue;
    }
    return std::nullopt;  // the time ran out, or the input cannot be polled
  }
}

std::optional<unsigned char> readConsoleKey() {
  if (std::optional<unsigned char> key = keyboard::pop()) return key;
  int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<unsigned char> key = keyFromTerminal(fd);
  close(fd);
  return key;
}

char ask(std::string_view question, std::string_view choices, char onCancel) {
  out(question);
  for (;;) {
    std::optional<unsigned char> key = readKey();
    if (!key) {
      out(kCrLf);
      return onCancel;
    }
    if (*key == kCtrlC) {
      out("^C");
      out(kCrLf);
      return onCancel;
    }
    char c = static_cast<char>(std::toupper(*key));
    if (c != 0 && choices.find(c) != std::string_view::npos) {
      out(std::string(1, c));
      out(kCrLf);
      return c;
    }
  }
}

int terminalRows(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 1) return ws.ws_row;
  return 25;
}

int terminalCols(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1) return ws.ws_col;
  return 80;
}

}  // namespace shell::detail
