// Drive map, current directories and DOS path resolution.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/dos/dir_cache.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_status.h"
#include "platform/dos/paths.h"

namespace dos {
namespace {

// Holds the drive map and each drive's current directory, and translates paths both ways. A DOS
// path is split by parsePath, which touches no host file, then walked by resolve, which looks up
// each part in its directory's listing; locateHost goes the other way, from a host path to a drive
// and DOS names. hostParts and dosParts describe the same directories level by level and must
// change together: the first builds host paths, the second completes relative DOS paths. A map has
// to be configured before any path resolves.
struct Drive {
  std::string root;                    // host directory
  std::vector<std::string> hostParts;  // current directory below the root
  std::vector<std::string> dosParts;   // the same, as DOS names
};

// Keyed by upper-case letter. The ordering matters: the first key is the lowest drive and the last
// key the highest, which configureDrives and lastDrive rely on.
std::map<char, Drive> gDrives;
// 0 while no drive is mapped; driveOf then finds nothing, so a path without a letter fails with
// kInvalidDrive.
char gCurrent = 0;

char upperLetter(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isSep(char c) { return c == '\\' || c == '/'; }

// The pointer leads into gDrives, so it must not be kept across configureDrives, which replaces
// the map.
Drive* driveOf(char letter) {
  auto it = gDrives.find(upperLetter(letter));
  return it == gDrives.end() ? nullptr : &it->second;
}

bool isHostDir(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a directory counts as one.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/b/" -> "/a/b"; the real path when it exists, so that the host's
// working directory (always a real path) is found under the root.
std::string normalizeRoot(std::string_view path) {
  std::string root(path);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  char buf[PATH_MAX];
  // When the directory does not exist, the text is kept as given, so the drive is still mapped but
  // isReady says no until the directory appears.
  if (realpath(root.c_str(), buf)) return buf;
  return root;
}

// Characters a path component may hold: DOS name characters and wildcards.
bool validComponent(const std::string& c) {
  if (c.find_first_not_of('.') == std::string::npos) return false;  // "..." and the like
  size_t dot = c.find('.');
  // One dot at most, as 8.3 has one extension: "A.B.C" is refused.
  if (dot != std::string::npos && c.find('.', dot + 1) != std::string::npos) return false;
  for (unsigned char ch : c)
    if (ch != '.' && ch != '?' && ch != '*' && !names::isDosNameChar(ch)) return false;
  return true;
}

bool hasWildcard(std::string_view s) { return s.find_first_of("?*") != std::string_view::npos; }

// A directory that may be entered but not read (mode 711) still leads to the
// entries below it whose host names DOS shows as they are: such an entry is
// looked up on the host by its name, as no listing can be had.
std::optional<cache::Found> probeUnlisted(const std::string& dir, const std::string& hostName) {
  if (!names::isPlainHostName(hostName)) return std::nullopt;
  std::string path = joinHost(dir, hostName);
  struct stat st {
  }, lst{};
  // stat gives the type of a link's target, and lstat below only tells whether the name is a link.
  // Anything but a directory or a regular file counts as missing.
  if (stat(path.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) return std::nullopt;
  return cache::Found{names::upper(hostName), hostName, uint8_t(S_ISDIR(st.st_mode) ? kDirectory : 0),
                      lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)};
}

// The entry a host name names in a host directory, as DOS shows it.
std::optional<cache::Found> byHostName(const std::string& dir, const std::string& hostName) {
  Status st;
  auto listing = cache::get(dir, st);
  // Only a refused listing is worth a probe by name; after other failures there is nothing to
  // find.
  if (!listing) return st.code == kAccessDenied ? probeUnlisted(dir, hostName) : std::nullopt;
  const cache::Entry* e = listing->entries.byHostName(hostName);
  if (!e) return std::nullopt;
  return cache::found(*listing, *e);
}

// The DOS names of a host directory chain below a root, or nothing when a
// part is no longer shown.
std::optional<std::vector<std::string>> dosNamesOf(const std::string& root,
                                                   const std::vector<std::string>& hostParts) {
  // Walks down from the root by host name and collects the DOS name shown at each level. One part
  // that is gone, or is no longer a directory, voids the whole result, so a caller never gets a
  // chain cut short.
  std::vector<std::string> out;
  std::string host = root;
  for (const std::string& part : hostParts) {
    Status st;
    auto listing = cache::get(host, st);
    if (!listing) return std::nullopt;
    const cache::Entry* e = listing->entries.byHostName(part);
    if (!e || !(e->attr & kDirectory)) return std::nullopt;
    out.emplace_back(names::NameTable::dosName(*e));
    host = joinHost(host, part);
  }
  return out;
}

std::string hostOf(const Drive& d) {
  std::string host = d.root;
  for (const auto& p : d.hostParts) host = joinHost(host, p);
  return host;
}

// Makes the host process follow the current drive's directory.
Status followOnHost() {
  Drive* d = driveOf(gCurrent);
  if (!d) return dosStatus(kInvalidDrive);
  if (chdir(hostOf(*d).c_str()) == 0) return {};
  // Kept at once, as the second chdir would overwrite errno.
  int err = errno;
  // The directory can no longer be entered, so the drive falls back to its root. Reaching the root
  // counts as success; if that fails too, the first error is the one reported.
  d->hostParts.clear();
  d->dosParts.clear();
  if (chdir(d->root.c_str()) == 0) return {};
  return hostStatus(err, kPathNotFound);
}

}  // namespace

std::string joinHost(const std::string& dir, std::string_view name) {
  std::string out = dir;
  // Adds a slash only where none is there, so "/" and "home" give "/home", not "//home".
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

bool isUnderHost(std::string_view path, std::string_view root) {
  // The character after the root must be a slash: "/home/ann2" begins with "/home/ann" but does
  // not lie under it. "/" needs its own case, since its slash is already part of the root.
  return root == "/" || path == root ||
         (path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/');
}

std::string hostParent(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  // "/a/b" gives "/a"; "/a", whose only slash is the first character, gives "/" rather than an
  // empty string.
  return slash == 0 || slash == std::string::npos ? "/" : hostPath.substr(0, slash);
}

// Works on the text and the stored current directory alone, so the result may name nothing that
// exists. With C:\QORM current, "c:mods\..\x" starts from QORM, adds MODS, drops it at "..", and
// adds X: C:\QORM\X.
std::optional<ParsedPath> parsePath(std::string_view path, int* error) {
  auto fail = [&](int code) -> std::optional<ParsedPath> {
    if (error) *error = code;
    return std::nullopt;
  };
  if (path.empty()) return fail(kPathNotFound);
  ParsedPath out;
  out.drive = gCurrent;
  if (path.size() >= 2 && path[1] == ':') {
    if (!isLetter(path[0])) return fail(kInvalidDrive);
    out.drive = upperLetter(path[0]);
    path.remove_prefix(2);
  }
  Drive* d = driveOf(out.drive);
  if (!d) return fail(kInvalidDrive);
  // A path without a leading separator goes on from the current directory of the drive it names,
  // so "D:X" depends on D:'s directory even while C: is current.
  if (path.empty() || !isSep(path[0])) out.parts = d->dosParts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t end = i;
    while (end < path.size() && !isSep(path[end])) ++end;
    std::string part = names::upper(path.substr(i, end - i));
    i = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // ".." at the root stays at the root.
      if (!out.parts.empty()) out.parts.pop_back();
      continue;
    }
    if (!validComponent(part)) return fail(kPathNotFound);
    // "README." is README: a dot with nothing after it only says "no extension".
    if (part.back() == '.' && part.find('.') == part.size() - 1) part.pop_back();
    out.parts.push_back(std::move(part));
  }
  // Wildcards may stand in the last part only. Writing the test as k + 1 keeps it from wrapping
  // round when there are no parts.
  for (size_t k = 0; k + 1 < out.parts.size(); ++k)
    if (hasWildcard(out.parts[k])) return fail(kPathNotFound);
  return out;
}

// Resolves the first count parts, which must not exceed path.parts.size(). A count of 0 gives the
// drive's root, and one less than all the parts gives the parent directory, as toHostForCreate
// uses it.
Status resolve(const ParsedPath& path, size_t count, Resolved& out) {
  Drive* d = driveOf(path.drive);
  if (!d) return dosStatus(kInvalidDrive);
  if (!isHostDir(d->root)) return dosStatus(kNotReady);
  out = {};
  out.host = d->root;
  out.attr = kDirectory;
  for (size_t k = 0; k < count; ++k) {
    const std::string& part = path.parts[k];
    bool last = k + 1 == count;
    // The part before this one was a file, and nothing can lie below a file.
    if (!(out.attr & kDirectory)) return dosStatus(kPathNotFound);
    if (hasWildcard(part)) return dosStatus(last ? kFileNotFound : kPathNotFound);
    Status st;
    std::optional<cache::Found> e = cache::findOne(out.host, part, true, st);
    if (!st.ok()) return st;
    // The code tells which part was missing: for C:\MODS\X.MOD, a missing MODS is kPathNotFound
    // and a missing X.MOD is kFileNotFound.
    if (!e) return dosStatus(last ? kFileNotFound : kPathNotFound);
    // The host path takes the entry's own host name, not the typed part, which may differ in case
    // or be an alias.
    out.host = joinHost(out.host, e->hostName);
    out.hostParts.push_back(e->hostName);
    out.dosParts.push_back(e->dosName);
    out.attr = e->attr;
    out.isLink = e->isLink;
  }
  return {};
}

// No separator follows the last part, so no parts give "C:\" and QORM, MODS give "C:\QORM\MODS".
std::string formatPath(char drive, const std::vector<std::string>& parts) {
  std::string s{drive, ':', '\\'};
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) s += '\\';
    s += parts[k];
  }
  return s;
}

// --- Drives -----------------------------------------------------------------

namespace {

// The drives a map names, or what is wrong with it: a malformed item, a root
// that is no absolute path, a letter named twice (which of the two was meant
// cannot be known).
struct ParsedMap {
  std::map<char, Drive> drives;
  Status status;
  // The letter named twice, else 0. In that case why stays empty, so driveMapFault has to test
  // this first.
  char twice = 0;
  std::string why;  // what is wrong with the faulty item, in words
};

// An item of the map as a message quotes it: on one line, whatever it holds.
std::string quotedItem(std::string_view item) {
  std::string q = "\"";
  // The cast keeps bytes from 0x80 up, as in UTF-8 names, from comparing as negative and turning
  // into "?".
  for (char c : item) q += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  return q + "\"";
}

// Stops at the first faulty item and touches no global state, so a map can be checked without
// being put to use. Empty items are skipped: "C=/;;D=/music" gives two drives.
ParsedMap parseDriveMap(std::string_view map) {
  ParsedMap out;
  while (!map.empty()) {
    size_t semi = map.find(';');
    std::string_view item = map.substr(0, semi);
    map = semi == std::string_view::npos ? std::string_view() : map.substr(semi + 1);
    if (item.empty()) continue;
    // At least three characters, so the root below is never empty when its first character is
    // read.
    if (item.size() < 3 || !isLetter(item[0]) || item[1] != '=') {
      out.status = dosStatus(kInvalidDrive);
      out.why = quotedItem(item) + " is not a drive letter, = and a directory (C=/home/ann/music)";
      return out;
    }
    std::string_view root = item.substr(2);
    if (root[0] != '/') {
      out.status = dosStatus(kPathNotFound);
      out.why = quotedItem(item) + " names no absolute directory (one beginning with /)";
      return out;
    }
    const char letter = upperLetter(item[0]);
    // emplace leaves an existing key alone and reports it. The letter is already upper case, so
    // "c=/a;C=/b" counts as twice.
    if (!out.drives.emplace(letter, Drive{normalizeRoot(root), {}, {}}).second) {
      out.twice = letter;
      out.status = dosStatus(kInvalidDrive);
      return out;
    }
  }
  return out;
}

std::string environmentDriveMap() {
  const char* map = std::getenv("QORM_DRIVES");
  return map && *map ? map : "C=/";
}

}  // namespace

Status configureDrives(std::string_view map) {
  ParsedMap parsed = parseDriveMap(map);
  // Nothing has been changed up to here, which is what lets a malformed map leave the old one in
  // force.
  if (!parsed.status.ok()) return parsed.status;
  gDrives = std::move(parsed.drives);
  cache::clear();
  gCurrent = 0;
  // "D=/a;E=/b" makes D: current. An empty map is accepted and leaves no current drive.
  if (!gDrives.empty()) gCurrent = gDrives.count('C') ? 'C' : gDrives.begin()->first;
  return {};
}

std::optional<std::string> driveMapFault(std::string_view map) {
  ParsedMap parsed = parseDriveMap(map);
  if (parsed.twice) return std::string("the drive map (QORM_DRIVES) names drive ") + parsed.twice + ": twice";
  if (!parsed.status.ok()) return "the drive map (QORM_DRIVES) is not usable: " + parsed.why;
  return std::nullopt;
}

std::optional<std::string> environmentDriveMapFault() { return driveMapFault(environmentDriveMap()); }

Status configureFromEnvironment() { return configureDrives(environmentDriveMap()); }

std::optional<std::string> startFromEnvironment() {
  if (std::optional<std::string> fault = environmentDriveMapFault()) return fault;
  configureFromEnvironment();
  if (!startAtHostCwd().ok()) {
    std::error_code ec;
    // The error_code form does not throw; if the directory cannot be told, the message shows an
    // empty path.
    std::string cwd = std::filesystem::current_path(ec).string();
    return "the current directory " + cwd + " lies outside every drive (QORM_DRIVES)";
  }
  return std::nullopt;
}

bool isMapped(char drive) { return driveOf(drive) != nullptr; }

bool isReady(char drive) {
  Drive* d = driveOf(drive);
  return d && isHostDir(d->root);
}

// The highest letter counted from A as 1, whatever gaps lie below: a map of C: and F: gives 6.
int lastDrive() { return gDrives.empty() ? 0 : gDrives.rbegin()->first - 'A' + 1; }

std::vector<char> mappedDrives() {
  std::vector<char> out;
  for (auto& [letter, d] : gDrives) out.push_back(letter);
  return out;
}

std::string driveRoot(char drive) {
  Drive* d = driveOf(drive);
  return d ? d->root : std::string();
}

// --- Current drive and directories -------------------------------------------

char currentDrive() { return gCurrent; }

Status setCurrentDrive(char drive) {
  drive = upperLetter(drive);
  if (!driveOf(drive)) return dosStatus(kInvalidDrive);
  if (!isReady(drive)) return dosStatus(kNotReady);
  char before = gCurrent;
  // Set before the call because followOnHost works on gCurrent; put back below when the host
  // cannot follow.
  gCurrent = drive;
  Status st = followOnHost();
  if (!st.ok()) gCurrent = before;
  return st;
}

std::optional<std::string> currentDir(char drive) {
  if (drive == 0) drive = gCurrent;
  Drive* d = driveOf(drive);
  if (!d || !isHostDir(d->root)) return std::nullopt;
  // Host names are what is kept for sure, so the DOS names are looked up afresh. If the walk
  // fails, the last known names stay and are reported.
  if (auto fresh = dosNamesOf(d->root, d->hostParts)) d->dosParts = std::move(*fresh);
  std::string s = formatPath(upperLetter(drive), d->dosParts);
  // Cuts off the letter and colon: "C:\QORM" becomes "\QORM".
  return s.substr(2);
}

std::string currentPath() {
  auto dir = currentDir(0);
  return dir ? std::string{gCurrent, ':'} + *dir : std::string();
}

Status changeDir(std::string_view dosPath) {
  int err = kPathNotFound;
  auto parsed = parsePath(dosPath, &err);
  if (!parsed) return dosStatus(err);
  Resolved r;
  Status st = resolve(*parsed, parsed->parts.size(), r);
  // resolve reports a missing last part as a missing file, but here each part has to be a
  // directory.
  if (!st.ok()) return st.code == kFileNotFound ? dosStatus(kPathNotFound) : st;
  if (!(r.attr & kDirectory)) return dosStatus(kPathNotFound);
  Drive* d = driveOf(parsed->drive);
  // A copy to go back to if chdir fails, so that the stored directory and the host's working
  // directory stay in step.
  Drive saved = *d;
  d->hostParts = std::move(r.hostParts);
  d->dosParts = std::move(r.dosParts);
  // For another drive the directory is only remembered; the host's working directory follows the
  // current drive alone.
  if (parsed->drive != gCurrent) return {};
  if (chdir(r.host.c_str()) != 0) {
    int e = errno;
    *d = std::move(saved);
    return hostStatus(e, kPathNotFound);
  }
  return {};
}

Status startAtHostCwd() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return hostStatus(errno, kPathNotFound);
  auto located = locateHost(buf);
  if (!located) return dosStatus(kPathNotFound);
  // Not null, since locateHost picks its letter from gDrives. No chdir is needed, as the host is
  // already in this directory.
  Drive* d = driveOf(located->drive);
  d->hostParts = std::move(located->hostParts);
  d->dosParts = std::move(located->dosParts);
  gCurrent = located->drive;
  return {};
}

// --- Paths ------------------------------------------------------------------

std::optional<HostLocation> locateHost(std::string_view hostPath) {
  if (hostPath.empty() || hostPath[0] != '/') return std::nullopt;
  // Resolves links as the roots were resolved when the map was read, so both sides of the prefix
  // comparison are real paths where they exist.
  std::string path = normalizeRoot(hostPath);
  char best = 0;
  size_t bestLen = 0;
  for (auto& [letter, d] : gDrives) {
    const std::string& root = d.root;
    // The longest root wins. With "C=/;D=/home/ann/music", the path /home/ann/music/a.mod lies
    // under both, and 15 characters beat 1, so it is on D:. For equal roots the lower letter
    // stays, as only a longer one replaces it.
    if (isUnderHost(path, root) && (best == 0 || root.size() > bestLen)) {
      best = letter;
      bestLen = root.size();
    }
  }
  if (!best) return std::nullopt;
  HostLocation out;
  out.drive = best;
  // For the root "/" just the slash is cut. Otherwise the rest begins with a slash, as in
  // "/a.mod", and the empty piece before it is skipped below.
  std::string rest = path.substr(gDrives[best].root == "/" ? 1 : bestLen);
  size_t i = 0;
  while (i < rest.size()) {
    size_t end = rest.find('/', i);
    if (end == std::string::npos) end = rest.size();
    if (end > i) out.hostParts.push_back(rest.substr(i, end - i));
    i = end + 1;
  }
  // Every part but the last must be a shown directory; the last may be a file.
  std::string host = gDrives[best].root;
  for (size_t k = 0; k < out.hostParts.size(); ++k) {
    std::optional<cache::Found> e = byHostName(host, out.hostParts[k]);
    // An entry DOS does not show has no DOS path, so the whole lookup fails.
    if (!e) return std::nullopt;
    out.dosParts.push_back(e->dosName);
    out.attr = e->attr;
    host = joinHost(host, e->hostName);
  }
  return out;
}

std::optional<std::string> fullPath(std::string_view dosPath) {
  auto parsed = parsePath(dosPath);
  if (!parsed) return std::nullopt;
  return formatPath(parsed->drive, parsed->parts);
}

std::optional<std::string> toHost(std::string_view dosPath) {
  auto parsed = parsePath(dosPath);
  if (!parsed) return std::nullopt;
  Resolved r;
  // A path with a wildcard gives nothing here, as resolve refuses wildcards even in the last part.
  if (!resolve(*parsed, parsed->parts.size(), r).ok()) return std::nullopt;
  return r.host;
}

std::optional<std::string> toHostForCreate(std::string_view dosPath) {
  auto parsed = parsePath(dosPath);
  // A drive's root has no last name that could be created.
  if (!parsed || parsed->parts.empty()) return std::nullopt;
  Resolved r;
  size_t n = parsed->parts.size();
  Status st = resolve(*parsed, n, r);
  if (st.ok()) return r.host;
  const std::string& name = parsed->parts.back();
  if (!isValid83(name)) return std::nullopt;
  // The first attempt may have stopped partway; resolve resets r, so this is a fresh walk to the
  // parent alone.
  if (!resolve(*parsed, n - 1, r).ok() || !(r.attr & kDirectory)) return std::nullopt;
  // parsePath has made the name upper case, so a new file does not keep the case typed: "new.mod"
  // is created as NEW.MOD.
  return joinHost(r.host, name);
}

// Links in an existing path are resolved first, so the DOS path names the target and not the link.
std::optional<std::string> fromHost(std::string_view hostPath) {
  auto located = locateHost(hostPath);
  if (!located) return std::nullopt;
  return formatPath(located->drive, located->dosParts);
}

}  // namespace dos
