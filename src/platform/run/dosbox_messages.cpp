// Preloaded into a DOSBox that draws its screen in the terminal. DOSBox prints
// its messages ("CONFIG:Loading primary settings...", "MIDI:Opened
// device:none") with printf and puts on stdout, and the terminal's drawing
// library draws the screen on that same descriptor, with its own writes. Here
// what printf and puts would put on a terminal goes to stderr, which QORM
// points at the run's log; output to a pipe or a file stays on stdout.
#undef _FORTIFY_SOURCE
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

extern "C" int __vfprintf_chk(FILE* stream, int flag, const char* format, va_list args);

namespace {

FILE* messages() { return isatty(STDOUT_FILENO) == 1 ? stderr : stdout; }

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

}  // extern "C"
