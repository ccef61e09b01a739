// Wildcard search of one directory with DOS attribute masks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/dir_cache.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_status.h"
#include "platform/dos/paths.h"

namespace dos {
namespace {

// Directory, hidden and system entries are returned only when the mask
// allows them; read-only and archive never filter.
bool allowed(uint8_t attr, uint8_t mask) {
  constexpr uint8_t kFiltering = kDirectory | kHidden | kSystem;
  return (attr & kFiltering & ~mask) == 0;
}

struct Match {
  const char* dosName;
  const std::string* hostName;  // null for "." and ".."
  uint8_t attr;
  bool isLink;
};

// Calls visit for each match in DOS name order; the directory is read from
// the cache. visit gets the host directory too.
template <class Visit>
Status search(std::string_view pattern, uint8_t mask, Visit visit) {
  int err = kPathNotFound;
  auto parsed = parsePath(pattern, &err);
  if (!parsed) return Status{err, 0};
  if (parsed->parts.empty()) return {};  // a bare root names no entry
  Resolved dir;
  size_t n = parsed->parts.size();
  Status st = resolve(*parsed, n - 1, dir);
  if (!st.ok()) return st.code == kFileNotFound ? Status{kPathNotFound, 0} : st;
  if (!(dir.attr & kDirectory)) return Status{kPathNotFound, 0};
  auto listing = cache::get(dir.host, st);
  if (!listing) return st;

  names::Fcb pat = names::patternToFcb(parsed->parts.back());
  names::FcbMatcher matches(pat);
  if (n > 1 && (mask & kDirectory)) {
    for (const char* dots : {".", ".."})
      if (names::matchFcb(pat, names::toFcb(dots))) visit(dir.host, Match{dots, nullptr, kDirectory, false});
  }
  for (const cache::Entry& e : listing->entries)
    if (matches(e.fcb) && allowed(e.attr, mask))
      visit(dir.host, Match{e.dosName.c_str(), &e.hostName, e.attr, e.isLink});
  return {};
}

std::string parentOf(const std::string& hostDir) {
  size_t slash = hostDir.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : hostDir.substr(0, slash);
}

// Size, read-only and archive bits come from the host at the time of the find.
bool fillDetails(const std::string& hostDir, const Match& m, DirEntry& out) {
  out.name = m.dosName;
  out.attr = m.attr;
  out.isLink = m.isLink;
  if (!m.hostName) {
    out.hostPath = out.name == "." ? hostDir : parentOf(hostDir);
    return true;
  }
  out.hostPath = joinHost(hostDir, *m.hostName);
  struct stat st{};
  if (stat(out.hostPath.c_str(), &st) != 0) return false;  // gone since the read
  if (S_ISREG(st.st_mode)) {
    out.size = uint64_t(st.st_size);
    out.attr |= kArchive;
  }
  if (readOnlyOnHost(out.hostPath, st)) out.attr |= kReadOnly;
  return true;
}

}  // namespace

Status find(std::string_view pattern, uint8_t attrMask, std::vector<DirEntry>& out) {
  out.clear();
  return search(pattern, attrMask, [&](const std::string& dir, const Match& m) {
    DirEntry e;
    if (fillDetails(dir, m, e)) out.push_back(std::move(e));
  });
}

Status count(std::string_view pattern, uint8_t attrMask, size_t& n) {
  n = 0;
  return search(pattern, attrMask, [&](const std::string&, const Match&) { ++n; });
}

Status findNames(std::string_view pattern, uint8_t attrMask, std::vector<std::string>& names) {
  names.clear();
  return search(pattern, attrMask,
                [&](const std::string&, const Match& m) { names.emplace_back(m.dosName); });
}

Status findBrief(std::string_view pattern, uint8_t attrMask, std::vector<DirEntry>& out) {
  out.clear();
  return search(pattern, attrMask, [&](const std::string& dir, const Match& m) {
    DirEntry e;
    e.name = m.dosName;
    e.attr = m.attr;
    e.isLink = m.isLink;
    e.hostPath = m.hostName ? joinHost(dir, *m.hostName) : (e.name == "." ? dir : parentOf(dir));
    out.push_back(std::move(e));
  });
}

Status findFirst(std::string_view pattern, uint8_t attrMask, FindData& data) {
  data = {};
  Status st = find(pattern, attrMask, data.matches);
  if (!st.ok()) return st;
  return findNext(data);
}

Status findNext(FindData& data) {
  if (data.next >= data.matches.size()) return Status{kNoMoreFiles, 0};
  data.entry = data.matches[data.next++];
  return {};
}

uint64_t hostDirectoryReads() { return cache::reads(); }

}  // namespace dos
