// Wildcard search of one directory with DOS attribute masks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <span>

#include "platform/dos/dir_cache.h"
#include "platform/dos/dos.h"
#include "platform/dos/grow_buffer.h"
#include "platform/dos/host_status.h"
#include "platform/dos/parallel.h"
#include "platform/dos/paths.h"

namespace dos {
namespace {

uint64_t gWildcardSearches = 0;
// One pattern is matched entry by entry below this many entries; more
// patterns, or more entries, in shares on several threads.
constexpr size_t kSharedMatchFrom = kValuesPerThread;

// Directory, hidden and system entries are returned only when the mask
// allows them; read-only and archive never filter.
bool allowed(uint8_t attr, uint8_t mask) {
  constexpr uint8_t kFiltering = kDirectory | kHidden | kSystem;
  return (attr & kFiltering & ~mask) == 0;
}

struct Match {
  std::string_view dosName;
  std::string_view hostName;  // empty for "." and ".."
  uint8_t attr;
  bool isLink;
};

// The one DOS name a pattern without wildcards stands for: its FCB fields
// ("LONGFILENAME.MOD" is LONGFILE.MOD, as DOS cuts it).
std::string exactName(std::string_view pattern) {
  names::Fcb f = names::patternToFcb(pattern);
  std::string_view base(f.data(), 8), ext(f.data() + 8, 3);
  std::string name(base.substr(0, base.find_last_not_of(' ') + 1));
  ext = ext.substr(0, ext.find_last_not_of(' ') + 1);
  if (!ext.empty()) name.append(".").append(ext);
  return name;
}

// Calls visit with the host directory, each match in DOS name order and the
// index of the pattern it matched. Several patterns are matched in one pass
// over the listing, and their matches visited pattern by pattern. A single
// name without wildcards is looked up on its own, with no listing read.
template <class Visit>
Status search(std::string_view dosDir, std::span<const std::string_view> patterns, uint8_t mask,
              Visit visit) {
  int err = kPathNotFound;
  std::string first = std::string(dosDir) + std::string(patterns.empty() ? "" : patterns[0]);
  auto parsed = parsePath(first, &err);
  if (!parsed) return Status{err, 0};
  if (parsed->parts.empty()) return {};  // a bare root names no entry
  Resolved dir;
  size_t n = parsed->parts.size();
  Status st = resolve(*parsed, n - 1, dir);
  if (!st.ok()) return st.code == kFileNotFound ? Status{kPathNotFound, 0} : st;
  if (!(dir.attr & kDirectory)) return Status{kPathNotFound, 0};

  std::vector<std::string> lastParts{parsed->parts.back()};
  for (size_t i = 1; i < patterns.size(); ++i) {
    auto more = parsePath(std::string(dosDir) + std::string(patterns[i]), &err);
    if (!more || more->parts.size() != n) return Status{more ? kPathNotFound : err, 0};
    lastParts.push_back(more->parts.back());
  }
  if (lastParts.size() == 1 && lastParts[0].find_first_of("?*") == std::string::npos) {
    std::optional<cache::Found> one = cache::findOne(dir.host, exactName(lastParts[0]), false, st);
    if (!st.ok()) return st;
    if (one && allowed(one->attr, mask)) visit(dir.host, Match{one->dosName, one->hostName, one->attr, one->isLink}, 0);
    return {};
  }
  ++gWildcardSearches;
  auto listing = cache::get(dir.host, st);
  if (!listing) return st;

  std::vector<names::FcbMatcher> matchers;
  for (const std::string& part : lastParts) matchers.emplace_back(names::patternToFcb(part));
  // "." and ".." come first in their pattern's group.
  auto visitDots = [&](size_t p) {
    if (n > 1 && (mask & kDirectory))
      for (const char* dots : {".", ".."})
        if (matchers[p](names::toFcb(dots))) visit(dir.host, Match{dots, {}, kDirectory, false}, p);
  };
  const names::NameTable& table = listing->entries;
  auto match = [&](const cache::Entry& e, char(&scratch)[13]) {
    return Match{table.dosName(e), table.hostName(e, scratch), e.attr, (e.flags & names::NameTable::kLink) != 0};
  };
  char scratch[13];
  if (matchers.size() == 1 && table.size() < kSharedMatchFrom) {
    visitDots(0);
    for (const cache::Entry& e : table)
      if (allowed(e.attr, mask) && matchers[0](names::toFcb(e.dos))) visit(dir.host, match(e, scratch), 0);
    return {};
  }
  // One pass notes which patterns each entry matches (a bit each, up to 32
  // patterns at a time), the shares of a big listing on several threads;
  // then the entries are visited pattern by pattern.
  GrowBuffer<uint32_t> matched;  // its own memory, given back at once when done
  matched.extend(table.size());
  for (size_t first = 0; first < matchers.size(); first += 32) {
    const size_t count = std::min<size_t>(32, matchers.size() - first);
    inShares(table.size(), [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        uint32_t bits = 0;
        if (allowed(table[i].attr, mask)) {
          const names::Fcb fcb = names::toFcb(table[i].dos);
          for (size_t p = 0; p < count; ++p)
            if (matchers[first + p](fcb)) bits |= uint32_t(1) << p;
        }
        matched[i] = bits;
      }
    });
    for (size_t p = 0; p < count; ++p) {
      visitDots(first + p);
      for (size_t i = 0; i < table.size(); ++i)
        if (matched[i] >> p & 1) visit(dir.host, match(table[i], scratch), first + p);
    }
  }
  return {};
}

template <class Visit>
Status search(std::string_view pattern, uint8_t mask, Visit visit) {
  std::string_view one[] = {pattern};
  return search("", one, mask, [&](const std::string& dir, const Match& m, size_t) { visit(dir, m); });
}

// Size, read-only and archive bits come from the host at the time of the find.
bool fillDetails(const std::string& hostDir, const Match& m, DirEntry& out) {
  out.name = m.dosName;
  out.attr = m.attr;
  out.isLink = m.isLink;
  if (m.hostName.empty()) {
    out.hostPath = out.name == "." ? hostDir : hostParent(hostDir);
    return true;
  }
  out.hostPath = joinHost(hostDir, m.hostName);
  struct stat st {};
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
    e.hostPath = !m.hostName.empty() ? joinHost(dir, m.hostName) : (e.name == "." ? dir : hostParent(dir));
    out.push_back(std::move(e));
  });
}

Status findSubdirs(std::string_view pattern, bool skipLinks, std::vector<std::string>& names) {
  names.clear();
  return search(pattern, kDirectory | kHidden | kSystem, [&](const std::string&, const Match& m) {
    if ((m.attr & kDirectory) && m.dosName[0] != '.' && !(skipLinks && m.isLink)) names.emplace_back(m.dosName);
  });
}

Status findNamesEach(std::string_view dosDir, std::span<const std::string_view> patterns, uint8_t attrMask,
                     const std::function<void(size_t, std::string_view)>& visit) {
  if (patterns.empty()) return {};
  return search(dosDir, patterns, attrMask,
                [&](const std::string&, const Match& m, size_t p) { visit(p, m.dosName); });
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
uint64_t wildcardSearches() { return gWildcardSearches; }

}  // namespace dos
