// Prints one line through each of the calls a program makes to print on
// stdout (printf, vprintf, their fortified forms, puts), as DOSBox prints
// its messages; built so that neither the compiler nor the C library's
// headers rewrite those calls into others.
#include <cstdarg>
#include <cstdio>

extern "C" int __printf_chk(int flag, const char* format, ...);
extern "C" int __vprintf_chk(int flag, const char* format, va_list args);

namespace {

void throughVprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
}

void throughVprintfChk(const char* format, ...) {
  va_list args;
  va_start(args, format);
  __vprintf_chk(1, format, args);
  va_end(args);
}

}  // namespace

int main() {
  printf("%s:%d\n", "printf", 1);
  throughVprintf("%s:%d\n", "vprintf", 2);
  __printf_chk(1, "%s:%d\n", "__printf_chk", 3);
  throughVprintfChk("%s:%d\n", "__vprintf_chk", 4);
  puts("puts:5");
  return 0;
}
