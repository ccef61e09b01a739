#include "platform/dos/dir_parts.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dos/dir_cache.h"
#include "platform/dos/parallel.h"

namespace dos::cache {
namespace {

constexpr long kExt4Magic = 0xEF53;  // ext2 and ext3 too, which the ext4 driver serves alike
// Where a reader of a hash-ordered directory stands after its last entry.
constexpr int64_t kHashEnd = INT64_MAX;
constexpr size_t kBufferBytes = 16 * 1024;

bool hashOrdered(int fd) {
  struct statfs fs {};
  if (fstatfs(fd, &fs) != 0 || fs.f_type != kExt4Magic) return false;
  int flags = 0;
  return ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_INDEX_FL) != 0;
}

// A reader of its own: each open of the directory keeps its own place.
int openAgain(int dirFd, int64_t place) {
  int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0 && lseek(fd, place, SEEK_SET) != place) {
    close(fd);
    return -1;
  }
  return fd;
}

// A place an entry stands at, at or after `from`: where the second entry
// listed from there stands (as the first one's d_off tells), so a range can
// start there knowing its first entry's place. kHashEnd when nothing stands
// there; -1 when the directory cannot be read so.
int64_t entryPlaceFrom(int dirFd, int64_t from) {
  int fd = openAgain(dirFd, from);
  if (fd < 0) return -1;
  alignas(dirent64) char buffer[2048];
  const long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
  close(fd);
  if (n < 0) return -1;
  if (n == 0) return kHashEnd;
  return reinterpret_cast<const dirent64*>(buffer)->d_off;
}

// One thread's range of places, [begin, end). What its reader met at either
// end tells whether it joins up with its neighbours.
// (Its buffers are made before the threads start, so that the threads ask
// the allocator for nothing and the process gets no arena per thread.)
struct Range {
  int64_t begin = 0, end = kHashEnd;
  char first[256] = {};  // the entry at begin
  char next[256] = {};   // the entry at end, met after the last one taken
  bool ok = false;
  std::vector<char> buffer = std::vector<char>(kBufferBytes);
};

void copyName(char (&to)[256], const char* name) {
  const size_t n = strnlen(name, sizeof to - 1);
  std::memcpy(to, name, n);
  to[n] = 0;
}

// Each entry's place is the d_off of the one before it; the range's first
// entry stands at begin.
void readRange(int dirFd, size_t part, Range& range, const TakeEntry& take) {
  int fd = openAgain(dirFd, range.begin);
  if (fd < 0) return;
  std::vector<char>& buffer = range.buffer;
  int64_t place = range.begin, last = range.begin;
  bool first = true;
  for (bool reading = true; reading;) {
    const long n = syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
    if (n <= 0) {
      range.ok = n == 0 && range.end == kHashEnd;
      break;
    }
    for (long at = 0; at < n && reading;) {
      const auto* d = reinterpret_cast<const dirent64*>(buffer.data() + at);
      at += d->d_reclen;
      if (place < last) {  // not in the order of places after all
        reading = false;
      } else if (place >= range.end) {
        range.ok = place == range.end;
        copyName(range.next, d->d_name);
        reading = false;
      } else {
        if (first) copyName(range.first, d->d_name);
        first = false;
        if (!isDots(d->d_name)) take(part, d->d_name, d->d_type);
        last = place;
        place = d->d_off;
      }
    }
  }
  close(fd);
}

}  // namespace

size_t readInParts(int dirFd, size_t maxParts, const TakeEntry& take) {
  if (maxParts < 2 || !hashOrdered(dirFd)) return 0;
  // Hashes spread evenly, so evenly spaced places cut the directory into
  // ranges of about the same size.
  std::vector<int64_t> starts{0};
  for (size_t k = 1; k < maxParts; ++k) {
    const int64_t from = kHashEnd / int64_t(maxParts) * int64_t(k);
    const int64_t place = entryPlaceFrom(dirFd, from);
    if (place < from) return 0;
    if (place != kHashEnd) starts.push_back(place);
  }
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  std::vector<Range> ranges(starts.size());
  for (size_t k = 0; k < ranges.size(); ++k) {
    ranges[k].begin = starts[k];
    ranges[k].end = k + 1 < starts.size() ? starts[k + 1] : kHashEnd;
  }
  inParallel(ranges.size(), ranges.size(), [&](size_t k) { readRange(dirFd, k, ranges[k], take); });
  for (size_t k = 0; k < ranges.size(); ++k)
    if (!ranges[k].ok || (k > 0 && std::strcmp(ranges[k].first, ranges[k - 1].next) != 0)) return 0;
  return ranges.size();
}

}  // namespace dos::cache
