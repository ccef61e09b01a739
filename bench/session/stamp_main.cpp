// A stand-in player for the session benchmark: its first act writes the
// time (CLOCK_REALTIME, nanoseconds) to the file BENCH_STAMP names, then it ends.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const char* file = std::getenv("BENCH_STAMP");
  if (file == nullptr || *file == '\0') return 0;
  char text[32];
  int n = std::snprintf(text, sizeof text, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 1;
  ssize_t written = write(fd, text, static_cast<size_t>(n));
  close(fd);
  return written == n ? 0 : 1;
}
