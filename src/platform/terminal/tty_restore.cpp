#include "platform/terminal/tty_restore.h"

#include "platform/process/process.h"
#include "platform/terminal/modes.h"
#include "platform/terminal/session_screen.h"
#include "platform/terminal/sequences.h"
#include "platform/terminal/tty_device.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace term::restore {

namespace {

constexpr int kOwners = 2;
constexpr size_t kMaxBytes = 512;

struct Slot {
  volatile sig_atomic_t armed = 0;
  int fd = -1;
  char bytes[kMaxBytes];
  size_t length = 0;
  termios saved{};
  // After a stop.
  volatile sig_atomic_t resumeArmed = 0;
  char resumeBytes[kMaxBytes];
  size_t resumeLength = 0;
  bool setsActive = false;
  termios active{};
  int wakeFd = -1;
  // Without active attributes of its own: the ones a program run from QORM
  // had set when the stop came, when they differ from the saved ones.
  bool setsFound = false;
  termios found{};
};

Slot g_slots[kOwners];
bool g_installed = false;

// In a program of a session: what leaves the session's screen when the session
// itself was killed outright (only a process below it is left to do it).
char g_sessionGoneBytes[kMaxBytes];
size_t g_sessionGoneLength = 0;
int g_sessionGoneFd = -1;

void restoreForGoneSession() noexcept {
  restoreAll();
  if (g_sessionGoneFd >= 0) writeAllTo(g_sessionGoneFd, g_sessionGoneBytes, g_sessionGoneLength);
}
bool g_jobCanStop = true;  // read once, before the handler can run

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                 SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Only the owners that come back after a stop are undone for one: a console
// that has handed the terminal to a child program leaves it to the child.
bool takesPart(const Slot& slot, bool forStop) { return slot.armed && (!forStop || slot.resumeArmed); }

void writeResetBytes(bool forStop) {
  for (Slot& slot : g_slots)
    if (takesPart(slot, forStop)) writeAllTo(slot.fd, slot.bytes, slot.length);
}

// The outermost saved attributes: the ones the user's shell had.
void restoreSavedAttributes(bool forStop) {
  const Slot* attrs = nullptr;
  for (Slot& slot : g_slots)
    if (takesPart(slot, forStop)) attrs = &slot;
  if (attrs) ::tcsetattr(attrs->fd, TCSANOW, &attrs->saved);
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The modes a program run from QORM set for itself (a player reading single
// keys) go back to it on continuing: the shell that got the terminal meanwhile
// set its own. Taken before the stop reaches anyone else, and only when they
// are not the saved ones, so QORM's own screen (which sets its modes again
// itself) is never put back to line mode by a later write.
void noteModesAtStop() {
  for (Slot& slot : g_slots) {
    slot.setsFound = false;
    if (!takesPart(slot, true) || slot.setsActive) continue;
    slot.setsFound = ::tcgetattr(slot.fd, &slot.found) == 0 && !sameModes(slot.found, slot.saved);
  }
}

void onStopSignal(int);

void installStopHandler() {
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sa.sa_flags = SA_RESTART;  // a wait or read under way goes on after the stop
  sigemptyset(&sa.sa_mask);
  for (int other : kFatalSignals) sigaddset(&sa.sa_mask, other);
  ::sigaction(SIGTSTP, &sa, nullptr);
}

// SIGTSTP from outside (Ctrl+Z is a key in raw mode): the terminal goes back to
// the shell while stopped, and the modes come back when the process continues.
void onStopSignal(int) {
  // Nothing would continue a stopped session: the stop is not taken (the
  // programs it reached are continued by the process waiting for them).
  if (!g_jobCanStop) return;
  int savedErrno = errno;
  noteModesAtStop();
  // A session leading its own job takes its programs along, so none keeps the
  // terminal in raw mode behind the shell's back.
  if (g_slots[static_cast<int>(Owner::kSession)].armed && ::getpgrp() == ::getpid())
    ::kill(0, SIGTSTP);
  writeResetBytes(true);
  restoreSavedAttributes(true);

  ::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  // Raised while still blocked, so it merges with a stop already pending from
  // the forwarding above: the process stops once, on unblocking, until SIGCONT.
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  installStopHandler();

  // The session first: it owns the alternate screen the console draws on.
  for (int i = kOwners - 1; i >= 0; --i) {
    Slot& slot = g_slots[i];
    if (!takesPart(slot, true)) continue;
    writeAllTo(slot.fd, slot.resumeBytes, slot.resumeLength);
    if (slot.setsActive) ::tcsetattr(slot.fd, TCSANOW, &slot.active);
    if (slot.setsFound) ::tcsetattr(slot.fd, TCSANOW, &slot.found);
    if (slot.wakeFd >= 0) {
      char wake = kWakeAfterStop;
      [[maybe_unused]] ssize_t n = ::write(slot.wakeFd, &wake, 1);
    }
  }
  errno = savedErrno;
}

void onExit() { restoreAll(); }

void installOnce() {
  if (g_installed) return;
  g_installed = true;
  g_jobCanStop = process::jobCanStop();
  std::atexit(onExit);
  // The signal passes on to the processes below first, then the terminal is put back.
  process::installFatalHandlers(&restoreAll);
  process::setSessionGoneCleanup(&restoreForGoneSession);
  struct sigaction oldStop {};
  ::sigaction(SIGTSTP, nullptr, &oldStop);
  if (oldStop.sa_handler != SIG_IGN) installStopHandler();
}

// Keeps the handlers from seeing a slot half written.
class SignalBlock {
 public:
  SignalBlock() {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalBlock() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

}  // namespace

void arm(Owner owner, int fd, std::string_view resetBytes, const termios& saved) {
  SignalBlock block;
  installOnce();
  Slot& slot = g_slots[static_cast<int>(owner)];
  slot.armed = 0;
  slot.fd = fd;
  slot.length = resetBytes.size() < kMaxBytes ? resetBytes.size() : kMaxBytes;
  std::memcpy(slot.bytes, resetBytes.data(), slot.length);
  slot.saved = saved;
  slot.resumeArmed = 0;
  slot.armed = 1;
  if (owner == Owner::kConsole && insideSession()) {
    const std::string leave = endControlString() + screenModesOff() + altScreen(false);
    g_sessionGoneLength = leave.size() < kMaxBytes ? leave.size() : kMaxBytes;
    std::memcpy(g_sessionGoneBytes, leave.data(), g_sessionGoneLength);
    g_sessionGoneFd = fd;
  }
}

void armResume(Owner owner, std::string_view resumeBytes, const termios* active, int wakeFd) {
  SignalBlock block;
  Slot& slot = g_slots[static_cast<int>(owner)];
  slot.resumeLength = resumeBytes.size() < kMaxBytes ? resumeBytes.size() : kMaxBytes;
  std::memcpy(slot.resumeBytes, resumeBytes.data(), slot.resumeLength);
  slot.setsActive = active != nullptr;
  if (active) slot.active = *active;
  slot.wakeFd = wakeFd;
  slot.resumeArmed = 1;
}

void disarm(Owner owner) {
  SignalBlock block;
  g_slots[static_cast<int>(owner)].armed = 0;
}

void restoreAll() noexcept {
  // Bytes innermost first (console, then session).
  writeResetBytes(false);
  restoreSavedAttributes(false);
  for (Slot& slot : g_slots) slot.armed = 0;
}

std::string endControlString() {
  const char* tmux = std::getenv("TMUX");
  const char* term = std::getenv("TERM");
  const std::string_view name = term ? term : "";
  const bool multiplexer =
      (tmux != nullptr && *tmux != '\0') || name.starts_with("tmux") || name.starts_with("screen");
  std::string out = "\x18";
  if (multiplexer) out += std::string(seq::kEsc) + "\\";
  return out;
}

std::string screenModesOff() {
  // Scroll region, origin mode, insert mode, the ASCII set in G0 and G0
  // shifted in, normal cursor keys, numeric keypad.
  return seq::csi("", 'r') + seq::privateMode(6, false) + seq::csi("4", 'l') + std::string(seq::kLineDrawingOff) + "\x0f" +
         seq::privateMode(1, false) + std::string(seq::kEsc) + ">";
}

}  // namespace term::restore
