#include "platform/shell/batch_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/shell/io.h"

namespace shell::detail {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr std::size_t kMaxKept = 32;
// A change within the same tick of the file system's clock leaves the times
// as they were; a file or directory changed this recently is read anew.
constexpr int64_t kSettledNanos = 50'000'000;

int64_t nanos(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

struct Stamp {
  uint64_t dev = 0, ino = 0, size = 0;
  int64_t mtime = 0, ctime = 0;
  bool operator==(const Stamp&) const = default;
};

// The stamp of a settled host file or directory, from its stat; nothing when
// it changed just now.
std::optional<Stamp> settled(const struct stat& st) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  int64_t latest = std::max(nanos(st.st_mtim), nanos(st.st_ctim));
  if (latest >= nanos(now) - kSettledNanos) return std::nullopt;
  return Stamp{uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size), nanos(st.st_mtim),
               nanos(st.st_ctim)};
}

// A batch file's directory, kept open, so that looking at the file and the
// directory costs a stat of one name and of an open handle, not two walks
// down the whole path.
class DirHandle {
 public:
  DirHandle() = default;
  explicit DirHandle(const std::string& dir) : fd_(open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
  DirHandle(DirHandle&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  DirHandle& operator=(DirHandle&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  DirHandle(const DirHandle&) = delete;
  DirHandle& operator=(const DirHandle&) = delete;
  ~DirHandle() {
    if (fd_ >= 0) close(fd_);
  }
  std::optional<Stamp> settledSelf() const {
    struct stat st {};
    return fd_ >= 0 && fstat(fd_, &st) == 0 ? settled(st) : std::nullopt;
  }
  std::optional<Stamp> settledEntry(const std::string& name) const {
    struct stat st {};
    return fd_ >= 0 && fstatat(fd_, name.c_str(), &st, 0) == 0 ? settled(st) : std::nullopt;
  }

 private:
  int fd_ = -1;
};

struct Text {
  DirHandle dir;
  std::string hostPath, name;                // name: the host name in dir
  std::optional<Stamp> fileStamp, dirStamp;  // nothing: not settled when read, read anew next time
  std::string bytes;                         // up to the first Ctrl+Z, which ctrlZ marks
  bool ctrlZ = false;
  std::optional<std::unordered_map<std::string, std::size_t>> labels;
  unsigned looks = 0;                 // lines read from this version
  int fileWatch = -1, dirWatch = -1;  // change notification, once the file has been read long
  bool changed = false;               // an event for either came since
  uint64_t askedAt = 0;               // the change count and the time the host was last asked
  int64_t askedNanos = 0;
};

std::unordered_map<std::string, Text> gTexts;  // by full DOS path

// --- Change notification --------------------------------------------------------
// For a file read line after line for long (a long batch file, a loop), a
// look at the pending events replaces the two stats of every line. Not at
// once: ending a process that made a notification handle waits several
// milliseconds for the kernel, more than the stats of a short batch file cost.
// The handle belongs to the process that made it: a forked copy shares its
// events, so it makes its own.
constexpr unsigned kLooksBeforeWatching = 2000;
int gNotify = -2;               // -2: none made yet, -1: unavailable
bool gNotifyInherited = false;  // set in a forked copy

void noteFork() { gNotifyInherited = true; }

int notifyFd() {
  if (gNotify >= 0 && gNotifyInherited) {
    close(gNotify);
    gNotify = -2;
    for (auto& [path, t] : gTexts) t.fileWatch = t.dirWatch = -1;
  }
  if (gNotify == -2) {
    gNotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (gNotify >= 0 && gNotify <= STDERR_FILENO) {
      // Keep a closed standard descriptor's number for a redirection's file.
      int high = fcntl(gNotify, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      close(gNotify);
      gNotify = high;
    }
    static bool hooked = pthread_atfork(nullptr, nullptr, noteFork) == 0;
    (void)hooked;
    gNotifyInherited = false;
  }
  return gNotify;
}

void drainEvents() {
  if (gNotify < 0) return;
  int fd = notifyFd();
  if (fd < 0) return;
  alignas(inotify_event) char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
    for (ssize_t off = 0; off < n;) {
      auto* ev = reinterpret_cast<inotify_event*>(buf + off);
      for (auto& [path, t] : gTexts)
        if ((ev->mask & IN_Q_OVERFLOW) || ev->wd == t.fileWatch || ev->wd == t.dirWatch) t.changed = true;
      off += ssize_t(sizeof(inotify_event) + ev->len);
    }
  }
}

// Watches the file and its directory; the stamps are looked at once more
// afterwards, so a change before the watches began is not missed.
void watch(Text& t) {
  int fd = notifyFd();
  if (fd < 0) return;
  drainEvents();
  std::size_t slash = t.hostPath.rfind('/');
  std::string dir = slash == 0 ? "/" : t.hostPath.substr(0, slash);
  int file = inotify_add_watch(fd, t.hostPath.c_str(),
                               IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF);
  int parent = inotify_add_watch(fd, dir.c_str(),
                                 IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF |
                                     IN_DELETE_SELF | IN_ONLYDIR);
  if (file < 0 || parent < 0) return;  // stamps it stays
  t.fileWatch = file;
  t.dirWatch = parent;
  t.changed = t.dir.settledEntry(t.name) != t.fileStamp || t.dir.settledSelf() != t.dirStamp;
}

// --- When to ask ------------------------------------------------------------
// Lines that change no file cannot change the batch file; only another
// process can, and a change it makes is seen within this long.
constexpr int64_t kAskAtLeastEveryNanos = 10'000'000;
uint64_t gChanges = 1;  // counts noteFilesMayHaveChanged

int64_t coarseNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return nanos(now);
}

// True when the host need not be asked: nothing that changes files ran
// since the last time, and that was just now.
bool askedJustNow(const Text& t) {
  return t.askedAt == gChanges && coarseNanos() - t.askedNanos < kAskAtLeastEveryNanos;
}

bool stillCurrent(Text& t) {
  if (!t.changed && askedJustNow(t)) return true;
  t.askedAt = gChanges;
  t.askedNanos = coarseNanos();
  if (t.fileWatch >= 0) {
    drainEvents();
    if (t.fileWatch >= 0) return !t.changed;  // (a forked copy has forgotten the watches)
  }
  if (!t.fileStamp || !t.dirStamp) return false;
  if (t.dir.settledEntry(t.name) != t.fileStamp || t.dir.settledSelf() != t.dirStamp) return false;
  if (++t.looks == kLooksBeforeWatching) watch(t);
  return !t.changed;
}

bool load(const std::string& dosPath, Text& t) {
  std::optional<std::string> host = dos::toHost(dosPath);
  if (!host) return false;
  std::size_t slash = host->rfind('/');
  t = Text{};
  t.dir = DirHandle(slash == 0 ? "/" : host->substr(0, slash));
  t.hostPath = *host;
  t.name = host->substr(slash + 1);
  // Stamps first: a change while reading then makes the next look read again.
  t.fileStamp = t.dir.settledEntry(t.name);
  t.dirStamp = t.dir.settledSelf();
  int fd = open(host->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) t.bytes.append(buf, static_cast<std::size_t>(n));
  close(fd);
  std::size_t end = t.bytes.find(kCtrlZ);
  if (end != std::string::npos) {
    t.bytes.resize(end);
    t.ctrlZ = true;
  }
  t.askedAt = gChanges;
  t.askedNanos = coarseNanos();
  return true;
}

Text* textOf(const std::string& dosPath) {
  auto it = gTexts.find(dosPath);
  if (it != gTexts.end() && stillCurrent(it->second)) return &it->second;
  if (it == gTexts.end()) {
    if (gTexts.size() >= kMaxKept) {
      gTexts.clear();
      if (gNotify >= 0) close(gNotify);  // and every watch with it
      gNotify = -2;
    }
    it = gTexts.emplace(dosPath, Text{}).first;
  }
  if (!load(dosPath, it->second)) {
    gTexts.erase(it);
    return nullptr;
  }
  return &it->second;
}

// The name a label line gives: its first word after the colon, blanks
// before it skipped, the line end after it dropped.
std::string labelOf(std::string_view line) {
  std::size_t b = 0;
  while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
  std::size_t e = b;
  while (e < line.size() && line[e] != ' ' && line[e] != '\t') ++e;
  std::string_view word = line.substr(b, e - b);
  while (!word.empty() && (word.back() == '\r' || word.back() == '\n')) word.remove_suffix(1);
  return upper(word.substr(0, 8));
}

// Every label of the text with the offset after its line; of labels with one
// name the first counts, as a search from the top would find it.
std::unordered_map<std::string, std::size_t> indexLabels(std::string_view bytes) {
  std::unordered_map<std::string, std::size_t> labels;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t nl = bytes.find('\n', pos);
    std::size_t next = nl == std::string_view::npos ? bytes.size() : nl + 1;
    std::string_view line = bytes.substr(pos, next - pos);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.empty() && line.front() == ':') {
      std::string name = labelOf(line.substr(1));
      if (!name.empty()) labels.emplace(std::move(name), next);
    }
    pos = next;
  }
  return labels;
}

}  // namespace

void noteFilesMayHaveChanged() { ++gChanges; }

bool readBatchLineAt(const std::string& dosPath, std::size_t offset, std::size_t maxLine, BatchLine& line) {
  const Text* t = textOf(dosPath);
  if (!t) return false;
  line = {};
  std::size_t i = offset;
  bool ended = false;
  for (; i < t->bytes.size() && !ended; ++i) {
    char c = t->bytes[i];
    ended = c == '\n';
    if (!ended && line.text.size() < maxLine) line.text += c;
  }
  line.consumed = i > offset ? i - offset : 0;
  line.ctrlZ = !ended && t->ctrlZ;
  return true;
}

LabelSearch findBatchLabel(const std::string& dosPath, const std::string& upperLabel, std::size_t& offset) {
  Text* t = textOf(dosPath);
  if (!t) return LabelSearch::kFileMissing;
  if (!t->labels) t->labels = indexLabels(t->bytes);
  auto it = t->labels->find(upperLabel);
  if (upperLabel.empty() || it == t->labels->end()) return LabelSearch::kNotFound;
  offset = it->second;
  return LabelSearch::kFound;
}

}  // namespace shell::detail
