// Writes that stay inside the drives: checked directories, the places in them,
// the files written there, and the devices DOS has in every directory.
#include "platform/dos/checked_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos/host_status.h"
#include "platform/dos/names.h"
#include "platform/dos/paths.h"

namespace dos {
namespace {

// A chain of links longer than this is one the host would refuse too.
constexpr int kMaxLinkHops = 40;

// A real path inside one of the drives' roots.
bool insideDrives(const std::string& real) {
  for (char d : mappedDrives()) {
    const std::string root = driveRoot(d);
    if (!root.empty() && isUnderHost(real, root)) return true;
  }
  return false;
}

// The path of what a descriptor holds, as the kernel knows it; where /proc is
// missing, the real path of the name it was opened by, when that is still the
// same directory.
bool realPathOf(int fd, const std::string& openedAs, std::string& real) {
  char buf[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  if (n > 0 && buf[0] == '/') {
    real.assign(buf, size_t(n));
    return true;
  }
  if (!realpath(openedAs.c_str(), buf)) return false;
  struct stat held {
  }, named{};
  if (fstat(fd, &held) != 0 || stat(buf, &named) != 0) return false;
  // Device and inode together identify a directory; if they differ, the name has come to mean
  // another directory since the open, and its path says nothing about fd.
  if (held.st_dev != named.st_dev || held.st_ino != named.st_ino) return false;
  real = buf;
  return true;
}

bool isNewNameAllowed(std::string_view name) {
  return name.find_first_of("?*") == std::string_view::npos && isValid83(name) && !isDeviceName(name);
}

// Looks at the write bits of owner, group and others together: 0444 & 0222 is 0, so read-only,
// while 0644 & 0222 leaves 0200, so writable.
bool isReadOnlyMode(const struct stat& st) { return (st.st_mode & 0222) == 0; }

}  // namespace

// --- Checked directories ------------------------------------------------------

CheckedDir::~CheckedDir() { reset(); }

void CheckedDir::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  real_.clear();
}

Status CheckedDir::open(const std::string& hostDir) {
  reset();
  int fd = ::open(hostDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return hostStatus(errno, kPathNotFound);
  std::string real;
  if (!realPathOf(fd, hostDir, real) || !insideDrives(real)) {
    ::close(fd);
    return dosStatus(kAccessDenied);
  }
  fd_ = fd;
  real_ = std::move(real);
  return {};
}

// Closes the directory held so far, then leaves other with -1 so that its destructor does not
// close the descriptor now held here. other must be a different object, since reset runs before
// its descriptor is read.
void CheckedDir::adopt(CheckedDir& other) {
  reset();
  fd_ = other.fd_;
  real_ = std::move(other.real_);
  other.fd_ = -1;
}

// --- Places -------------------------------------------------------------------

Status placeOf(std::string_view dosPath, Place& out) {
  int err = kPathNotFound;
  auto parsed = parsePath(dosPath, &err);
  if (!parsed) return dosStatus(err);
  if (parsed->parts.empty()) return dosStatus(kAccessDenied);  // a root
  const size_t n = parsed->parts.size();
  Resolved parent;
  // For C:\A\B\F.TXT, n is 3: the first two parts must resolve to a directory, and all three are
  // then looked up for the entry itself.
  Status st = resolve(*parsed, n - 1, parent);
  if (!st.ok()) return st.code == kFileNotFound ? dosStatus(kPathNotFound) : st;
  if (!(parent.attr & kDirectory)) return dosStatus(kPathNotFound);
  Resolved entry;
  st = resolve(*parsed, n, entry);
  if (st.ok()) {
    out.name = entry.hostParts.back();
    out.shown = true;
  } else if (st.code == kFileNotFound) {
    out.name = parsed->parts.back();
    out.shown = false;
    if (!isNewNameAllowed(out.name)) return dosStatus(kPathNotFound);
  } else {
    return st;
  }
  return out.dir.open(parent.host);
}

// Each round looks at the entry without following it and, if it is a link, moves the place to
// where the link points. The first round has hop 0, so after 40 links one look is left for what
// the last one names; running out of rounds gives kCannotMake.
Status followLinks(Place& place, struct stat* st) {
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    if (fstatat(place.dir.fd(), place.name.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return hostStatus(errno, kPathNotFound);
      if (hop > 0) return dosStatus(kCannotMake);  // the last link leads nowhere
      // Mode 0 belongs to no real entry; WriteTarget::find reads it as a free name.
      st->st_mode = 0;
      return {};
    }
    if (!S_ISLNK(st->st_mode)) return {};
    char to[PATH_MAX];
    ssize_t n = readlinkat(place.dir.fd(), place.name.c_str(), to, sizeof to - 1);
    if (n <= 0) return dosStatus(kCannotMake);
    std::string target(to, size_t(n));
    // A relative target counts from the directory that holds the link, so this must come before
    // adopt replaces place.dir.
    if (target[0] != '/') target = joinHost(place.dir.real(), target);
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    // A link that leads nowhere is that first, wherever it points.
    struct stat end {};
    if (stat(target.c_str(), &end) != 0) return dosStatus(kCannotMake);
    const std::string name = target.substr(target.rfind('/') + 1);
    CheckedDir next;
    // A target of / or one ending in . or .. offers no entry name to keep, so the directory itself
    // is opened and checked instead of its parent.
    const bool toDir = name.empty() || name == "." || name == "..";
    Status opened = next.open(toDir ? target : hostParent(target));
    if (!opened.ok()) return opened.code == kAccessDenied ? opened : dosStatus(kCannotMake);
    if (toDir) {  // what the link names is a directory
      st->st_mode = S_IFDIR;
      return {};
    }
    place.dir.adopt(next);
    place.name = name;
  }
  return dosStatus(kCannotMake);
}

// --- Devices --------------------------------------------------------------------

namespace {

// "prn.txt" and "PRN:" -> "PRN": DOS knows a device by its base name alone.
std::string deviceBase(std::string_view name) {
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  return names::upper(name.substr(0, name.find('.')));
}

}  // namespace

bool isDeviceName(std::string_view name) {
  // clang-format off
  static constexpr std::string_view kDevices[] = {
      "NUL", "CON", "PRN", "AUX", "CLOCK$", "CONFIG$", "COM1", "COM2",
      "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
  const std::string base = deviceBase(name);
  for (std::string_view d : kDevices)
    if (base == d) return true;
  return false;
}
// clang-format on

Device deviceNamed(std::string_view dosPath) {
  std::string_view path = dosPath;
  // The length test keeps the colon of a bare drive such as C:, which is then a separator with an
  // empty name after it.
  if (path.size() > 2 && path.back() == ':') path.remove_suffix(1);  // "C:\DIR\PRN:"
  const size_t sep = path.find_last_of("\\/:");
  const std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  if (!isDeviceName(name)) return Device::kNone;
  if (sep != std::string_view::npos) {
    // The device exists only where its directory does. The added dot makes C:\DIR\PRN check
    // C:\DIR\. and C:PRN check C:. for a directory.
    auto parsed = parsePath(std::string(path.substr(0, sep + 1)) + ".");
    Resolved dir;
    if (!parsed || !resolve(*parsed, parsed->parts.size(), dir).ok() || !(dir.attr & kDirectory))
      return Device::kNone;
  }
  // CON alone reaches the terminal; PRN, COM1 and the others share the null device, which open
  // maps to /dev/null, so what is written to them is discarded.
  return deviceBase(name) == "CON" ? Device::kConsole : Device::kNull;
}

// --- Files to write -----------------------------------------------------------

struct WriteTarget::State {
  Place place;
  Device device = Device::kNone;
  bool exists = false;
  bool created = false;
  // dev and ino identify the file that find met or open created, whatever its name; isFile and
  // removeCreated compare against them.
  dev_t dev = 0;
  ino_t ino = 0;
};

WriteTarget::WriteTarget() : state_(std::make_unique<State>()) {}
WriteTarget::~WriteTarget() = default;

Status WriteTarget::find(std::string_view dosPath) {
  state_ = std::make_unique<State>();
  // Devices come first because placeOf would refuse a name such as PRN as a new entry.
  state_->device = deviceNamed(dosPath);
  if (state_->device != Device::kNone) return {};
  Status st = placeOf(dosPath, state_->place);
  if (!st.ok()) return st;
  struct stat info {};
  st = followLinks(state_->place, &info);
  if (!st.ok()) return st;
  if (S_ISDIR(info.st_mode)) return dosStatus(kAccessDenied);
  state_->exists = info.st_mode != 0;
  state_->dev = info.st_dev;
  state_->ino = info.st_ino;
  return {};
}

bool WriteTarget::exists() const { return state_->exists; }
Device WriteTarget::device() const { return state_->device; }

bool WriteTarget::isFile(const std::string& hostPath) const {
  struct stat st {};
  return state_->exists && stat(hostPath.c_str(), &st) == 0 && st.st_dev == state_->dev &&
         st.st_ino == state_->ino;
}

Status WriteTarget::open(bool truncate, int& fd) {
  fd = -1;
  State& s = *state_;
  if (s.device != Device::kNone) {
    const char* host = s.device == Device::kConsole ? "/dev/tty" : "/dev/null";
    fd = ::open(host, O_RDWR | O_CLOEXEC | O_NOCTTY);
    return fd < 0 ? hostStatus(errno) : Status{};
  }
  const int dir = s.place.dir.fd();
  const char* name = s.place.name.c_str();
  if (dir < 0) return dosStatus(kAccessDenied);
  // The name may appear or vanish between find and here, so each surprise flips s.exists and tries
  // the other way. If a new name is taken meanwhile, attempt 0 fails with EEXIST and attempt 1
  // opens the file; after three such failures access is denied.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!s.exists) {
      // O_EXCL makes the call fail on a name already there, even a link, so created is set only
      // for a file made by this call.
      fd = openat(dir, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
      if (fd >= 0) {
        struct stat st {};
        fstat(fd, &st);
        s.created = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        return {};
      }
      if (errno != EEXIST) return hostStatus(errno, kPathNotFound);
      struct stat now {};
      // Something took the name since find: a file is written as found, a link is not followed.
      if (fstatat(dir, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(now.st_mode)) return dosStatus(kCannotMake);
      s.exists = true;
      continue;
    }
    fd = openat(dir, name, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == EACCES) fd = openat(dir, name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      if (errno == ENOENT) {  // gone since find: made anew
        s.exists = false;
        continue;
      }
      if (errno == ELOOP) return dosStatus(kAccessDenied);  // a link swapped in is not followed
      return hostStatus(errno, kPathNotFound);
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || isReadOnlyMode(st)) {
      ::close(fd);
      fd = -1;
      return Status{kAccessDenied, EACCES};  // read-only, as on DOS, even for root
    }
    // Cutting the file here rather than with O_TRUNC at the open leaves a refused file's contents
    // whole.
    if (truncate && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
      Status fail = hostStatus(errno);
      ::close(fd);
      fd = -1;
      return fail;
    }
    return {};
  }
  return dosStatus(kAccessDenied);
}

// Undoes a creation by open: the name is removed only while it still holds the file with the
// recorded dev and ino, so one that has since taken its place stays. A file that existed before is
// left alone, and a second call does nothing.
void WriteTarget::removeCreated() {
  State& s = *state_;
  if (!s.created) return;
  struct stat st {};
  if (fstatat(s.place.dir.fd(), s.place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == s.dev &&
      st.st_ino == s.ino)
    unlinkat(s.place.dir.fd(), s.place.name.c_str(), 0);
  s.created = false;
}

}  // namespace dos
