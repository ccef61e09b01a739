// Preloaded into a DOSBox that draws its screen in the terminal (SDL 1.2's
// caca driver), for two things that driver gets wrong there.
//
// Messages: DOSBox prints its own ("CONFIG:Loading primary settings...",
// "MIDI:Opened device:none") with printf and puts on stdout, where the
// terminal's drawing library draws the screen with its own writes. What
// printf and puts would put on a terminal goes to stderr instead, which QORM
// points at the run's log; output to a pipe or a file stays on stdout.
//
// Keys: a terminal sends characters, and libcaca reports each as a press
// that is never released. SDL passes on only the code's low byte (the
// arrows apart) and drops a press of a key it holds as pressed, so every key
// typed stayed held down in DOSBox (the DOS program got the last one over
// and over), the same key typed again was lost, and a capital, a shifted
// sign, a Ctrl letter, a function key, Home, End, Page Up, Page Down and
// Insert never came. Each key libcaca reports is handed to SDL here as the
// keys of a PC keyboard (US layout) that type it, pressed and released:
// Shift, Ctrl or Alt around the key itself where it needs them.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

extern "C" int __vfprintf_chk(FILE* stream, int flag, const char* format, va_list args);

namespace {

// --- Messages ------------------------------------------------------------------

FILE* messages() { return isatty(STDOUT_FILENO) == 1 ? stderr : stdout; }

// --- Keys ----------------------------------------------------------------------

// libcaca's events as its compatibility interface (the one SDL 1.2 uses)
// reports them: the kind in the top byte, the key below.
constexpr unsigned kCacaKeyPress = 0x01000000;
constexpr unsigned kCacaKeyRelease = 0x02000000;
constexpr unsigned kCacaKeyMask = 0x00ffffff;
// libcaca's codes of the keys that are no characters.
constexpr unsigned kCacaUp = 0x111, kCacaF1 = 0x11a, kCacaF15 = 0x128;

// SDL 1.2's keyboard event, as its ABI lays it out, in a buffer as large as
// any SDL_Event (SDL_PushEvent copies a whole one).
struct SdlKeysym {
  std::uint8_t scancode;
  int sym;
  int mod;
  std::uint16_t unicode;
};
struct SdlKeyboardEvent {
  std::uint8_t type;
  std::uint8_t which;
  std::uint8_t state;
  SdlKeysym keysym;
};
union SdlEvent {
  SdlKeyboardEvent key;
  unsigned char bytes[64];
};
constexpr std::uint8_t kSdlKeyDown = 2, kSdlKeyUp = 3;
constexpr int kSdlkEscape = 27, kSdlkDelete = 127, kSdlkF1 = 282;

// The modifier keys a PC key is typed with: SDL's key and modifier flag of each.
struct Modifier {
  int sym;
  int flag;
};
constexpr Modifier kShift{304, 0x0001}, kCtrl{306, 0x0040}, kAlt{308, 0x0100};

// The PC key that types a key libcaca reported, with the modifier keys held
// around it (flags of kShift, kCtrl, kAlt); sym 0 when there is none.
struct PcKey {
  int sym = 0;
  int mods = 0;
};

// The unshifted key under a shifted sign of the US layout; 0 for any other.
int unshifted(unsigned ch) {
  constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
  constexpr std::string_view kBase = "`1234567890-=[]\\;',./";
  const std::size_t at = kShifted.find(static_cast<char>(ch));
  return ch < 0x80 && at != std::string_view::npos ? kBase[at] : 0;
}

PcKey pcKey(unsigned key) {
  if (key >= kCacaUp && key < kCacaF1) {
    // Up, Down, Left, Right, Insert, Home, End, Page Up, Page Down in SDL's codes.
    constexpr int kSdl[] = {273, 274, 276, 275, 277, 278, 279, 280, 281};
    return {kSdl[key - kCacaUp], 0};
  }
  if (key >= kCacaF1 && key <= kCacaF15) return {kSdlkF1 + static_cast<int>(key - kCacaF1), 0};
  if (key == 0x7f) return {kSdlkDelete, 0};
  if (key == 0x08 || key == 0x09 || key == 0x0d || key == 0x1b) return {static_cast<int>(key), 0};
  if (key >= 0x01 && key <= 0x1a) return {static_cast<int>('a' + key - 1), kCtrl.flag};
  if (key >= 'A' && key <= 'Z') return {static_cast<int>(key - 'A' + 'a'), kShift.flag};
  if (int base = unshifted(key); base != 0) return {base, kShift.flag};
  if (key >= 0x20 && key < 0x7f) return {static_cast<int>(key), 0};
  return {};
}

// The key a press event of libcaca's types; none for any other event.
PcKey pressed(unsigned event) { return (event & kCacaKeyPress) ? pcKey(event & kCacaKeyMask) : PcKey{}; }

using PushEvent = int (*)(SdlEvent*);

constexpr long long kKeyGap = 10000;  // microseconds

long long nowMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

void push(PushEvent pushEvent, std::uint8_t type, int sym, int mods) {
  SdlEvent e;
  std::memset(&e, 0, sizeof e);
  e.key.type = type;
  e.key.state = type == kSdlKeyDown ? 1 : 0;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mods;
  pushEvent(&e);
}

void typeKey(PushEvent pushEvent, PcKey k) {
  constexpr Modifier kOrder[] = {kCtrl, kAlt, kShift};
  for (const Modifier& m : kOrder)
    if (k.mods & m.flag) push(pushEvent, kSdlKeyDown, m.sym, k.mods);
  push(pushEvent, kSdlKeyDown, k.sym, k.mods);
  push(pushEvent, kSdlKeyUp, k.sym, k.mods);
  for (int i = 2; i >= 0; --i)
    if (k.mods & kOrder[i].flag) push(pushEvent, kSdlKeyUp, kOrder[i].sym, 0);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int vprintf(const char* format, va_list args) {
  return vfprintf(messages(), format, args);
}

__attribute__((visibility("default"))) int printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vfprintf(messages(), format, args);
  va_end(args);
  return n;
}

// The forms a program built with _FORTIFY_SOURCE calls.
__attribute__((visibility("default"))) int __vprintf_chk(int flag, const char* format, va_list args) {
  return __vfprintf_chk(messages(), flag, format, args);
}

__attribute__((visibility("default"))) int __printf_chk(int flag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = __vfprintf_chk(messages(), flag, format, args);
  va_end(args);
  return n;
}

__attribute__((visibility("default"))) int puts(const char* text) {
  FILE* to = messages();
  return fputs(text, to) < 0 || fputc('\n', to) == EOF ? EOF : 1;
}

// SDL asks libcaca for its next event here. A key is typed into SDL's queue
// as PC keys and not returned; any other event goes to SDL as it came. A
// terminal sends Alt with a key as Esc and the key at once: an Esc with a key
// right behind it is that key with Alt. Keys go at most one per kKeyGap:
// DOSBox's keyboard buffer holds 32 scan codes (a shifted key takes four),
// and keys pasted at once would overflow it.
__attribute__((visibility("default"))) unsigned __caca0_get_event(unsigned mask, int timeout) {
  using GetEvent = unsigned (*)(unsigned, int);
  static const auto getEvent = reinterpret_cast<GetEvent>(dlsym(RTLD_NEXT, "__caca0_get_event"));
  static const auto pushEvent = reinterpret_cast<PushEvent>(dlsym(RTLD_DEFAULT, "SDL_PushEvent"));
  static long long lastKey = 0;
  if (getEvent == nullptr) return 0;
  if (pushEvent != nullptr && nowMicroseconds() - lastKey < kKeyGap) return 0;
  for (;;) {
    const unsigned event = getEvent(mask, timeout);
    if (pushEvent == nullptr || (event & (kCacaKeyPress | kCacaKeyRelease)) == 0) return event;
    PcKey k = pressed(event);
    if (k.sym == 0) continue;
    unsigned after = 0;
    if (k.sym == kSdlkEscape && k.mods == 0) {
      after = getEvent(mask, 0);
      if (PcKey next = pressed(after); next.sym != 0 && next.sym != kSdlkEscape) {
        k = {next.sym, next.mods | kAlt.flag};
        after = 0;
      }
    }
    typeKey(pushEvent, k);
    if (PcKey again = pressed(after); again.sym != 0) typeKey(pushEvent, again);  // Esc, Esc
    lastKey = nowMicroseconds();
    return (after & (kCacaKeyPress | kCacaKeyRelease)) == 0 ? after : 0;
  }
}

}  // extern "C"
