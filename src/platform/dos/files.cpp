// The files the program reads and writes, and the results of host failures.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/dos/checked_dir.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_status.h"
#include "platform/dos/paths.h"

namespace dos {
namespace {

const char* dosMessage(int code) {
  switch (code) {
    case kOk: return "No error";
    case kFileNotFound: return "File not found";
    case kPathNotFound: return "Path not found";
    case kAccessDenied: return "Access denied";
    case kInvalidDrive: return "Invalid drive";
    case kNoMoreFiles: return "No more files";
    case kNotReady: return "Drive not ready";
    case kWriteFault: return "Write fault";
    case kReadFault: return "Read fault";
    case kCannotMake: return "Cannot make directory entry";
    default: return "General failure";
  }
}

// Each pwrite names its own offset, so a short write resumes where it stopped: 10 bytes at offset
// 100 of which 4 are taken go on as 6 bytes at 104. Empty input succeeds without touching the
// file.
Status writeAll(int fd, const char* data, size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return hostStatus(errno);
    }
    data += n;
    size -= size_t(n);
    offset += n;
  }
  return {};
}

// The host entry a DOS path names, which must be an existing file.
Status existingFile(std::string_view dosPath, std::string& host) {
  int err = kFileNotFound;
  auto parsed = parsePath(dosPath, &err);
  if (!parsed) return dosStatus(err);
  // A path without parts leaves no file to open, so it is refused just as a directory is below.
  if (parsed->parts.empty()) return dosStatus(kAccessDenied);
  Resolved r;
  Status st = resolve(*parsed, parsed->parts.size(), r);
  if (!st.ok()) return st;
  if (r.attr & kDirectory) return dosStatus(kAccessDenied);
  host = r.host;
  return {};
}

// Unlike existingFile this accepts a file that does not exist yet. The path is parsed a second
// time on failure because toHostForCreate gives no reason: a path that does not parse reports the
// parser's code, any other kPathNotFound. host is set only on success.
Status creatable(std::string_view dosPath, std::string& host) {
  auto target = toHostForCreate(dosPath);
  if (!target) {
    int err = kPathNotFound;
    if (!parsePath(dosPath, &err)) return dosStatus(err);
    return dosStatus(kPathNotFound);
  }
  struct stat st {};
  // A failing stat is no error here, as the file may still have to be made. stat follows links, so
  // a link to a directory is refused too.
  if (stat(target->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dosStatus(kAccessDenied);
  host = *target;
  return {};
}

}  // namespace

std::string Status::reason() const {
  std::string s = dosMessage(code);
  // A hostErrno of 0 marks a result that no host call caused. With kAccessDenied and EACCES the
  // text is "Access denied (Permission denied)" in the C locale.
  if (hostErrno) s += std::string(" (") + std::strerror(hostErrno) + ")";
  return s;
}

// ENOENT means a missing file when reading, but a missing directory when the open may create the
// file, so those callers pass kPathNotFound. An errno not listed stays kGeneralFailure, which the
// saving functions turn into kWriteFault.
Status hostStatus(int err, int notFoundCode) {
  int code = kGeneralFailure;
  switch (err) {
    case ENOENT: code = notFoundCode; break;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: code = kPathNotFound; break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
      code = kAccessDenied;
      break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: code = kWriteFault; break;
    case EIO: code = kReadFault; break;
    default: break;
  }
  return Status{code, err};
}

Status readFile(std::string_view dosPath, std::string& bytes) {
  // Cleared before the path is checked, so a failed lookup leaves no earlier content behind.
  bytes.clear();
  std::string host;
  Status st = existingFile(dosPath, host);
  if (!st.ok()) return st;
  return readHostFile(host, bytes);
}

FileReader::~FileReader() {
  if (fd_ >= 0) close(fd_);
}

// The new file is opened and checked before the old descriptor is closed, so a failure leaves the
// reader on its previous file with its previous size.
Status FileReader::open(std::string_view dosPath) {
  std::string host;
  Status st = existingFile(dosPath, host);
  if (!st.ok()) return st;
  // O_NONBLOCK keeps the open of a FIFO without a writer from waiting, and O_NOCTTY keeps a
  // terminal from becoming the controlling one. Both kinds are then turned away by the fstat
  // check, which looks at the very file that was opened.
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return hostStatus(errno);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return dosStatus(kAccessDenied);
  }
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  size_ = static_cast<uint64_t>(info.st_size);
  return {};
}

// A count below n means the end of the file, a read error or no open file; the caller cannot tell
// which. Reading 4 bytes at offset 8 of a 10-byte file returns 2.
size_t FileReader::readAt(uint64_t offset, char* out, size_t n) const {
  size_t got = 0;
  while (fd_ >= 0 && got < n) {
    const ssize_t r = pread(fd_, out + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

Status readHostFile(const std::string& host, std::string& bytes) {
  bytes.clear();
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return hostStatus(errno);
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Status fail = hostStatus(errno);
      close(fd);
      // Only the errno is taken from fail. A directory, for example, opens for reading and then
      // fails with EISDIR, which hostStatus would call kAccessDenied; here it is a read fault. The
      // errno is saved before close can change it.
      return Status{kReadFault, fail.hostErrno};
    }
    if (n == 0) break;
    bytes.append(buf, size_t(n));
  }
  close(fd);
  return {};
}

// The fields are views into the local table, and the vector is reused for the next line, so the
// callback must copy whatever it keeps. If the table cannot be opened, the callback is not called.
void forEachMount(const std::function<void(const std::vector<std::string_view>& fields)>& each) {
  std::string table;
  readHostFile("/proc/self/mountinfo", table);
  std::vector<std::string_view> fields;
  for (std::string_view rest = table; !rest.empty();) {
    // min turns "not found" into the end of the text. For "ab\ncd" end is 2 and "cd" remains; then
    // end is 2 again and the clamped prefix of 2 empties rest, where 3 would run past it.
    const size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    fields.clear();
    while (!line.empty()) {
      const size_t blank = std::min(line.find(' '), line.size());
      if (blank > 0) fields.push_back(line.substr(0, blank));
      line.remove_prefix(std::min(blank + 1, line.size()));
    }
    if (!fields.empty()) each(fields);
  }
}

namespace {

// Temporary files of a save: ".qorm-" + the saver's pid + "-" + six characters.
constexpr std::string_view kSavePrefix = ".qorm-";

// The file a save writes: the end of a chain of symbolic links (a link that
// leads nowhere names the file to create).
std::string linkTarget(std::string host) {
  // The limit ends a circle of links, which would otherwise be followed forever.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return host;
    char to[4096];
    ssize_t n = readlink(host.c_str(), to, sizeof to);
    // readlink cuts a long target without saying so, so a completely filled buffer may hold only
    // part of it. The link's own path is returned then.
    if (n <= 0 || size_t(n) >= sizeof to) return host;
    std::string next(to, size_t(n));
    // A relative target counts from the link's directory: /a/b pointing to c/d gives /a/c/d.
    host = next[0] == '/' ? next : hostParent(host) + "/" + next;
  }
  return host;
}

// The bytes over the file itself: one write from offset 0, any longer tail cut,
// then synced. What a directory that refuses new files leaves possible.
Status writeInPlace(const std::string& host, std::string_view bytes) {
  // Opened without O_TRUNC, so a write that fails at once leaves the old bytes instead of an empty
  // file.
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return hostStatus(errno, kPathNotFound);
  Status st = writeAll(fd, bytes.data(), bytes.size(), 0);
  struct stat now {};
  if (st.ok() && fstat(fd, &now) == 0 && now.st_size > off_t(bytes.size()) &&
      ftruncate(fd, off_t(bytes.size())) != 0)
    st = hostStatus(errno);
  if (st.ok() && fdatasync(fd) != 0) st = hostStatus(errno);
  // The descriptor is closed on success and failure alike, but a close error counts only when
  // nothing failed earlier, so the first cause is the one reported.
  if (close(fd) != 0 && st.ok()) st = hostStatus(errno);
  return st;
}

// Syncing the directory makes the rename itself last through a crash. Failures are ignored: the
// new file is already in place and its bytes are synced.
void syncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A temporary file beside host with the old file's owner, group and mode,
// renamed over it. Nothing when no such file can be made (a directory that
// refuses new files, an owner this process may not give), so the caller
// writes in place instead.
std::optional<Status> replaceByRename(const std::string& host, std::string_view bytes,
                                      const struct stat* old) {
  // The temporary file must lie in the target's own directory, as rename cannot cross file
  // systems.
  const std::string dir = hostParent(host);
  std::string tmp = dir + "/" + std::string(kSavePrefix) + std::to_string(getpid()) + "-XXXXXX";
  // mkostemp puts the chosen characters into tmp itself, so from here on tmp is the real name that
  // unlink and rename need. The file starts with mode 0600.
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  bool same = true;
  if (old != nullptr) {
    if ((old->st_uid != geteuid() || old->st_gid != getegid()) && fchown(fd, old->st_uid, old->st_gid) != 0)
      same = false;
    // After the owner: a change of owner clears set-id bits.
    if (same && fchmod(fd, old->st_mode & 07777) != 0) same = false;
  } else {
    // The mask can only be read by setting it, so it is put back at once. A new file gets the mode
    // an ordinary open would give: a mask of 022 makes it 0644.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  if (!same) {
    close(fd);
    unlink(tmp.c_str());
    return std::nullopt;
  }
  Status st = writeAll(fd, bytes.data(), bytes.size(), 0);
  // Synced before the rename; otherwise a crash could leave the final name on a file whose bytes
  // never reached the disk.
  if (st.ok() && fdatasync(fd) != 0) st = hostStatus(errno);
  if (close(fd) != 0 && st.ok()) st = hostStatus(errno);
  if (!st.ok()) {
    unlink(tmp.c_str());
    return st;  // the disk refused the bytes: writing in place could tear the file
  }
  if (rename(tmp.c_str(), host.c_str()) != 0) {
    unlink(tmp.c_str());
    return std::nullopt;  // a sticky directory, say: the file itself may still be writable
  }
  syncDirectory(dir);
  return st;
}

// ".qorm-<pid>-XXXXXX" of a process that no longer runs, or the older
// ".qorm-XXXXXX" without a pid.
bool isLeftoverSaveFile(std::string_view name) {
  if (name.substr(0, kSavePrefix.size()) != kSavePrefix) return false;
  std::string_view rest = name.substr(kSavePrefix.size());
  auto isSuffix = [](std::string_view t) {
    return t.size() == 6 && std::all_of(t.begin(), t.end(), [](char ch) { return std::isalnum(uint8_t(ch)); });
  };
  if (isSuffix(rest)) return true;
  size_t dash = rest.find('-');
  // For "1234-a1B2c3" the dash is at 4, the suffix has its six characters and the digits are
  // "1234". A dash at 0 would leave no digits to convert.
  if (dash == 0 || dash == std::string_view::npos || !isSuffix(rest.substr(dash + 1))) return false;
  std::string_view digits = rest.substr(0, dash);
  // Nine digits give at most 999999999, which fits pid_t and keeps stol from throwing.
  if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    return false;
  pid_t pid = pid_t(std::stol(std::string(digits)));
  // Signal 0 sends nothing and only asks whether the process exists. EPERM means it runs under
  // another user, so its file is kept; only ESRCH makes it a leftover.
  return kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

bool readOnlyOnHost(const std::string& host, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || access(host.c_str(), W_OK) != 0;
}

// An empty result from replaceByRename leads to writing in place, while a Status, even a failed
// one, is final.
Status replaceFile(std::string_view dosPath, std::string_view bytes) {
  std::string host;
  Status st = creatable(dosPath, host);
  if (!st.ok()) return st;
  host = linkTarget(host);  // write through a link, keep the link
  struct stat old {};
  bool exists = stat(host.c_str(), &old) == 0;
  // Needed because a rename asks for write permission on the directory, not on the file, and would
  // replace a read-only file without complaint.
  if (exists && readOnlyOnHost(host, old)) return Status{kAccessDenied, EACCES};

  std::optional<Status> renamed;
  // A file with more names keeps them all only when written in place.
  if (!exists || old.st_nlink <= 1) renamed = replaceByRename(host, bytes, exists ? &old : nullptr);
  st = renamed ? *renamed : writeInPlace(host, bytes);
  // hostStatus turns EIO into kReadFault, but here the failure came while saving. Only the code
  // changes; hostErrno keeps the cause.
  if (st.code == kGeneralFailure || st.code == kReadFault) st.code = kWriteFault;
  return st;
}

void removeSaveLeftovers(std::string_view dosPath) {
  std::string host;
  if (!creatable(dosPath, host).ok()) return;
  // The link is followed just as replaceFile does, so the search covers the directory where the
  // temporary files are made.
  const std::string dir = hostParent(linkTarget(host));
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    if (isLeftoverSaveFile(e->d_name)) unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

// The bytes go straight to the target's descriptor, without the temporary file, rename or sync
// that replaceFile uses.
Status writeWholeFile(std::string_view dosPath, std::string_view bytes) {
  WriteTarget target;
  int fd = -1;
  Status st = target.find(dosPath);
  if (st.ok()) st = target.open(true, fd);
  if (!st.ok()) return st;
  st = writeAll(fd, bytes.data(), bytes.size(), 0);
  if (::close(fd) != 0 && st.ok()) st = hostStatus(errno);
  if (st.code == kGeneralFailure || st.code == kReadFault) st.code = kWriteFault;
  return st;
}

// --- TextFile ---------------------------------------------------------------

TextFile::~TextFile() { close(); }

Status TextFile::create(std::string_view dosPath) {
  close();
  status_ = {};
  Place place;
  Status st = placeOf(dosPath, place);
  if (!st.ok()) return status_ = st;
  const int dir = place.dir.fd();
  const char* name = place.name.c_str();
  // A round removes a link, tries to create the file, then tries to open an existing one. If
  // another link appears in between, the next round starts over; after three the result is
  // kAccessDenied.
  for (int attempt = 0; attempt < 3; ++attempt) {
    struct stat lst {};
    // The link itself is removed and its target left alone, the opposite of replaceFile, which
    // writes through links.
    if (fstatat(dir, name, &lst, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(lst.st_mode) && unlinkat(dir, name, 0) != 0)
      return status_ = hostStatus(errno);
    // With O_EXCL a success means this call made the file, so the checks on an existing one can be
    // skipped.
    fd_ = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) return {};
    if (errno != EEXIST) return status_ = hostStatus(errno, kPathNotFound);
    fd_ = openat(dir, name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0 && errno == ELOOP) continue;  // a link again: removed on the next round
    if (fd_ < 0) return status_ = hostStatus(errno, kPathNotFound);
    struct stat existing {};
    // The file is emptied only after the other checks pass, which O_TRUNC at opening would not
    // allow. The write bits are tested because root can open a file that has none.
    if (fstat(fd_, &existing) != 0 || !S_ISREG(existing.st_mode) || (existing.st_mode & 0222) == 0 ||
        ftruncate(fd_, 0) != 0) {
      ::close(fd_);
      fd_ = -1;
      return status_ = Status{kAccessDenied, EACCES};
    }
    return {};
  }
  return status_ = dosStatus(kAccessDenied);
}

Status TextFile::writeLine(std::string_view line) {
  // Without an open file the line gets the failure already recorded, or kAccessDenied if there was
  // none.
  if (fd_ < 0) return status_.ok() ? dosStatus(kAccessDenied) : status_;
  std::string bytes(line);
  bytes += "\r\n";
  // The end is looked up for each line, so a line follows whatever the file holds by then. "ab" at
  // end 10 takes bytes 10 to 13, line end included.
  off_t end = lseek(fd_, 0, SEEK_END);
  Status st = writeAll(fd_, bytes.data(), bytes.size(), end < 0 ? 0 : end);
  // Only the first failure is kept for close to report. Later lines are still tried and return
  // their own result.
  if (!st.ok() && status_.ok()) status_ = st;
  return st;
}

Status TextFile::close() {
  if (fd_ < 0) return status_;
  if (::close(fd_) != 0 && status_.ok()) status_ = hostStatus(errno);
  fd_ = -1;
  return status_;
}

// --- RecordFile -------------------------------------------------------------

RecordFile::~RecordFile() { close(); }

Status RecordFile::open(std::string_view dosPath, size_t recordLength) {
  close();
  if (recordLength == 0) return dosStatus(kGeneralFailure);
  std::string host;
  Status st = creatable(dosPath, host);
  if (!st.ok()) return st;
  struct stat existing {};
  // Root could open a file without write bits for writing, so that case skips the first open and
  // uses EACCES to reach the read-only one below.
  bool readOnly = stat(host.c_str(), &existing) == 0 && readOnlyOnHost(host, existing);
  fd_ = readOnly ? -1 : ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  int err = readOnly ? EACCES : errno;
  // An existing read-only file (mode, read-only mount, immutable attribute) can still be read.
  if (fd_ < 0 && (err == EACCES || err == EROFS || err == EPERM)) {
    fd_ = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    // ENOENT here means the file is missing and could not be made, so the first error, which says
    // why, is kept.
    if (fd_ < 0 && errno != ENOENT) err = errno;
  }
  if (fd_ < 0) return hostStatus(err, kPathNotFound);
  length_ = recordLength;
  return {};
}

// Records count from 1: record 3 of length 128 starts at 256. out must have room for length_
// bytes, and a record past the end succeeds with all zeros.
Status RecordFile::read(int record, uint8_t* out) {
  if (fd_ < 0 || record < 1) return dosStatus(kGeneralFailure);
  std::memset(out, 0, length_);
  off_t offset = off_t(record - 1) * off_t(length_);
  size_t got = 0;
  while (got < length_) {
    ssize_t n = pread(fd_, out + got, length_ - got, offset + off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status{kReadFault, errno};
    if (n == 0) break;  // past the end: the rest stays zero
    got += size_t(n);
  }
  return {};
}

// Writing beyond the end is allowed: record 5 of length 128 in an empty file lands at 512, and the
// records before it read as zeros.
Status RecordFile::write(int record, const uint8_t* data) {
  if (fd_ < 0 || record < 1) return dosStatus(kGeneralFailure);
  Status st = writeAll(fd_, reinterpret_cast<const char*>(data), length_,
                       off_t(record - 1) * off_t(length_));
  if (st.hostErrno == EBADF) st.code = kAccessDenied;  // opened read-only
  else if (st.code == kGeneralFailure) st.code = kWriteFault;
  return st;
}

Status RecordFile::close() {
  if (fd_ < 0) return {};
  int rc = ::close(fd_);
  // Reset even when close fails, since Linux has released the number by then and a second close
  // could hit another file.
  fd_ = -1;
  return rc == 0 ? Status{} : hostStatus(errno);
}

}  // namespace dos
