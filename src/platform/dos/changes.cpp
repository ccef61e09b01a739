// Changes to the tree made by the command interpreter's file commands: new
// files and directories, removal, renaming. Every change is checked to land
// inside the drive map, so a symbolic link that leads out of a drive can be
// read through but never written through.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/dos/host_status.h"
#include "platform/dos/names.h"
#include "platform/dos/paths.h"

namespace dos {
namespace {

// The host directory holding a path: "/a/b" gives "/a", while "/a" and a name without a slash both
// give "/".
std::string parentOf(const std::string& host) {
  size_t slash = host.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : host.substr(0, slash);
}

// True for the root itself or anything below it. The character after the prefix must be a slash,
// so "/dos/c2" does not count as under "/dos/c".
bool under(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

bool hasWildcard(std::string_view s) { return s.find_first_of("?*") != std::string_view::npos; }

// The parsed path and its existing entry (found) or its existing parent.
struct Target {
  ParsedPath path;
  // Holds the parent's entry instead when exists is false, so callers test exists before they use
  // it.
  Resolved entry;
  bool exists = false;
  std::string parentHost;
};

// Succeeds with exists false when just the last part of the path is missing; a missing or
// non-directory parent is an error. Callers can then tell a name they may create from a path that
// leads nowhere.
Status locate(std::string_view dosPath, Target& t) {
  int err = kPathNotFound;
  auto parsed = parsePath(dosPath, &err);
  if (!parsed) return dosStatus(err);
  // A root has no last part, and n - 1 below would wrap around.
  if (parsed->parts.empty()) return dosStatus(kAccessDenied);  // a root
  t.path = std::move(*parsed);
  size_t n = t.path.parts.size();
  Resolved parent;
  Status st = resolve(t.path, n - 1, parent);
  if (!st.ok()) return st.code == kFileNotFound ? dosStatus(kPathNotFound) : st;
  if (!(parent.attr & kDirectory)) return dosStatus(kPathNotFound);
  t.parentHost = parent.host;
  st = resolve(t.path, n, t.entry);
  if (st.ok()) {
    t.exists = true;
    return {};
  }
  if (st.code != kFileNotFound) return st;
  t.entry = parent;
  return {};
}

// The new entry's name must be a plain 8.3 name: no wildcard, nothing a
// command line would read as anything but a name.
bool acceptableNewName(std::string_view name) { return !hasWildcard(name) && isValid83(name); }

}  // namespace

// Judges the real location after links are followed. A path that does not exist yet is judged by
// its parent's real location with the last name appended.
bool insideDriveMap(std::string_view hostPath) {
  std::string path(hostPath);
  char buf[PATH_MAX];
  std::string real;
  if (realpath(path.c_str(), buf)) {
    real = buf;
  } else {
    struct stat lst{};
    // realpath failed although the name itself exists, so it must not be treated as a new entry:
    // creating it could write through the link.
    if (lstat(path.c_str(), &lst) == 0) return false;  // a dangling link: its target is unknown
    std::string parent = parentOf(path);
    if (!realpath(parent.c_str(), buf)) return false;
    real = joinHost(buf, path.substr(path.rfind('/') + 1));
  }
  for (char d : mappedDrives()) {
    std::string root = driveRoot(d);
    if (!root.empty() && under(real, root)) return true;
  }
  return false;
}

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

// host is set only on success. An existing file is checked at the place its link leads to, a new
// one through its parent.
Status hostForWrite(std::string_view dosPath, std::string& host) {
  Target t;
  Status st = locate(dosPath, t);
  if (!st.ok()) return st;
  if (t.exists) {
    if (t.entry.attr & kDirectory) return dosStatus(kAccessDenied);
    if (!insideDriveMap(t.entry.host)) return dosStatus(kAccessDenied);
    host = t.entry.host;
    return {};
  }
  const std::string& name = t.path.parts.back();
  if (!acceptableNewName(name)) return dosStatus(kPathNotFound);
  if (!insideDriveMap(t.parentHost)) return dosStatus(kAccessDenied);
  host = joinHost(t.parentHost, name);
  return {};
}

Status makeDir(std::string_view dosPath) {
  Target t;
  Status st = locate(dosPath, t);
  if (!st.ok()) return st;
  if (t.exists) return dosStatus(kAccessDenied);
  const std::string& name = t.path.parts.back();
  if (!acceptableNewName(name)) return dosStatus(kPathNotFound);
  if (!insideDriveMap(t.parentHost)) return dosStatus(kAccessDenied);
  if (mkdir(joinHost(t.parentHost, name).c_str(), 0777) != 0) return hostStatus(errno, kPathNotFound);
  return {};
}

Status removeDir(std::string_view dosPath) {
  Target t;
  Status st = locate(dosPath, t);
  // For a root, locate reports access denied; removal answers path not found instead.
  if (!st.ok()) return st.code == kAccessDenied ? dosStatus(kPathNotFound) : st;
  if (!t.exists || !(t.entry.attr & kDirectory)) return dosStatus(kPathNotFound);
  // Removal changes the parent directory, so the parent is what must lie inside the map.
  if (t.entry.isLink || !insideDriveMap(t.parentHost)) return dosStatus(kAccessDenied);
  if (rmdir(t.entry.host.c_str()) != 0) {
    int err = errno;
    // Either errno can mean the directory is not empty; the host's code is kept beside the DOS
    // one.
    if (err == ENOTEMPTY || err == EEXIST) return Status{kAccessDenied, err};
    return hostStatus(err, kPathNotFound);
  }
  return {};
}

Status eraseFile(std::string_view dosPath) {
  Target t;
  Status st = locate(dosPath, t);
  if (!st.ok()) return st;
  if (!t.exists) return dosStatus(kFileNotFound);
  if (t.entry.attr & kDirectory) return dosStatus(kAccessDenied);
  // Deleting takes a name out of its directory, so the parent is checked and not a link's target.
  if (!insideDriveMap(t.parentHost)) return dosStatus(kAccessDenied);
  return deleteFile(dosPath);
}

// The entry stays in its directory: newName is a bare name that replaces the last part of the
// path.
Status renameEntry(std::string_view dosPath, std::string_view newName) {
  Target t;
  Status st = locate(dosPath, t);
  if (!st.ok()) return st;
  if (!t.exists) return dosStatus(kFileNotFound);
  if (!acceptableNewName(newName)) return dosStatus(kAccessDenied);
  if (!insideDriveMap(t.parentHost)) return dosStatus(kAccessDenied);
  const std::string upperName = names::upper(newName);
  ParsedPath other = t.path;
  other.parts.back() = upperName;
  Resolved taken;
  // rename would silently replace an existing file, so a name held by another entry is refused.
  // One that resolves to this same entry passes, which lets a rename change only the letter case
  // on the host.
  if (resolve(other, other.parts.size(), taken).ok() && taken.host != t.entry.host)
    return dosStatus(kAccessDenied);
  std::string to = joinHost(t.parentHost, upperName);
  if (to == t.entry.host) return {};
  if (rename(t.entry.host.c_str(), to.c_str()) != 0) return hostStatus(errno);
  return {};
}

}  // namespace dos
