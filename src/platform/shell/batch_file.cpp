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

// The stamp of a settled host file or directory; nothing when it is missing
// or changed just now.
std::optional<Stamp> settledStamp(const std::string& hostPath) {
  struct stat st{};
  if (stat(hostPath.c_str(), &st) != 0) return std::nullopt;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  int64_t latest = std::max(nanos(st.st_mtim), nanos(st.st_ctim));
  if (latest >= nanos(now) - kSettledNanos) return std::nullopt;
  return Stamp{uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size), nanos(st.st_mtim),
               nanos(st.st_ctim)};
}

std::string parentOf(const std::string& hostPath) {
  std::size_t slash = hostPath.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : hostPath.substr(0, slash);
}

struct Text {
  std::string hostPath;
  std::optional<Stamp> file, dir;  // nothing: not settled when read, read anew next time
  std::string bytes;               // up to the first Ctrl+Z, which ctrlZ marks
  bool ctrlZ = false;
  std::optional<std::unordered_map<std::string, std::size_t>> labels;
  int fileWatch = -1, dirWatch = -1;  // change notification, when the host gives it
  bool changed = false;               // an event for either came since the text was read
};

std::unordered_map<std::string, Text> gTexts;  // by full DOS path

// --- Change notification --------------------------------------------------------
// With the file and its directory watched, a look at the pending events
// replaces the two stats of every line. The handle belongs to the process that
// made it: a forked copy shares its events, so it makes its own.
int gNotify = -2;  // -2: none made yet, -1: unavailable
bool gNotifyInherited = false;  // set in a forked copy

void noteFork() { gNotifyInherited = true; }

void forgetWatches() {
  for (auto& [path, t] : gTexts) t.fileWatch = t.dirWatch = -1;
}

int notifyFd() {
  if (gNotify >= 0 && gNotifyInherited) {
    close(gNotify);
    gNotify = -2;
    forgetWatches();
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

void watch(Text& t) {
  drainEvents();  // what happened before is the old version's
  int fd = notifyFd();
  if (fd < 0) return;
  t.fileWatch = inotify_add_watch(fd, t.hostPath.c_str(),
                                  IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF);
  t.dirWatch = inotify_add_watch(fd, parentOf(t.hostPath).c_str(),
                                 IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF |
                                     IN_DELETE_SELF | IN_ONLYDIR);
  t.changed = false;
}

bool stillCurrent(Text& t) {
  if (t.fileWatch >= 0 && t.dirWatch >= 0) {
    drainEvents();
    if (t.fileWatch >= 0) return !t.changed;  // (a forked copy has forgotten the watches)
  }
  if (!t.file || !t.dir) return false;
  std::optional<Stamp> file = settledStamp(t.hostPath);
  return file == t.file && settledStamp(parentOf(t.hostPath)) == t.dir;
}

bool load(const std::string& dosPath, Text& t) {
  std::optional<std::string> host = dos::toHost(dosPath);
  if (!host) return false;
  // Watches and stamps first: a change while reading then makes the next look read again.
  t = Text{*host, settledStamp(*host), settledStamp(parentOf(*host)), {}, false, std::nullopt};
  watch(t);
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
