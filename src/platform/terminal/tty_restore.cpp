#include "platform/terminal/tty_restore.h"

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
};

Slot g_slots[kOwners];
bool g_installed = false;

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL, SIGABRT};

void onFatalSignal(int sig) {
  int savedErrno = errno;
  restoreAll();
  // Die of the same signal with its default action, so the parent sees why.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
  errno = savedErrno;
}

void onExit() { restoreAll(); }

void installOnce() {
  if (g_installed) return;
  g_installed = true;
  std::atexit(onExit);
  for (int sig : kFatalSignals) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    // A signal the parent chose to ignore (nohup) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    for (int other : kFatalSignals) sigaddset(&sa.sa_mask, other);
    ::sigaction(sig, &sa, nullptr);
  }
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
  slot.armed = 1;
}

void disarm(Owner owner) {
  SignalBlock block;
  g_slots[static_cast<int>(owner)].armed = 0;
}

void restoreAll() noexcept {
  // Bytes innermost first (console, then session); the outermost saved
  // attributes win, as they are the ones the user's shell had.
  const Slot* attrs = nullptr;
  for (Slot& slot : g_slots) {
    if (!slot.armed) continue;
    writeAllTo(slot.fd, slot.bytes, slot.length);
    attrs = &slot;
  }
  if (attrs) ::tcsetattr(attrs->fd, TCSANOW, &attrs->saved);
  for (Slot& slot : g_slots) slot.armed = 0;
}

std::string_view inputModesOff() {
  // Kitty pop, modifyOtherKeys off, paste, mouse (reverse order), autowrap on,
  // cursor visible, colours reset.
  return "\x1b[<u\x1b[>4;0m\x1b[?2004l\x1b[?1006l\x1b[?1002l\x1b[?1000l"
         "\x1b[?7h\x1b[?25h\x1b[0m";
}

}  // namespace term::restore
