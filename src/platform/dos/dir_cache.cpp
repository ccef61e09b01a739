#include "platform/dos/dir_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/dos/host_status.h"

namespace dos::cache {
namespace {

constexpr size_t kMaxListings = 128;
// A directory changed this recently may change again within the same
// timestamp tick, which a stat would not show; such listings are watched.
constexpr int64_t kHotNanos = 2'000'000'000;

uint64_t gReads = 0;
uint64_t gUseClock = 0;
std::unordered_map<std::string, std::shared_ptr<Listing>> gListings;

int64_t nanos(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

Listing::Stamp stampOf(const struct stat& st) {
  return {uint64_t(st.st_dev), uint64_t(st.st_ino), nanos(st.st_mtim), nanos(st.st_ctim)};
}

bool operator==(const Listing::Stamp& a, const Listing::Stamp& b) {
  return a.dev == b.dev && a.ino == b.ino && a.mtime == b.mtime && a.ctime == b.ctime;
}

bool isHot(const struct stat& st) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Entries only change with the mtime; a recent ctime alone (chmod) is harmless.
  return nanos(st.st_mtim) >= nanos(now) - kHotNanos;
}

// --- Change notification for hot directories --------------------------------
int gNotifyFd = -2;  // -2: not tried yet, -1: unavailable
std::unordered_map<int, int> gWatchUsers;

int notifyFd() {
  if (gNotifyFd != -2) return gNotifyFd;
  gNotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (gNotifyFd >= 0 && gNotifyFd <= STDERR_FILENO) {
    // A process started with a standard descriptor closed: keep that number
    // free for the file a redirection opens, not a change-notification handle.
    int high = fcntl(gNotifyFd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(gNotifyFd);
    gNotifyFd = high;
  }
  return gNotifyFd;
}

int addWatch(const std::string& dir) {
  int fd = notifyFd();
  if (fd < 0) return -1;
  int wd = inotify_add_watch(fd, dir.c_str(),
                             IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                 IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
  if (wd >= 0) ++gWatchUsers[wd];
  return wd;
}

void releaseWatch(int wd) {
  if (wd < 0) return;
  auto it = gWatchUsers.find(wd);
  if (it == gWatchUsers.end()) return;
  if (--it->second == 0) {
    inotify_rm_watch(gNotifyFd, wd);
    gWatchUsers.erase(it);
  }
}

void markWatched(int wd, bool all) {
  for (auto& [dir, listing] : gListings)
    if (listing->watch >= 0 && (all || listing->watch == wd)) listing->dirty = true;
}

// Reads the pending change events and marks the listings they touch.
void drainEvents() {
  if (gNotifyFd < 0 || gWatchUsers.empty()) return;
  alignas(inotify_event) char buf[16384];
  for (;;) {
    ssize_t n = read(gNotifyFd, buf, sizeof buf);
    if (n <= 0) return;
    for (ssize_t off = 0; off < n;) {
      auto* ev = reinterpret_cast<inotify_event*>(buf + off);
      markWatched(ev->wd, (ev->mask & IN_Q_OVERFLOW) != 0);
      off += ssize_t(sizeof(inotify_event) + ev->len);
    }
  }
}

// --- Reading ----------------------------------------------------------------
// Kernel file systems that are not storage; a drive mapped on / must not lead
// into /proc or /sys.
bool isPseudoFsType(long type) {
  switch (static_cast<unsigned long>(type)) {
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x1cd1:      // devpts
    case 0x27e0eb:    // cgroup
    case 0x63677270:  // cgroup2
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x73636673:  // securityfs
    case 0x6165676c:  // pstore
    case 0xcafe4a11:  // bpf
    case 0x62656570:  // configfs
    case 0x65735543:  // fusectl
    case 0x19800202:  // mqueue
    case 0x42494e4d:  // binfmt_misc
    case 0xf97cff8c:  // selinuxfs
    case 0xde5e81e4:  // efivarfs
    case 0x6e736673:  // nsfs
      return true;
    default:
      return false;
  }
}

// devtmpfs reports the tmpfs type; only the mount table tells them apart.
bool isDevtmpfs(dev_t dev) {
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  std::string want = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, devField, word;
    fields >> id >> parent >> devField;
    if (devField != want) continue;
    while (fields >> word && word != "-") {}
    std::string fsType;
    fields >> fsType;
    if (fsType == "devtmpfs") return true;
  }
  return false;
}

bool isPseudoMount(int dirFd, const char* name, const struct stat& st, dev_t parentDev) {
  if (st.st_dev == parentDev) return false;
  int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // a mount we cannot even open is no use to show
  struct statfs fs{};
  bool pseudo = fstatfs(fd, &fs) == 0 &&
                (isPseudoFsType(fs.f_type) || (fs.f_type == 0x01021994 && isDevtmpfs(st.st_dev)));
  close(fd);
  return pseudo;
}

struct RawEntry {
  std::string name;
  uint8_t attr;
  bool isLink;
};

// Classifies one host entry; false for what DOS cannot show (devices, sockets,
// dangling links, kernel file systems).
bool classify(int dirFd, const dirent* de, dev_t parentDev, RawEntry& out) {
  unsigned char type = de->d_type;
  out.isLink = type == DT_LNK;
  if (type == DT_UNKNOWN) {
    struct stat lst{};
    if (fstatat(dirFd, de->d_name, &lst, AT_SYMLINK_NOFOLLOW) != 0) return false;
    out.isLink = S_ISLNK(lst.st_mode);
  }
  bool isDir = type == DT_DIR;
  if (type == DT_REG) {
    isDir = false;
  } else if (type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN) {
    struct stat st{};
    if (fstatat(dirFd, de->d_name, &st, 0) != 0) return false;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;
    isDir = S_ISDIR(st.st_mode);
    if (isDir && isPseudoMount(dirFd, de->d_name, st, parentDev)) return false;
  } else {
    return false;
  }
  out.name = de->d_name;
  out.attr = uint8_t((isDir ? kDirectory : 0) | (out.name[0] == '.' ? kHidden : 0));
  return true;
}

std::shared_ptr<Listing> readListing(const std::string& hostDir, Status& status) {
  int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    status = hostStatus(errno, kPathNotFound);
    return nullptr;
  }
  struct stat st{};
  fstat(fd, &st);
  DIR* dir = fdopendir(fd);
  if (!dir) {
    status = hostStatus(errno, kPathNotFound);
    close(fd);
    return nullptr;
  }
  std::vector<RawEntry> raw;
  while (const dirent* de = readdir(dir)) {
    if (!std::strcmp(de->d_name, ".") || !std::strcmp(de->d_name, "..")) continue;
    RawEntry e;
    if (classify(dirfd(dir), de, st.st_dev, e)) raw.push_back(std::move(e));
  }
  closedir(dir);
  ++gReads;

  std::vector<std::string> hostNames;
  hostNames.reserve(raw.size());
  for (auto& r : raw) hostNames.push_back(r.name);
  std::vector<std::string> dosNames = names::assignDosNames(hostNames);

  // Entries go into the listing in DOS name order; sorting indices keeps the
  // strings where they are.
  std::vector<uint32_t> order(raw.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return dosNames[a] < dosNames[b]; });
  auto listing = std::make_shared<Listing>();
  listing->hostDir = hostDir;
  listing->stamp = stampOf(st);
  listing->entries.resize(raw.size());
  for (size_t k = 0; k < order.size(); ++k) {
    uint32_t i = order[k];
    Entry& e = listing->entries[k];
    e.fcb = names::toFcb(dosNames[i]);
    e.dosName = std::move(dosNames[i]);
    e.hostName = std::move(raw[i].name);
    e.attr = raw[i].attr;
    e.isLink = raw[i].isLink;
  }
  status = {};
  return listing;
}

void evictOldest() {
  auto oldest = gListings.begin();
  for (auto it = gListings.begin(); it != gListings.end(); ++it)
    if (it->second->lastUse < oldest->second->lastUse) oldest = it;
  releaseWatch(oldest->second->watch);
  gListings.erase(oldest);
}

}  // namespace

const Entry* Listing::byDosName(std::string_view upperName) const {
  if (dosIndex.empty())
    for (uint32_t i = 0; i < entries.size(); ++i) dosIndex.emplace(entries[i].dosName, i);
  auto it = dosIndex.find(upperName);
  return it == dosIndex.end() ? nullptr : &entries[it->second];
}

const Entry* Listing::byHostName(std::string_view hostName) const {
  if (hostIndex.empty())
    for (uint32_t i = 0; i < entries.size(); ++i) hostIndex.emplace(entries[i].hostName, i);
  auto it = hostIndex.find(hostName);
  return it == hostIndex.end() ? nullptr : &entries[it->second];
}

std::shared_ptr<const Listing> get(const std::string& hostDir, Status& status) {
  drainEvents();
  auto found = gListings.find(hostDir);
  struct stat st{};
  if (stat(hostDir.c_str(), &st) != 0) {
    status = hostStatus(errno, kPathNotFound);
    return nullptr;
  }
  if (!S_ISDIR(st.st_mode)) {
    status = dosStatus(kPathNotFound);
    return nullptr;
  }
  if (found != gListings.end()) {
    Listing& cached = *found->second;
    if (!cached.dirty && cached.stamp == stampOf(st)) {
      cached.lastUse = ++gUseClock;
      status = {};
      return found->second;
    }
    releaseWatch(cached.watch);
    gListings.erase(found);
  }

  bool hot = isHot(st);
  int wd = hot ? addWatch(hostDir) : -1;
  auto listing = readListing(hostDir, status);
  if (!listing || (hot && wd < 0)) {
    releaseWatch(wd);
    return listing;  // not kept: a change could go unseen
  }
  listing->watch = wd;
  listing->lastUse = ++gUseClock;
  if (gListings.size() >= kMaxListings) evictOldest();
  gListings.emplace(hostDir, listing);
  return listing;
}

void clear() {
  for (auto& [dir, listing] : gListings) releaseWatch(listing->watch);
  gListings.clear();
}

uint64_t reads() { return gReads; }

}  // namespace dos::cache
