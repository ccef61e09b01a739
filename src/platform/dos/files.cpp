// The files the program reads and writes, and the results of host failures.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    default: return "General failure";
  }
}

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
  if (parsed->parts.empty()) return dosStatus(kAccessDenied);
  Resolved r;
  Status st = resolve(*parsed, parsed->parts.size(), r);
  if (!st.ok()) return st;
  if (r.attr & kDirectory) return dosStatus(kAccessDenied);
  host = r.host;
  return {};
}

Status creatable(std::string_view dosPath, std::string& host) {
  auto target = toHostForCreate(dosPath);
  if (!target) {
    int err = kPathNotFound;
    if (!parsePath(dosPath, &err)) return dosStatus(err);
    return dosStatus(kPathNotFound);
  }
  struct stat st{};
  if (stat(target->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dosStatus(kAccessDenied);
  host = *target;
  return {};
}

std::string dirOf(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

}  // namespace

std::string Status::reason() const {
  std::string s = dosMessage(code);
  if (hostErrno) s += std::string(" (") + std::strerror(hostErrno) + ")";
  return s;
}

Status hostStatus(int err, int notFoundCode) {
  int code = kGeneralFailure;
  switch (err) {
    case ENOENT: code = notFoundCode; break;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: code = kPathNotFound; break;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: case EEXIST:
      code = kAccessDenied; break;
    case ENOSPC: case EDQUOT: case EFBIG: code = kWriteFault; break;
    case EIO: code = kReadFault; break;
    default: break;
  }
  return Status{code, err};
}

Status deleteFile(std::string_view dosPath) {
  std::string host;
  Status st = existingFile(dosPath, host);
  if (!st.ok()) return st;
  if (access(host.c_str(), W_OK) != 0) return dosStatus(kAccessDenied);  // read-only, as on DOS
  if (unlink(host.c_str()) != 0) return hostStatus(errno);
  return {};
}

Status readFile(std::string_view dosPath, std::string& bytes) {
  bytes.clear();
  std::string host;
  Status st = existingFile(dosPath, host);
  if (!st.ok()) return st;
  return readHostFile(host, bytes);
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
      return Status{kReadFault, fail.hostErrno};
    }
    if (n == 0) break;
    bytes.append(buf, size_t(n));
  }
  close(fd);
  return {};
}

Status replaceFile(std::string_view dosPath, std::string_view bytes) {
  std::string host;
  Status st = creatable(dosPath, host);
  if (!st.ok()) return st;
  char real[4096];
  if (realpath(host.c_str(), real)) host = real;  // write through a link, keep the link
  struct stat old{};
  bool exists = stat(host.c_str(), &old) == 0;
  if (exists && access(host.c_str(), W_OK) != 0) return hostStatus(errno == 0 ? EACCES : errno);

  std::string tmp = dirOf(host) + "/.qorm-XXXXXX";
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return hostStatus(errno, kPathNotFound);
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, exists ? (old.st_mode & 07777) : (0666 & ~mask));
  st = writeAll(fd, bytes.data(), bytes.size(), 0);
  if (st.ok() && fdatasync(fd) != 0) st = hostStatus(errno);
  if (close(fd) != 0 && st.ok()) st = hostStatus(errno);
  if (st.ok() && rename(tmp.c_str(), host.c_str()) != 0) st = hostStatus(errno);
  if (!st.ok()) unlink(tmp.c_str());
  if (st.code == kGeneralFailure || st.code == kReadFault) st.code = kWriteFault;
  return st;
}

// --- TextFile ---------------------------------------------------------------

TextFile::~TextFile() { close(); }

Status TextFile::create(std::string_view dosPath) {
  close();
  status_ = {};
  std::string host;
  Status st = creatable(dosPath, host);
  if (!st.ok()) return status_ = st;
  fd_ = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) return status_ = hostStatus(errno, kPathNotFound);
  return {};
}

Status TextFile::writeLine(std::string_view line) {
  if (fd_ < 0) return status_.ok() ? dosStatus(kAccessDenied) : status_;
  std::string bytes(line);
  bytes += "\r\n";
  off_t end = lseek(fd_, 0, SEEK_END);
  Status st = writeAll(fd_, bytes.data(), bytes.size(), end < 0 ? 0 : end);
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
  fd_ = ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  int err = errno;
  // An existing read-only file (mode, read-only mount, immutable attribute) can still be read.
  if (fd_ < 0 && (err == EACCES || err == EROFS || err == EPERM)) {
    fd_ = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 && errno != ENOENT) err = errno;
  }
  if (fd_ < 0) return hostStatus(err, kPathNotFound);
  length_ = recordLength;
  return {};
}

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
  fd_ = -1;
  return rc == 0 ? Status{} : hostStatus(errno);
}

}  // namespace dos
