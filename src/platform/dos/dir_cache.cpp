#include "platform/dos/dir_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dos/dir_parts.h"
#include "platform/dos/host_status.h"
#include "platform/dos/parallel.h"

namespace dos::cache {
namespace {

constexpr size_t kMaxListings = 128;
// A directory changed this recently may change again within the same
// timestamp tick, which a stat would not show; such listings are watched.
// File systems that keep nanoseconds tick with the kernel's clock (a few
// milliseconds); those that keep whole seconds (FAT keeps two) much slower.
// (Watching has its price: ending a process that made a change-notification
// handle waits several milliseconds for the kernel.)
constexpr int64_t kHotNanos = 2'000'000'000;
constexpr int64_t kHotFineNanos = 50'000'000;

uint64_t gReads = 0;
uint64_t gUseClock = 0;
std::unordered_map<std::string, std::shared_ptr<Listing>> gListings;

// The aliases each directory's last reading gave, kept longer than the
// listings (they are small), so a re-read directory gives its entries the
// aliases they had: a module queued as LONGSO~2.MOD still plays that file
// after another long name has come into the directory.
// (A drive search reads every directory: the ones used longest ago go first,
// and all of them together hold at most a million aliases, 24 bytes each.)
constexpr size_t kMaxAliasMemories = 512, kMaxRememberedAliases = 1'000'000;
struct RememberedAliases {
  names::AliasMemory aliases;
  uint64_t lastUse = 0;
};
std::unordered_map<std::string, RememberedAliases> gAliasMemories;
size_t gRememberedAliases = 0;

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
  const int64_t window = st.st_mtim.tv_nsec != 0 ? kHotFineNanos : kHotNanos;
  return nanos(st.st_mtim) >= nanos(now) - window;
}

// --- Change notification for hot directories --------------------------------
int gNotifyFd = -2;             // -2: not tried yet, -1: unavailable
bool gNotifyInherited = false;  // set in a forked copy

void noteFork() { gNotifyInherited = true; }
std::unordered_map<int, int> gWatchUsers;

// A forked copy (the swap kernel's child) shares the handle, and reading its
// events would take them from the parent: it leaves the handle alone and
// keeps its listings on their stamps alone, watching anew what it reads.
void leaveInheritedWatches() {
  if (gNotifyFd < 0 || !gNotifyInherited) return;
  close(gNotifyFd);
  gNotifyFd = -2;
  gWatchUsers.clear();
  for (auto& [dir, listing] : gListings) listing->watch = -1;
}

int notifyFd() {
  leaveInheritedWatches();
  if (gNotifyFd != -2) return gNotifyFd;
  static bool hooked = pthread_atfork(nullptr, nullptr, noteFork) == 0;
  (void)hooked;
  gNotifyInherited = false;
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
  leaveInheritedWatches();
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
  const std::string want = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  bool devtmpfs = false;
  // "id parent major:minor root point options [optional fields] - type source ..."
  forEachMount([&](const std::vector<std::string_view>& fields) {
    if (fields.size() < 3 || fields[2] != want) return;
    auto dash = std::find(fields.begin() + 3, fields.end(), "-");
    if (dash != fields.end() && dash + 1 != fields.end() && dash[1] == "devtmpfs") devtmpfs = true;
  });
  return devtmpfs;
}

bool isPseudoMount(int dirFd, const char* name, const struct stat& st, dev_t parentDev) {
  if (st.st_dev == parentDev) return false;
  int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // a mount we cannot even open is no use to show
  const bool pseudo = isKernelFileSystem(fd);
  close(fd);
  return pseudo;
}

struct RawEntry {
  uint8_t attr = 0;
  bool isLink = false;
};

// Classifies one host entry from the type its directory entry gives (a stat
// only for links, directories and unknown types); false for what DOS cannot
// show (devices, sockets, dangling links, kernel file systems).
bool classify(int dirFd, const char* name, unsigned char type, dev_t parentDev, RawEntry& out) {
  out.isLink = type == DT_LNK;
  if (type == DT_UNKNOWN) {
    struct stat lst {};
    if (fstatat(dirFd, name, &lst, AT_SYMLINK_NOFOLLOW) != 0) return false;
    out.isLink = S_ISLNK(lst.st_mode);
  }
  bool isDir = type == DT_DIR;
  if (type == DT_REG) {
    isDir = false;
  } else if (type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN) {
    struct stat st {};
    if (fstatat(dirFd, name, &st, 0) != 0) return false;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;
    isDir = S_ISDIR(st.st_mode);
    if (isDir && isPseudoMount(dirFd, name, st, parentDev)) return false;
  } else {
    return false;
  }
  out.attr = uint8_t((isDir ? kDirectory : 0) | (name[0] == '.' ? kHidden : 0));
  return true;
}

unsigned char typeOfMode(mode_t mode) {
  if (S_ISREG(mode)) return DT_REG;
  if (S_ISDIR(mode)) return DT_DIR;
  if (S_ISLNK(mode)) return DT_LNK;
  return DT_CHR;  // anything else DOS cannot show
}

void forgetAliases(std::unordered_map<std::string, RememberedAliases>::iterator it) {
  gRememberedAliases -= it->second.aliases.size();
  gAliasMemories.erase(it);
}

void rememberAliases(const std::string& hostDir, names::AliasMemory aliases) {
  if (auto old = gAliasMemories.find(hostDir); old != gAliasMemories.end()) forgetAliases(old);
  if (aliases.empty() || aliases.size() > kMaxRememberedAliases) return;
  while (!gAliasMemories.empty() && (gAliasMemories.size() >= kMaxAliasMemories ||
                                     gRememberedAliases + aliases.size() > kMaxRememberedAliases))
    forgetAliases(std::min_element(gAliasMemories.begin(), gAliasMemories.end(), [](const auto& a, const auto& b) {
      return a.second.lastUse < b.second.lastUse;
    }));
  gRememberedAliases += aliases.size();
  gAliasMemories[hostDir] = {std::move(aliases), ++gUseClock};
}

// Directories of at least gPartsFromBytes bytes are read by several threads
// where the file system allows, each with about gBytesPerPart or more.
off_t gPartsFromBytes = 1024 * 1024, gBytesPerPart = 1024 * 1024;
size_t gPartReads = 0;

// Fills entries from a read of the directory in parts, each part's names
// made on its thread; false, with entries untouched, when it was not read so.
bool readBigInParts(int fd, const struct stat& st, names::NameTable& entries) {
  if (st.st_size < gPartsFromBytes) return false;
  const size_t most = std::max<size_t>(2, std::min(workThreads(), size_t(st.st_size / gBytesPerPart)));
  std::vector<names::NameTable> parts(most);
  const size_t read = readInParts(fd, most, [&](size_t part, const char* name, unsigned char type) {
    RawEntry e;
    if (classify(fd, name, type, st.st_dev, e)) parts[part].add(name, e.attr, e.isLink);
  });
  if (read == 0) return false;
  entries.takeParts(std::span(parts).first(read));
  ++gPartReads;
  return true;
}

// Hands take every entry of dir but "." and ".."; the errno of a read that
// failed partway (a disk error), 0 when the whole directory was read. Such a
// read must not pass for a shorter directory, and readdir tells the end from
// a failure only by errno.
template <class Take>
int eachDirEntry(DIR* dir, Take take) {
  errno = 0;
  for (const dirent* de; (de = readdir(dir)) != nullptr; errno = 0) {
    if (isDots(de->d_name)) continue;
    take(de->d_name, de->d_type);
  }
  return errno;
}

std::shared_ptr<Listing> readListing(const std::string& hostDir, Status& status) {
  int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    status = hostStatus(errno, kPathNotFound);
    return nullptr;
  }
  struct stat st {};
  fstat(fd, &st);
  DIR* dir = fdopendir(fd);
  if (!dir) {
    status = hostStatus(errno, kPathNotFound);
    close(fd);
    return nullptr;
  }
  auto listing = std::make_shared<Listing>();
  listing->hostDir = hostDir;
  listing->stamp = stampOf(st);
  if (!readBigInParts(fd, st, listing->entries)) {
    const int failed = eachDirEntry(dir, [&](const char* name, unsigned char type) {
      RawEntry e;
      if (classify(fd, name, type, st.st_dev, e)) listing->entries.add(name, e.attr, e.isLink);
    });
    if (failed != 0) {
      status = hostStatus(failed, kPathNotFound);
      closedir(dir);
      return nullptr;
    }
  }
  closedir(dir);
  ++gReads;
  auto remembered = gAliasMemories.find(hostDir);
  listing->entries.finish(remembered == gAliasMemories.end() ? nullptr : &remembered->second.aliases);
  status = {};
  return listing;
}

// A listing leaves the cache: its aliases are remembered for the next
// reading of its directory. (Made only now: while the listing is kept it
// answers for them itself.)
void dropListing(std::unordered_map<std::string, std::shared_ptr<Listing>>::iterator it) {
  releaseWatch(it->second->watch);
  rememberAliases(it->first, it->second->entries.aliases());
  gListings.erase(it);
}

void evictOldest() {
  auto oldest = gListings.begin();
  for (auto it = gListings.begin(); it != gListings.end(); ++it)
    if (it->second->lastUse < oldest->second->lastUse) oldest = it;
  dropListing(oldest);
}

// The cached listing of a directory while it is current; st is the
// directory's stat.
std::shared_ptr<Listing> currentListing(const std::string& hostDir, const struct stat& st) {
  drainEvents();
  auto found = gListings.find(hostDir);
  if (found == gListings.end()) return nullptr;
  Listing& cached = *found->second;
  if (!cached.dirty && cached.stamp == stampOf(st)) {
    cached.lastUse = ++gUseClock;
    return found->second;
  }
  dropListing(found);
  return nullptr;
}

}  // namespace

std::shared_ptr<const Listing> get(const std::string& hostDir, Status& status) {
  struct stat st {};
  if (stat(hostDir.c_str(), &st) != 0) {
    status = hostStatus(errno, kPathNotFound);
    return nullptr;
  }
  if (!S_ISDIR(st.st_mode)) {
    status = dosStatus(kPathNotFound);
    return nullptr;
  }
  if (auto cached = currentListing(hostDir, st)) {
    status = {};
    return cached;
  }

  bool hot = isHot(st);
  int wd = hot ? addWatch(hostDir) : -1;
  auto listing = readListing(hostDir, status);
  if (!listing || (hot && wd < 0)) {
    releaseWatch(wd);
    if (listing) rememberAliases(hostDir, listing->entries.aliases());
    return listing;  // not kept: a change could go unseen
  }
  listing->watch = wd;
  listing->lastUse = ++gUseClock;
  if (gListings.size() >= kMaxListings) evictOldest();
  gListings.emplace(hostDir, listing);
  return listing;
}

namespace {
Found foundIn(const names::NameTable& table, const Entry& e) {
  return {std::string(names::NameTable::dosName(e)), table.hostName(e), e.attr,
          (e.flags & names::NameTable::kLink) != 0};
}
}  // namespace

Found found(const Listing& listing, const Entry& e) { return foundIn(listing.entries, e); }

namespace {

// A small directory is read and kept, so its names are found by binary
// search from then on. In a big one a name is looked up by asking the host
// for each of its letter case forms; one with many forms (eleven letters have
// 2,048) only a few times per directory, before the directory is read after all.
off_t gSmallDirectoryBytes = 256 * 1024;
constexpr size_t kCheapCaseForms = 64;
constexpr unsigned kCostlyProbesBeforeListing = 8;

std::unordered_map<std::string, unsigned> gProbes;

std::optional<Found> lookupIn(const names::NameTable& table, std::string_view name, bool ownName) {
  if (const Entry* e = table.byDosName(name)) return foundIn(table, *e);
  // A valid DOS name whose host entry is shown under an alias (for example
  // "A(B).TXT" written by a DOS program) is still found by its own name.
  if (!ownName || !isValid83(name)) return std::nullopt;
  if (const Entry* e = table.byHostName(name)) return foundIn(table, *e);
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  if (const Entry* e = table.byHostName(lower)) return foundIn(table, *e);
  return std::nullopt;
}

// --- One alias without the whole listing --------------------------------------
// An alias NAME~N.EXT is given among the host names whose stem (the part of
// the base an alias keeps, and the extension) starts with NAME: no other entry
// can take its number or move it to another. So one read of the directory,
// keeping only those names, answers for it.
struct AliasShape {
  std::string_view prefix, ext;
  unsigned number = 0;
  size_t digits = 0;
};

std::optional<AliasShape> aliasShape(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  AliasShape shape;
  shape.ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  size_t tilde = base.rfind('~');
  if (tilde == std::string_view::npos || tilde + 1 == base.size() || base[tilde + 1] == '0') return std::nullopt;
  for (char c : base.substr(tilde + 1)) {
    if (c < '0' || c > '9') return std::nullopt;
    shape.number = shape.number * 10 + unsigned(c - '0');
  }
  shape.digits = base.size() - tilde - 1;
  shape.prefix = base.substr(0, tilde);
  if (shape.digits > 7 || shape.prefix.size() > 7 - shape.digits) return std::nullopt;
  return shape;
}

// Hands take every entry of the directory dirFd names (an O_PATH handle),
// from one read; false, with status set, when it cannot be read whole.
template <class Take>
bool eachEntry(int dirFd, Take take, Status& status) {
  int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (!dir) {
    status = hostStatus(errno, kPathNotFound);
    if (fd >= 0) close(fd);
    return false;
  }
  if (const int failed = eachDirEntry(dir, take); failed != 0) {
    status = hostStatus(failed, kPathNotFound);
    closedir(dir);
    return false;
  }
  closedir(dir);
  ++gReads;
  return true;
}

// The usual case, a one-digit alias in a directory without remembered
// aliases: NAME~N.EXT is the Nth of the names of that stem in host name order,
// counting past the numbers plain names take. Only the nine smallest such
// names and the plain names of the stem (case twins among them lose their
// plain form) are kept while reading.
class OneDigitAlias {
 public:
  OneDigitAlias(int dirFd, dev_t dev, std::string_view name, const AliasShape& shape)
      : fd_(dirFd), dev_(dev), name_(name), shape_(shape) {}

  // Plain names of a longer stem count too: they can be one of the alias's
  // forms ("X~1.TAR" has the stem X~1).
  void take(const char* hostName, unsigned char type) {
    const names::AliasStem stem = names::aliasStem(hostName);
    if (stem.ext() != shape_.ext || !stem.base().starts_with(shape_.prefix)) return;
    if (names::isPlainHostName(hostName)) {
      Pick p{hostName, {}};
      if (classify(fd_, hostName, type, dev_, p.entry)) plain_.push_back(std::move(p));
    } else if (stem.base() == shape_.prefix) {
      offer(hostName, type);
    }
  }

  std::optional<Found> answer() {
    // Of plain names with one DOS form the smallest keeps it; the others need aliases.
    std::sort(plain_.begin(), plain_.end(), [](const Pick& a, const Pick& b) {
      const std::string ua = names::upper(a.host), ub = names::upper(b.host);
      return ua != ub ? ua < ub : a.host < b.host;
    });
    std::vector<std::string> taken;
    for (size_t i = 0; i < plain_.size(); ++i) {
      const std::string dos = names::upper(plain_[i].host);
      if (!taken.empty() && taken.back() == dos) {
        if (names::aliasStem(plain_[i].host).base() == shape_.prefix) push(std::move(plain_[i]));
        continue;
      }
      if (dos == name_) return Found{name_, plain_[i].host, plain_[i].entry.attr, plain_[i].entry.isLink};
      taken.push_back(dos);
    }
    std::sort_heap(smallest_.begin(), smallest_.end(), hostLess);
    unsigned number = 1;
    for (const Pick& p : smallest_) {
      while (number <= 9 && std::find(taken.begin(), taken.end(), candidate(number)) != taken.end()) ++number;
      if (number > 9) break;
      if (number == shape_.number) return Found{name_, p.host, p.entry.attr, p.entry.isLink};
      ++number;
    }
    return std::nullopt;
  }

 private:
  struct Pick {
    std::string host;
    RawEntry entry;
  };
  static bool hostLess(const Pick& a, const Pick& b) { return a.host < b.host; }

  void offer(const char* hostName, unsigned char type) {
    if (smallest_.size() == kKept && std::string_view(hostName) >= smallest_.front().host) return;
    Pick p{hostName, {}};
    if (classify(fd_, hostName, type, dev_, p.entry)) push(std::move(p));
  }
  void push(Pick p) {
    if (smallest_.size() == kKept) {
      if (p.host >= smallest_.front().host) return;
      std::pop_heap(smallest_.begin(), smallest_.end(), hostLess);
      smallest_.pop_back();
    }
    smallest_.push_back(std::move(p));
    std::push_heap(smallest_.begin(), smallest_.end(), hostLess);
  }
  std::string candidate(unsigned number) const {
    std::string c(shape_.prefix);
    c += '~';
    c += char('0' + number);
    if (!shape_.ext.empty()) c.append(".").append(shape_.ext);
    return c;
  }

  static constexpr size_t kKept = 9;
  int fd_;
  dev_t dev_;
  std::string name_;
  AliasShape shape_;
  std::vector<Pick> plain_;
  std::vector<Pick> smallest_;  // a heap, the largest on top
};

// Any alias: the names whose stem starts with its prefix (and the plain names
// of an alias's form with a shorter prefix, which can take a remembered
// alias) are given their DOS names as a listing of them alone would.
std::optional<Found> anyAlias(int dirFd, dev_t dev, const std::string& hostDir, std::string_view name,
                              const AliasShape& shape, bool ownName, Status& status) {
  names::NameTable table;
  auto takes = [&](const char* hostName) {
    const names::AliasStem stem = names::aliasStem(hostName);
    if (stem.ext() != shape.ext) return false;
    if (stem.base().substr(0, shape.prefix.size()) == shape.prefix) return true;
    if (!names::isPlainHostName(hostName)) return false;
    const std::string dos = names::upper(hostName);
    const size_t tilde = std::string_view(dos).substr(0, dos.find('.')).rfind('~');
    return tilde != std::string::npos && tilde <= shape.prefix.size() &&
           shape.prefix.substr(0, tilde) == std::string_view(dos).substr(0, tilde);
  };
  const bool read = eachEntry(
      dirFd, [&](const char* hostName, unsigned char type) {
        RawEntry e;
        if (takes(hostName) && classify(dirFd, hostName, type, dev, e)) table.add(hostName, e.attr, e.isLink);
      },
      status);
  if (!read) return std::nullopt;
  auto remembered = gAliasMemories.find(hostDir);
  table.finish(remembered == gAliasMemories.end() ? nullptr : &remembered->second.aliases);
  return lookupIn(table, name, ownName);
}

// The entry an alias-shaped name names, from one read; nothing, with status
// set, when the directory cannot be read.
std::optional<Found> aliasLookup(int dirFd, dev_t dev, const std::string& hostDir, std::string_view name,
                                 const AliasShape& shape, bool ownName, Status& status) {
  if (shape.digits != 1 || gAliasMemories.count(hostDir))
    return anyAlias(dirFd, dev, hostDir, name, shape, ownName, status);
  OneDigitAlias one(dirFd, dev, name, shape);
  if (!eachEntry(
          dirFd, [&](const char* hostName, unsigned char type) { one.take(hostName, type); }, status))
    return std::nullopt;
  return one.answer();
}

// A plain name's entry among the directory's host names that are its letter
// case forms: the smallest one DOS can show, as a listing would choose. (Upper
// case sorts first, so a name DOS made itself is found at the first try.)
class CaseForms {
 public:
  CaseForms(int dirFd, dev_t dev, std::string_view upperName) : fd_(dirFd), dev_(dev), name_(upperName) {
    for (size_t i = 0; i < name_.size(); ++i)
      if (name_[i] >= 'A' && name_[i] <= 'Z') letters_.push_back(i);
  }
  size_t count() const { return letters_.size() >= 31 ? ~size_t(0) : size_t(1) << letters_.size(); }

  // Asks for every form by name, smallest first: counting up with the first
  // letter as the highest bit and lower case as 1 is their sorted order.
  std::optional<Found> probe() const {
    std::string form = name_;
    for (size_t bits = 0; bits < count(); ++bits) {
      for (size_t k = 0; k < letters_.size(); ++k) {
        bool lower = (bits >> (letters_.size() - 1 - k)) & 1;
        form[letters_[k]] = char(name_[letters_[k]] + (lower ? 'a' - 'A' : 0));
      }
      struct stat lst {};
      if (fstatat(fd_, form.c_str(), &lst, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (auto f = accept(form, typeOfMode(lst.st_mode))) return f;
    }
    return std::nullopt;
  }

 private:
  std::optional<Found> accept(const std::string& form, unsigned char type) const {
    RawEntry e;
    if (!classify(fd_, form.c_str(), type, dev_, e)) return std::nullopt;
    return Found{name_, form, e.attr, e.isLink};
  }

  int fd_;
  dev_t dev_;
  std::string name_;
  std::vector<size_t> letters_;
};

}  // namespace

std::optional<Found> findOne(const std::string& hostDir, std::string_view upperName, bool ownName,
                             Status& status) {
  status = {};
  int fd = open(hostDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    status = hostStatus(errno, kPathNotFound);
    if (fd >= 0) close(fd);
    return std::nullopt;
  }
  const bool plain = names::isPlainHostName(upperName);
  CaseForms forms(fd, st.st_dev, upperName);
  std::optional<Found> answer;
  bool answered = true;
  const std::optional<AliasShape> alias = plain ? aliasShape(upperName) : std::nullopt;
  const bool big = st.st_size > gSmallDirectoryBytes;
  if (auto cached = currentListing(hostDir, st)) {
    answer = lookupIn(cached->entries, upperName, ownName);
  } else if (alias && big) {
    answer = aliasLookup(fd, st.st_dev, hostDir, upperName, *alias, ownName, status);
    answered = status.ok() || status.code != kAccessDenied;
    if (!answered) status = {};
  } else if (!plain) {
    // Every name a listing shows is plain; only the own-name rule needs one.
    answered = !(ownName && isValid83(upperName));
  } else if (big &&
             (forms.count() <= kCheapCaseForms ||
              ((gProbes.size() < 1024 || gProbes.count(hostDir)) &&
               ++gProbes[hostDir] <= kCostlyProbesBeforeListing))) {
    answer = forms.probe();
    // No alias can be a name without a '~', so then the case forms decide it.
    answered = answer || upperName.find('~') == std::string_view::npos;
  } else {
    answered = false;
  }
  if (!answered) {
    if (auto listing = get(hostDir, status)) {
      answer = lookupIn(listing->entries, upperName, ownName);
    } else if (plain && status.code == kAccessDenied) {
      // A directory that may be entered but not read: its plainly named
      // entries are still found by name.
      status = {};
      answer = forms.probe();
    }
  }
  close(fd);
  return answer;
}

bool isKernelFileSystem(int dirFd) {
  struct stat st {};
  struct statfs fs {};
  if (fstat(dirFd, &st) != 0 || fstatfs(dirFd, &fs) != 0) return true;
  return isPseudoFsType(fs.f_type) || (fs.f_type == 0x01021994 && isDevtmpfs(st.st_dev));
}

void clear() {
  for (auto& [dir, listing] : gListings) releaseWatch(listing->watch);
  gListings.clear();
  gAliasMemories.clear();
  gRememberedAliases = 0;
  gProbes.clear();
}

uint64_t reads() { return gReads; }

void setSmallDirectoryBytes(int64_t bytes) { gSmallDirectoryBytes = off_t(bytes); }

void setPartsFromBytes(int64_t bytes, int64_t bytesPerPart) {
  gPartsFromBytes = off_t(bytes);
  gBytesPerPart = off_t(std::max<int64_t>(bytesPerPart, 1));
}
size_t partReads() { return gPartReads; }

}  // namespace dos::cache
