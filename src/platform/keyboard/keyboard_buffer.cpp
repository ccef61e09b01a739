#include "platform/keyboard/keyboard_buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// The buffer lives in one shared page made by the session (memfd) whose file
// descriptor every child inherits; its number travels in QORM_KBD_FD. Only one
// process of a session runs at a time (the others wait for it), so a plain ring
// is enough. Outside a session the buffer is private to the process.
namespace keyboard {
namespace {

constexpr const char* kEnvName = "QORM_KBD_FD";

struct Ring {
  uint32_t head;  // next key to take
  uint32_t count;
  unsigned char keys[kCapacity];
};

Ring g_private{};
Ring* g_ring = nullptr;

Ring* mapFd(int fd) {
  void* p = mmap(nullptr, sizeof(Ring), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<Ring*>(p);
}

// The variable may outlive the descriptor: a program of the session can pass
// it on to a process where that number now names another file. Only a page of
// the buffer's own size is taken, so no key lands in a stranger's file and no
// access runs past the end of a shorter one (a bus error).
bool isBufferPage(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(sizeof(Ring));
}

Ring* attachInherited() {
  const char* v = std::getenv(kEnvName);
  if (v == nullptr || *v == '\0') return nullptr;
  char* end = nullptr;
  long fd = std::strtol(v, &end, 10);
  if (*end != '\0' || fd < 0 || fd > INT32_MAX || !isBufferPage(static_cast<int>(fd))) return nullptr;
  return mapFd(static_cast<int>(fd));
}

// Any process of the session may have written anything into the page, so its
// head and count are brought back into the ring before every use; a count of
// 0xFFFFFFFF reads as a full buffer, not as four billion keys.
Ring& ring() {
  if (g_ring == nullptr) {
    g_ring = attachInherited();
    if (g_ring == nullptr) g_ring = &g_private;
  }
  Ring& r = *g_ring;
  if (r.head >= static_cast<uint32_t>(kCapacity)) r.head %= kCapacity;
  if (r.count > static_cast<uint32_t>(kCapacity)) r.count = kCapacity;
  return r;
}

}  // namespace

void initSession() {
  if (Ring* inherited = attachInherited()) {
    g_ring = inherited;
    return;
  }
  int fd = memfd_create("qorm-keyboard", 0);  // inherited across exec on purpose
  if (fd >= 0 && fd <= STDERR_FILENO) {
    // Started with a standard descriptor closed: the page must not stand in
    // for stdin, stdout or stderr, where commands would write over the keys.
    int high = fcntl(fd, F_DUPFD, STDERR_FILENO + 1);
    close(fd);
    fd = high;
  }
  if (fd < 0 || ftruncate(fd, sizeof(Ring)) != 0) {
    if (fd >= 0) close(fd);
    g_ring = &g_private;
    return;
  }
  Ring* shared = mapFd(fd);
  if (shared == nullptr) {
    close(fd);
    g_ring = &g_private;
    return;
  }
  std::memset(shared, 0, sizeof(Ring));
  g_ring = shared;
  setenv(kEnvName, std::to_string(fd).c_str(), 1);
}

bool push(unsigned char key) {
  Ring& r = ring();
  if (r.count >= static_cast<uint32_t>(kCapacity)) return false;
  r.keys[(r.head + r.count) % kCapacity] = key;  // both below 15: no overflow
  ++r.count;
  return true;
}

int pushText(std::string_view text) {
  int n = 0;
  for (char c : text) {
    if (!push(static_cast<unsigned char>(c))) break;
    ++n;
  }
  return n;
}

std::optional<unsigned char> pop() {
  Ring& r = ring();
  if (r.count == 0) return std::nullopt;
  unsigned char key = r.keys[r.head % kCapacity];
  r.head = (r.head + 1) % kCapacity;
  --r.count;
  return key;
}

bool empty() { return ring().count == 0; }

void clear() {
  Ring& r = ring();
  r.head = 0;
  r.count = 0;
}

}  // namespace keyboard
