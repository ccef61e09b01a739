#include "platform/dos/names.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <set>
#include <string_view>
#include <unordered_map>

#include "platform/dos/dos.h"

namespace dos::names {
namespace {

constexpr bool isAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Punctuation a host name may carry into a shown name: none of it quotes,
// groups, substitutes or separates anything in a DOS or host command line.
constexpr bool isPlainPunct(unsigned char c) {
  return std::string_view("$_-~!#@^").find(static_cast<char>(c)) != std::string_view::npos;
}

constexpr char upperChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
}

// What an alias shows for each host byte: letters and digits upper-cased, the
// plain punctuation as it is, '.' kept for splitting, a blank dropped (0) and
// '_' for anything DOS or a command line would not take.
constexpr std::array<char, 256> kAliasChar = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 256; ++c) {
    auto u = static_cast<unsigned char>(c);
    t[u] = u == ' ' ? 0 : u == '.' ? '.' : (isAsciiAlnum(u) || isPlainPunct(u)) ? upperChar(u) : '_';
  }
  return t;
}();

// Splits a would-be 8.3 name at its one dot; false when it has more than one.
bool splitOnce(std::string_view name, std::string_view& base, std::string_view& ext) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    base = name;
    ext = {};
    return true;
  }
  if (name.find('.', dot + 1) != std::string_view::npos) return false;
  base = name.substr(0, dot);
  ext = name.substr(dot + 1);
  return true;
}

template <class CharOk>
bool is83With(std::string_view name, CharOk ok) {
  std::string_view base, ext;
  if (!splitOnce(name, base, ext)) return false;
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (name.back() == '.') return false;
  for (char c : base) if (!ok(static_cast<unsigned char>(c))) return false;
  for (char c : ext) if (!ok(static_cast<unsigned char>(c))) return false;
  return true;
}

void fillField(std::string_view src, char* field, size_t width, bool pattern) {
  size_t i = 0;
  for (char c : src) {
    if (i == width) break;
    if (pattern && c == '*') {
      for (; i < width; ++i) field[i] = '?';
      return;
    }
    field[i++] = upperChar(static_cast<unsigned char>(c));
  }
  for (; i < width; ++i) field[i] = ' ';
}

Fcb fcbOf(std::string_view name, bool pattern) {
  Fcb f;
  if (name == "." || name == "..") {
    fillField(name, f.data(), 8, false);
    fillField("", f.data() + 8, 3, false);
    return f;
  }
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  fillField(base, f.data(), 8, pattern);
  fillField(ext, f.data() + 8, 3, pattern);
  return f;
}

unsigned firstWithDigits(size_t d) {
  unsigned v = 1;
  for (size_t i = 1; i < d; ++i) v *= 10;
  return v;
}

// The alias for number n (of `digits` digits): as much of the base as fits
// beside "~n", then the extension.
ShortName aliasName(std::string_view base, std::string_view ext, unsigned n, size_t digits) {
  ShortName s{};
  size_t keep = std::min(base.size(), digits >= 7 ? 0 : 7 - digits);
  std::memcpy(s.data(), base.data(), keep);
  size_t at = keep;
  s[at++] = '~';
  for (size_t i = digits; i-- > 0; n /= 10) s[at + i] = char('0' + n % 10);
  at += digits;
  if (!ext.empty()) {
    s[at++] = '.';
    std::memcpy(s.data() + at, ext.data(), std::min<size_t>(ext.size(), 3));
  }
  return s;
}

// What an alias counter counts for: the kept prefix, the extension and the
// number of digits.
struct AliasKey {
  std::array<char, 11> bytes{};
  bool operator==(const AliasKey&) const = default;
};
struct AliasKeyHash {
  size_t operator()(const AliasKey& k) const {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, k.bytes.data(), 8);
    std::memcpy(&b, k.bytes.data() + 8, 3);
    return std::hash<uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
  }
};

// Hands out alias numbers. Counters are kept per (kept prefix, extension,
// digit count), so each candidate is tried once and a directory of 100,000
// long names costs linear time. An alias never equals another alias (the
// prefix, number and extension can be read back from it), so only the names
// already taken by plain entries need asking.
template <class Taken>
class AliasNumbers {
 public:
  explicit AliasNumbers(Taken taken) : taken_(taken) {}

  ShortName next(std::string_view base, std::string_view ext) {
    // A counter that reached its limit stays there: the names of one base
    // start where the last one found a free number.
    Counter& first = counter(base, ext, 1);
    for (size_t digits = first.startDigits; digits <= 7; ++digits) {
      Counter& c = digits == 1 ? first : counter(base, ext, digits);
      unsigned limit = firstWithDigits(digits + 1) - 1;
      while (c.last < limit) {
        ShortName candidate = aliasName(base, ext, ++c.last, digits);
        if (!taken_(candidate)) {
          first.startDigits = static_cast<uint8_t>(digits);
          return candidate;
        }
      }
    }
    return {};  // unreachable below ten million names sharing a prefix
  }

 private:
  struct Counter {
    unsigned last = 0;         // the last number tried
    uint8_t startDigits = 1;   // (kept on the one-digit counter of a base)
  };
  Counter& counter(std::string_view base, std::string_view ext, size_t digits) {
    AliasKey key;
    std::memcpy(key.bytes.data(), base.data(), std::min(base.size(), 7 - digits));
    std::memcpy(key.bytes.data() + 7, ext.data(), std::min<size_t>(ext.size(), 3));
    key.bytes[10] = char(digits);
    auto [it, fresh] = counters_.try_emplace(key, Counter{firstWithDigits(digits) - 1, 1});
    return it->second;
  }

  Taken taken_;
  std::unordered_map<AliasKey, Counter, AliasKeyHash> counters_;
};

bool isAllUpper(std::string_view s) {
  for (char c : s) if (c >= 'a' && c <= 'z') return false;
  return true;
}

bool isLowerOf(std::string_view host, std::string_view upperName) {
  if (host.size() != upperName.size()) return false;
  for (size_t i = 0; i < host.size(); ++i) {
    char u = upperName[i];
    char l = (u >= 'A' && u <= 'Z') ? char(u - 'A' + 'a') : u;
    if (host[i] != l) return false;
  }
  return true;
}

using Record = NameTable::Record;

// The order of the names as strings, from two loads of their bytes.
bool dosLess(const Record& a, const Record& b) {
  uint64_t a0, b0;
  uint32_t a1, b1;
  std::memcpy(&a0, a.dos.data(), 8);
  std::memcpy(&b0, b.dos.data(), 8);
  std::memcpy(&a1, a.dos.data() + 8, 4);
  std::memcpy(&b1, b.dos.data() + 8, 4);
  if constexpr (std::endian::native == std::endian::little) {
    a0 = __builtin_bswap64(a0), b0 = __builtin_bswap64(b0);
    a1 = __builtin_bswap32(a1), b1 = __builtin_bswap32(b1);
  }
  return a0 != b0 ? a0 < b0 : a1 < b1;
}

}  // namespace

bool isDosNameChar(unsigned char c) {
  return isAsciiAlnum(c) ||
         std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isPlainHostName(std::string_view hostName) {
  return is83With(hostName, [](unsigned char c) { return isAsciiAlnum(c) || isPlainPunct(c); });
}

char upper(char c) { return upperChar(static_cast<unsigned char>(c)); }

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperChar(static_cast<unsigned char>(c));
  return out;
}

Fcb toFcb(std::string_view name) { return fcbOf(name, false); }
Fcb patternToFcb(std::string_view pattern) { return fcbOf(pattern, true); }

bool matchFcb(const Fcb& pattern, const Fcb& name) {
  for (size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

void aliasParts(std::string_view hostName, std::string& base, std::string& ext) {
  // One '_' per character: UTF-8 continuation bytes after a lead byte are dropped.
  std::string clean;
  clean.reserve(hostName.size());
  bool inSequence = false;
  for (unsigned char c : hostName) {
    bool continuation = c >= 0x80 && c < 0xC0;
    if (continuation && inSequence) continue;
    inSequence = c >= 0x80;
    if (char shown = kAliasChar[c]) clean += shown;
  }
  std::string_view v = clean;
  size_t first = v.find_first_not_of('.');
  v = first == std::string_view::npos ? std::string_view() : v.substr(first, v.find_last_not_of('.') - first + 1);
  size_t dot = v.rfind('.');
  std::string_view rawBase = dot == std::string_view::npos ? v : v.substr(0, dot);
  ext.assign(dot == std::string_view::npos ? std::string_view() : v.substr(dot + 1, 3));
  base.clear();
  for (char c : rawBase) if (c != '.') base += c;
  if (base.empty()) base.assign(1, '_');
}

ShortName toShortName(std::string_view dosName) {
  ShortName s{};
  if (dosName.size() <= s.size()) std::memcpy(s.data(), dosName.data(), dosName.size());
  return s;
}

Fcb toFcb(const ShortName& s) { return fcbOf(nameOf(s), false); }

void NameTable::add(std::string_view hostName, uint8_t attr, bool isLink) {
  Record r{};
  r.attr = attr;
  r.flags = isLink ? kLink : 0;
  if (isPlainHostName(hostName)) {
    std::string dos = upper(hostName);
    r.dos = toShortName(dos);
    if (isAllUpper(hostName)) r.flags |= kHostIsDos;
    else if (isLowerOf(hostName, dos)) r.flags |= kHostIsLowerDos;
  } else {
    r.flags |= kNeedsAlias;
  }
  if (!(r.flags & (kHostIsDos | kHostIsLowerDos))) {
    r.hostOffset = static_cast<uint32_t>(arena_.size());
    r.hostLength = static_cast<uint8_t>(std::min<size_t>(hostName.size(), 255));
    arena_.append(hostName.data(), r.hostLength);
  }
  records_.push_back(r);
}

std::string_view NameTable::hostName(const Record& r, char (&scratch)[13]) const {
  if (r.flags & kHostIsDos) return dosName(r);
  if (r.flags & kHostIsLowerDos) {
    std::string_view dos = dosName(r);
    for (size_t i = 0; i < dos.size(); ++i) {
      char c = dos[i];
      scratch[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return {scratch, dos.size()};
  }
  return {arena_.data() + r.hostOffset, r.hostLength};
}

std::string NameTable::hostName(const Record& r) const {
  char scratch[13];
  return std::string(hostName(r, scratch));
}

void NameTable::keepHostInArena(Record& r) {
  std::string host = hostName(r);
  r.hostOffset = static_cast<uint32_t>(arena_.size());
  r.hostLength = static_cast<uint8_t>(host.size());
  arena_.append(host.data(), host.size());
  r.flags &= uint8_t(~(kHostIsDos | kHostIsLowerDos));
}

// Gives the entries from first on that had an alias in before that alias
// again, where no plain name has taken it and no other entry got it first;
// the aliases given, sorted.
template <class Taken>
std::vector<ShortName> NameTable::keepAliases(Record* first, const AliasMemory* before, Taken plainTaken) {
  std::vector<ShortName> kept;
  if (before == nullptr || before->empty()) return kept;
  char scratch[13];
  for (Record* r = first; r < records_.end(); ++r) {
    const ShortName* old = before->find(hostName(*r, scratch));
    if (old == nullptr || plainTaken(*old)) continue;
    r->dos = *old;
    kept.push_back(*old);
  }
  std::sort(kept.begin(), kept.end());
  if (std::adjacent_find(kept.begin(), kept.end()) == kept.end()) return kept;
  // Two host names of one hash: only the first in host name order keeps it.
  std::set<ShortName> given;
  for (Record* r = first; r < records_.end(); ++r)
    if (r->dos != ShortName{} && !given.insert(r->dos).second) r->dos = {};
  return {given.begin(), given.end()};
}

void NameTable::finish(const AliasMemory* before) {
  auto needsAlias = [](const Record& r) { return (r.flags & kNeedsAlias) != 0; };
  auto hostLess = [this](const Record& a, const Record& b) {
    char sa[13], sb[13];
    return hostName(a, sa) < hostName(b, sb);
  };
  // Plain names show as themselves; of case twins the smallest host name
  // (upper case sorts first) keeps the plain form, so the choice does not
  // depend on the order the host lists them in.
  Record* plainEnd = std::partition(records_.begin(), records_.end(), std::not_fn(needsAlias));
  std::sort(records_.begin(), plainEnd, [&](const Record& a, const Record& b) {
    return a.dos != b.dos ? dosLess(a, b) : hostLess(a, b);
  });
  bool twins = false;
  for (Record* r = records_.begin(); r < plainEnd;) {
    Record* loser = r + 1;
    for (; loser < plainEnd && loser->dos == r->dos; ++loser) {
      keepHostInArena(*loser);
      loser->flags |= kNeedsAlias;
      twins = true;
    }
    r = loser;
  }
  if (twins) {
    for (Record* r = records_.begin(); r < plainEnd; ++r)
      if (needsAlias(*r)) r->dos = {};
    plainEnd = std::partition(records_.begin(), plainEnd, std::not_fn(needsAlias));
    std::sort(records_.begin(), plainEnd, dosLess);
  }

  // Aliases in host name order, so the numbers are stable.
  std::sort(plainEnd, records_.end(), hostLess);
  const Record* plainBegin = records_.begin();
  auto plainTaken = [plainBegin, plainEnd](const ShortName& candidate) {
    Record probe{};
    probe.dos = candidate;
    return std::binary_search(plainBegin, static_cast<const Record*>(plainEnd), probe, dosLess);
  };
  const std::vector<ShortName> kept = keepAliases(plainEnd, before, plainTaken);
  auto taken = [&](const ShortName& candidate) {
    return plainTaken(candidate) || std::binary_search(kept.begin(), kept.end(), candidate);
  };
  AliasNumbers<decltype(taken)> numbers(taken);
  std::string base, ext;
  for (Record* r = plainEnd; r < records_.end(); ++r) {
    if (r->dos == ShortName{}) {
      aliasParts(hostName(*r), base, ext);
      r->dos = numbers.next(base, ext);
    }
    r->flags = uint8_t((r->flags & ~kNeedsAlias) | kAliased);
  }
  std::sort(records_.begin(), records_.end(), dosLess);
  hostOrder_.clear();
}

AliasMemory NameTable::aliases() const {
  AliasMemory memory;
  memory.reserve(static_cast<size_t>(
      std::count_if(records_.begin(), records_.end(), [](const Record& r) { return (r.flags & kAliased) != 0; })));
  char scratch[13];
  for (const Record& r : records_)
    if (r.flags & kAliased) memory.add(hostName(r, scratch), r.dos);
  memory.finish();
  return memory;
}

namespace {
uint64_t hostNameHash(std::string_view hostName) { return std::hash<std::string_view>{}(hostName); }
}  // namespace

void AliasMemory::add(std::string_view hostName, const ShortName& alias) {
  byHash_.emplace_back(hostNameHash(hostName), alias);
}

void AliasMemory::finish() { std::sort(byHash_.begin(), byHash_.end()); }

const ShortName* AliasMemory::find(std::string_view hostName) const {
  const uint64_t h = hostNameHash(hostName);
  auto it = std::lower_bound(byHash_.begin(), byHash_.end(), h,
                             [](const std::pair<uint64_t, ShortName>& e, uint64_t v) { return e.first < v; });
  return it != byHash_.end() && it->first == h ? &it->second : nullptr;
}

const Record* NameTable::byDosName(std::string_view upperName) const {
  if (upperName.size() > sizeof(ShortName)) return nullptr;
  Record probe{};
  probe.dos = toShortName(upperName);
  const Record* it = std::lower_bound(begin(), end(), probe, dosLess);
  return it != end() && it->dos == probe.dos ? it : nullptr;
}

const Record* NameTable::byHostName(std::string_view name) const {
  if (hostOrder_.size() != size()) {
    hostOrder_.resize(size());
    for (uint32_t i = 0; i < size(); ++i) hostOrder_[i] = i;
    std::sort(hostOrder_.begin(), hostOrder_.end(), [this](uint32_t a, uint32_t b) {
      char sa[13], sb[13];
      return hostName(records_[a], sa) < hostName(records_[b], sb);
    });
  }
  char scratch[13];
  auto it = std::lower_bound(hostOrder_.begin(), hostOrder_.end(), name, [&](uint32_t i, std::string_view n) {
    return hostName(records_[i], scratch) < n;
  });
  if (it == hostOrder_.end() || hostName(records_[*it], scratch) != name) return nullptr;
  return &records_[*it];
}

std::vector<std::string> assignDosNames(const std::vector<std::string>& hostNames) {
  NameTable table;
  for (const std::string& h : hostNames) table.add(h, 0, false);
  table.finish();
  std::vector<std::string> dosNames;
  dosNames.reserve(hostNames.size());
  for (const std::string& h : hostNames) {
    const Record* r = table.byHostName(h);
    dosNames.emplace_back(r ? NameTable::dosName(*r) : std::string_view());
  }
  return dosNames;
}

}  // namespace dos::names

namespace dos {

bool isValid83(std::string_view name) { return names::is83With(name, names::isDosNameChar); }

bool matchWildcard(std::string_view pattern, std::string_view name) {
  return names::matchFcb(names::patternToFcb(pattern), names::toFcb(name));
}

}  // namespace dos
