// Changes to the tree made by the command interpreter's file commands: new
// directories, removal, renaming. Each is made relative to its checked
// directory, so a symbolic link that leads out of a drive can be read through
// but never written through.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/checked_dir.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_status.h"
#include "platform/dos/names.h"
#include "platform/dos/paths.h"

namespace dos {
namespace {

// The new entry's name must be a plain 8.3 name: no wildcard, no device name,
// nothing a command line would read as anything but a name.
bool acceptableNewName(std::string_view name) {
  return name.find_first_of("?*") == std::string_view::npos && isValid83(name) && !isDeviceName(name);
}

}  // namespace

// Splits at the first dot, then cuts both halves: "longfilename.text.bak" becomes "LONGFILE.TEX".
std::string truncateTo83(std::string_view name) {
  const std::string upperName = names::upper(name);
  size_t dot = upperName.find('.');
  std::string base = upperName.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : upperName.substr(dot + 1);
  if (base.size() > 8) base.resize(8);
  if (ext.size() > 3) ext.resize(3);
  return ext.empty() ? base : base + "." + ext;
}

Status makeDir(std::string_view dosPath) {
  Place place;
  Status st = placeOf(dosPath, place);
  if (!st.ok()) return st;
  if (place.shown) return dosStatus(kAccessDenied);
  // mkdirat never follows a link at the name: a dangling one makes it fail.
  if (mkdirat(place.dir.fd(), place.name.c_str(), 0777) != 0) return hostStatus(errno, kPathNotFound);
  return {};
}

Status removeDir(std::string_view dosPath) {
  Place place;
  Status st = placeOf(dosPath, place);
  if (!st.ok()) return st.code == kAccessDenied ? dosStatus(kPathNotFound) : st;
  struct stat lst {};
  if (!place.shown || fstatat(place.dir.fd(), place.name.c_str(), &lst, AT_SYMLINK_NOFOLLOW) != 0)
    return dosStatus(kPathNotFound);
  if (S_ISLNK(lst.st_mode)) return dosStatus(kAccessDenied);
  if (!S_ISDIR(lst.st_mode)) return dosStatus(kPathNotFound);
  if (unlinkat(place.dir.fd(), place.name.c_str(), AT_REMOVEDIR) != 0) {
    int err = errno;
    if (err == ENOTEMPTY || err == EEXIST) return Status{kAccessDenied, err};
    return hostStatus(err, kPathNotFound);
  }
  return {};
}

// The name goes from its checked directory: a directory swapped for a link
// after the look-up cannot lead the delete out of the drives.
Status deleteFile(std::string_view dosPath) {
  Place place;
  Status st = placeOf(dosPath, place);
  if (!st.ok()) return st;
  if (!place.shown) return dosStatus(kFileNotFound);
  struct stat target {};  // a link's file decides whether it is read-only, as DIR shows it
  if (fstatat(place.dir.fd(), place.name.c_str(), &target, 0) == 0) {
    if (S_ISDIR(target.st_mode)) return dosStatus(kAccessDenied);
    if ((target.st_mode & 0222) == 0 || faccessat(place.dir.fd(), place.name.c_str(), W_OK, 0) != 0)
      return dosStatus(kAccessDenied);  // read-only, as DIR shows it
  }
  // The name itself goes (a link, never what it points at).
  if (unlinkat(place.dir.fd(), place.name.c_str(), 0) != 0) return hostStatus(errno);
  return {};
}

Status eraseFile(std::string_view dosPath) { return deleteFile(dosPath); }

Status renameEntry(std::string_view dosPath, std::string_view newName) {
  Place place;
  Status st = placeOf(dosPath, place);
  if (!st.ok()) return st;
  if (!place.shown) return dosStatus(kFileNotFound);
  if (!acceptableNewName(newName)) return dosStatus(kAccessDenied);
  const std::string upperName = names::upper(newName);
  auto parsed = parsePath(dosPath);
  Resolved entry, taken;
  if (!parsed || !resolve(*parsed, parsed->parts.size(), entry).ok()) return dosStatus(kFileNotFound);
  ParsedPath other = *parsed;
  other.parts.back() = upperName;
  if (resolve(other, other.parts.size(), taken).ok() && taken.host != entry.host) return dosStatus(kAccessDenied);
  if (upperName == place.name) return {};
  const int dir = place.dir.fd();
  // The entry is renamed, never what a link at either name leads to; a name
  // taken since the look-up (a link that DIR hides, say) is left alone.
  if (renameat2(dir, place.name.c_str(), dir, upperName.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return hostStatus(errno);
  if (faccessat(dir, upperName.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) return dosStatus(kAccessDenied);
  if (renameat(dir, place.name.c_str(), dir, upperName.c_str()) != 0) return hostStatus(errno);
  return {};
}

}  // namespace dos
