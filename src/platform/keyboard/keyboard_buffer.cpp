#include "platform/keyboard/keyboard_buffer.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/process/process.h"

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

// Only a session file of the page's own size is taken: another one of the
// session's files under a reused number is no buffer, and a shorter file would
// fault (a bus error) at the first key.
Ring* attachInherited() {
  const int fd = process::sessionFile(kEnvName);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size != static_cast<off_t>(sizeof(Ring))) return nullptr;
  return mapFd(fd);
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
  g_ring = &g_private;
  unsetenv(kEnvName);  // a stale number must not pass for the new page
  process::keepSessionFile(kEnvName, "qorm-keyboard");
  const int fd = process::sessionFile(kEnvName);
  if (fd < 0) return;
  Ring* shared = ftruncate(fd, sizeof(Ring)) == 0 ? mapFd(fd) : nullptr;
  if (shared == nullptr) {
    close(fd);
    unsetenv(kEnvName);
    return;
  }
  std::memset(shared, 0, sizeof(Ring));
  g_ring = shared;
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
