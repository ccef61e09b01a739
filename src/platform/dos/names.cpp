#include "platform/dos/names.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <set>
#include <string_view>
#include <unordered_map>

#include "platform/dos/dos.h"
#include "platform/dos/parallel.h"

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
    t[u] = u == ' ' ? 0 : u == '.'                           ? '.'
                      : (isAsciiAlnum(u) || isPlainPunct(u)) ? upperChar(u)
                                                             : '_';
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
  for (char c : base)
    if (!ok(static_cast<unsigned char>(c))) return false;
  for (char c : ext)
    if (!ok(static_cast<unsigned char>(c))) return false;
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
    // Names of one stem mostly come one after the other in host name order:
    // their counters are kept at hand until the stem changes.
    if (base != std::string_view(lastBase_.data(), lastBaseSize_) ||
        ext != std::string_view(lastExt_.data(), lastExtSize_)) {
      std::memcpy(lastBase_.data(), base.data(), lastBaseSize_ = uint8_t(std::min(base.size(), lastBase_.size())));
      std::memcpy(lastExt_.data(), ext.data(), lastExtSize_ = uint8_t(std::min(ext.size(), lastExt_.size())));
      atHand_.fill(nullptr);
    }
    // A counter that reached its limit stays there: the names of one base
    // start where the last one found a free number.
    Counter& first = counter(base, ext, 1);
    for (size_t digits = first.startDigits; digits <= 7; ++digits) {
      Counter& c = counter(base, ext, digits);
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
    unsigned last = 0;        // the last number tried
    uint8_t startDigits = 1;  // (kept on the one-digit counter of a base)
  };
  // The counter of the last stem given to next for that many digits.
  Counter& counter(std::string_view base, std::string_view ext, size_t digits) {
    if (Counter* c = atHand_[digits]) return *c;
    AliasKey key;
    std::memcpy(key.bytes.data(), base.data(), std::min(base.size(), 7 - digits));
    std::memcpy(key.bytes.data() + 7, ext.data(), std::min<size_t>(ext.size(), 3));
    key.bytes[10] = char(digits);
    auto [it, fresh] = counters_.try_emplace(key, Counter{firstWithDigits(digits) - 1, 1});
    return *(atHand_[digits] = &it->second);  // the map's values stay where they are
  }

  Taken taken_;
  std::unordered_map<AliasKey, Counter, AliasKeyHash> counters_;
  std::array<char, 6> lastBase_{};
  std::array<char, 3> lastExt_{};
  uint8_t lastBaseSize_ = 0, lastExtSize_ = 0;
  std::array<Counter*, 8> atHand_{};  // the last stem's counters by digit count
};

bool isAllUpper(std::string_view s) {
  for (char c : s)
    if (c >= 'a' && c <= 'z') return false;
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

// --- Sorting a million names without comparing them -------------------------
// Eight bytes of a name as a key that orders as the bytes do (shorter names
// are padded with NULs, which no name holds), and the place it came from.
struct Keyed {
  uint32_t hi, lo;
  uint32_t index;
};
constexpr int kKeyBytes = 8;

Keyed keyOf(const char* bytes, size_t size, uint32_t index) {
  unsigned char k[kKeyBytes] = {};
  std::memcpy(k, bytes, std::min<size_t>(size, kKeyBytes));
  uint32_t hi = 0, lo = 0;
  for (int i = 0; i < 4; ++i) hi = (hi << 8) | k[i];
  for (int i = 4; i < 8; ++i) lo = (lo << 8) | k[i];
  return {hi, lo, index};
}

unsigned char byteOf(const Keyed& k, int i) {
  return static_cast<unsigned char>(i < 4 ? k.hi >> (24 - 8 * i) : k.lo >> (24 - 8 * (i - 4)));
}

// Most significant byte first, in place (no second array, so sorting a
// million names costs no memory beyond them): each pass deals the elements
// into 256 buckets by one byte, then each bucket is sorted by the next. A
// byte the same in every element of a bucket costs one counting pass; small
// buckets are left to a comparison sort.
template <class T, class ByteAt, class Less>
void radixSort(T* a, size_t n, int depth, int width, ByteAt byteAt, Less less) {
  while (n > 1) {
    if (n < 48 || depth == width) {
      std::sort(a, a + n, less);
      return;
    }
    std::array<size_t, 256> count{};
    for (size_t i = 0; i < n; ++i) ++count[byteAt(a[i], depth)];
    if (count[byteAt(a[0], depth)] == n) {
      ++depth;
      continue;
    }
    std::array<size_t, 256> next{}, end{};
    for (size_t b = 0, at = 0; b < 256; ++b) {
      next[b] = at;
      at += count[b];
      end[b] = at;
    }
    for (size_t b = 0; b < 256; ++b) {
      while (next[b] < end[b]) {
        T v = a[next[b]];
        for (unsigned char d = byteAt(v, depth); d != b; d = byteAt(v, depth)) std::swap(v, a[next[d]++]);
        a[next[b]++] = v;
      }
    }
    for (size_t b = 0, at = 0; b < 256; at += count[b], ++b)
      if (count[b] > 1) radixSort(a + at, count[b], depth + 1, width, byteAt, less);
    return;
  }
}

void radixSort(GrowBuffer<Keyed>& keys) {
  auto less = [](const Keyed& a, const Keyed& b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; };
  sortInParallel(keys.data(), keys.size(), less,
                 [&](Keyed* a, size_t n) { radixSort(a, n, 0, kKeyBytes, byteOf, less); });
}

// An alias's stem in the twelve bytes its alias will take: the base in bytes
// 0 to 5, the extension in 6 to 8, their lengths in 9 and 10.
ShortName packStem(const AliasStem& stem) {
  ShortName s{};
  std::memcpy(s.data(), stem.baseBytes.data(), 6);
  std::memcpy(s.data() + 6, stem.extBytes.data(), 3);
  s[9] = char(stem.baseSize);
  s[10] = char(stem.extSize);
  return s;
}
std::string_view stemBase(const ShortName& s) { return {s.data(), size_t(s[9])}; }
std::string_view stemExt(const ShortName& s) { return {s.data() + 6, size_t(s[10])}; }

}  // namespace

void NameTable::sortByDosName(Record* first, Record* last) {
  sortInParallel(first, size_t(last - first), dosLess, [](Record* a, size_t n) {
    radixSort(
        a, n, 0, 12, [](const Record& r, int i) { return static_cast<unsigned char>(r.dos[size_t(i)]); }, dosLess);
  });
}

// The records' order by host name (positions from first), found eight bytes
// at a time: the keys sort the names by their first eight bytes, and each
// run of equal keys is sorted again by the next eight. The records stay
// where they are.
GrowBuffer<uint32_t> NameTable::hostNameOrder(Record* first, Record* last) const {
  const size_t n = size_t(last - first);
  GrowBuffer<uint32_t> order;
  if (n < 2) {
    if (n == 1) order.push_back(0);
    return order;
  }
  // The keys begin after the prefix all the names share ("Track ", "Long
  // module name "), where they start to differ.
  char s[13], t[13];
  const std::string_view head = hostName(*first, t);
  std::atomic<size_t> shared{head.size()};
  inShares(n, [&](size_t begin, size_t end) {
    char scratch[13];
    size_t mine = shared;
    for (size_t k = begin; k < end && mine > 0; ++k) {
      const std::string_view h = hostName(first[k], scratch);
      size_t i = 0;
      while (i < mine && i < h.size() && h[i] == head[i]) ++i;
      mine = i;
    }
    for (size_t seen = shared; mine < seen && !shared.compare_exchange_weak(seen, mine);) {
    }
  });
  GrowBuffer<Keyed> keys;  // its own memory, given back at once when done
  Keyed* key = keys.extend(n);
  inShares(n, [&](size_t begin, size_t end) {
    char scratch[13];
    for (size_t k = begin; k < end; ++k) {
      const std::string_view h = hostName(first[k], scratch).substr(shared);
      key[k] = keyOf(h.data(), h.size(), uint32_t(k));
    }
  });
  radixSort(keys);
  struct Run {
    size_t begin, end, depth;
  };
  std::vector<Run> runs;
  auto queueRuns = [&](size_t begin, size_t end, size_t depth) {
    for (size_t i = begin; i < end;) {
      size_t j = i + 1;
      while (j < end && keys[j].hi == keys[i].hi && keys[j].lo == keys[i].lo) ++j;
      if (j - i > 1) runs.push_back({i, j, depth});
      i = j;
    }
  };
  queueRuns(0, n, shared + kKeyBytes);
  GrowBuffer<Keyed> part;
  while (!runs.empty()) {
    const Run run = runs.back();
    runs.pop_back();
    part.truncate(0);
    for (size_t i = run.begin; i < run.end; ++i) {
      std::string_view h = hostName(first[keys[i].index], s);
      h.remove_prefix(std::min(run.depth, h.size()));
      part.push_back(keyOf(h.data(), h.size(), keys[i].index));
    }
    radixSort(part);
    std::copy(part.begin(), part.end(), keys.begin() + run.begin);
    queueRuns(run.begin, run.end, run.depth + kKeyBytes);
  }
  for (size_t i = 0; i < n; ++i) order.push_back(keys[i].index);
  return order;
}

bool isDosNameChar(unsigned char c) {
  return isAsciiAlnum(c) ||
         std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isPlainHostName(std::string_view hostName) {
  return is83With(hostName, [](unsigned char c) { return isAsciiAlnum(c) || isPlainPunct(c); });
}

char upper(char c) { return upperChar(static_cast<unsigned char>(c)); }

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upperChar(static_cast<unsigned char>(x)) == upperChar(static_cast<unsigned char>(y));
         });
}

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

namespace {

// The cleaned base (dots dropped) and extension of a host name, into out;
// base and ext are views of it.
void splitForAlias(std::string_view hostName, char (&out)[256], std::string_view& base, std::string_view& ext) {
  // One '_' per character: UTF-8 continuation bytes after a lead byte are dropped.
  size_t n = 0;
  bool inSequence = false;
  for (unsigned char c : hostName.substr(0, 255)) {
    bool continuation = c >= 0x80 && c < 0xC0;
    if (continuation && inSequence) continue;
    inSequence = c >= 0x80;
    if (char shown = kAliasChar[c]) out[n++] = shown;
  }
  std::string_view v(out, n);
  size_t first = v.find_first_not_of('.');
  v = first == std::string_view::npos ? std::string_view() : v.substr(first, v.find_last_not_of('.') - first + 1);
  size_t dot = v.rfind('.');
  ext = dot == std::string_view::npos ? std::string_view() : v.substr(dot + 1, 3);
  // The base without its dots, moved down in place.
  std::string_view rawBase = dot == std::string_view::npos ? v : v.substr(0, dot);
  char* to = rawBase.empty() ? out : out + (rawBase.data() - out);  // an empty view may hold no pointer
  size_t kept = 0;
  for (char c : rawBase)
    if (c != '.') to[kept++] = c;
  base = std::string_view(to, kept);
}

}  // namespace

void aliasParts(std::string_view hostName, std::string& base, std::string& ext) {
  char buf[256];
  std::string_view b, e;
  splitForAlias(hostName, buf, b, e);
  base.assign(b.empty() ? std::string_view("_") : b);
  ext.assign(e);
}

namespace {

// The usual long name, ASCII with a dot inside and none at either end: its
// stem without cleaning the whole name first.
bool quickStem(std::string_view hostName, AliasStem& stem) {
  if (hostName.empty() || hostName.front() == '.' || hostName.back() == '.') return false;
  size_t dot = hostName.rfind('.');
  if (dot == std::string_view::npos) return false;
  for (unsigned char c : hostName)
    if (c >= 0x80) return false;
  size_t n = 0;
  for (size_t i = 0; i < dot && n < stem.baseBytes.size(); ++i) {
    char shown = kAliasChar[static_cast<unsigned char>(hostName[i])];
    if (shown && shown != '.') stem.baseBytes[n++] = shown;
  }
  if (n == 0) return false;  // a base of dots and blanks
  stem.baseSize = uint8_t(n);
  n = 0;
  for (size_t i = dot + 1; i < hostName.size() && n < stem.extBytes.size(); ++i)
    if (char shown = kAliasChar[static_cast<unsigned char>(hostName[i])]) stem.extBytes[n++] = shown;
  stem.extSize = uint8_t(n);
  return n > 0;  // nothing shown after the dot: the dot is trimmed, and so is the split
}

}  // namespace

AliasStem aliasStem(std::string_view hostName) {
  if (AliasStem quick; quickStem(hostName, quick)) return quick;
  char buf[256];
  std::string_view b, e;
  splitForAlias(hostName, buf, b, e);
  if (b.empty()) b = "_";
  AliasStem stem;
  stem.baseSize = uint8_t(std::min<size_t>(b.size(), stem.baseBytes.size()));
  stem.extSize = uint8_t(e.size());
  std::memcpy(stem.baseBytes.data(), b.data(), stem.baseSize);
  if (stem.extSize > 0) std::memcpy(stem.extBytes.data(), e.data(), stem.extSize);  // e may hold no pointer
  return stem;
}

ShortName toShortName(std::string_view dosName) {
  ShortName s{};
  if (dosName.size() <= s.size()) std::memcpy(s.data(), dosName.data(), dosName.size());
  return s;
}

// A listed name is upper case with at most one dot: its fields straight from
// its twelve bytes, as a search makes it for each entry.
Fcb toFcb(const ShortName& s) {
  if (s[0] == '.') return fcbOf(nameOf(s), false);
  Fcb f;
  f.fill(' ');
  size_t i = 0;
  for (; i < s.size() && s[i] != 0 && s[i] != '.'; ++i)
    if (i < 8) f[i] = upperChar(static_cast<unsigned char>(s[i]));
  if (i < s.size() && s[i] == '.')
    for (size_t j = i + 1, k = 8; j < s.size() && s[j] != 0 && k < f.size(); ++j, ++k)
      f[k] = upperChar(static_cast<unsigned char>(s[j]));
  return f;
}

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
  // The stem its alias will start from, made here, where a directory read
  // by several threads has it made on each.
  if (r.flags & kNeedsAlias) r.dos = packStem(aliasStem(hostName.substr(0, r.hostLength)));
  records_.push_back(r);
}

namespace {
// Copies a part's values to their place a piece at a time, giving back each
// piece's pages once it is copied, so the copy takes hardly more memory.
template <class T, class Fix>
void moveOut(GrowBuffer<T>& from, T* to, Fix fix) {
  constexpr size_t kPiece = 256 * 1024 / sizeof(T);
  for (size_t at = 0; at < from.size(); at += kPiece) {
    const size_t n = std::min(kPiece, from.size() - at);
    std::memcpy(static_cast<void*>(to + at), from.data() + at, n * sizeof(T));
    for (size_t i = at; i < at + n; ++i) fix(to[i]);
    from.releaseBefore(at + n);
  }
  from.clear();
}
}  // namespace

// The parts are moved into place on several threads.
void NameTable::takeParts(std::span<NameTable> parts) {
  records_.clear();
  arena_.clear();
  hostOrder_.clear();
  std::vector<size_t> recordsAt, arenaAt;
  size_t records = 0, arena = 0;
  for (const NameTable& part : parts) {
    recordsAt.push_back(records);
    arenaAt.push_back(arena);
    records += part.records_.size();
    arena += part.arena_.size();
  }
  Record* to = records_.extend(records);
  char* text = arena_.extend(arena);
  inParallel(parts.size(), workThreads(), [&](size_t k) {
    NameTable& part = parts[k];
    const auto shift = static_cast<uint32_t>(arenaAt[k]);
    moveOut(part.records_, to + recordsAt[k], [shift](Record& r) {
      if (!(r.flags & (kHostIsDos | kHostIsLowerDos))) r.hostOffset += shift;
    });
    moveOut(part.arena_, text + arenaAt[k], [](char&) {});
    part.hostOrder_.clear();
  });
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
std::vector<ShortName> NameTable::keepAliases(Record* first, const GrowBuffer<uint32_t>& order,
                                              const AliasMemory* before, Taken plainTaken) {
  std::vector<ShortName> kept;
  if (before == nullptr || before->empty()) return kept;
  char scratch[13];
  for (uint32_t i : order) {
    Record* r = first + i;
    const ShortName* old = before->find(hostName(*r, scratch));
    if (old == nullptr || plainTaken(*old)) continue;
    r->dos = *old;
    r->flags |= kKept;
    kept.push_back(*old);
  }
  std::sort(kept.begin(), kept.end());
  if (std::adjacent_find(kept.begin(), kept.end()) == kept.end()) return kept;
  // Two host names of one hash: only the first in host name order keeps it.
  std::set<ShortName> given;
  for (uint32_t i : order) {
    Record* r = first + i;
    if (!(r->flags & kKept) || given.insert(r->dos).second) continue;
    r->flags &= uint8_t(~kKept);
    r->dos = packStem(aliasStem(hostName(*r, scratch)));
  }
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
  sortByDosName(records_.begin(), plainEnd);
  bool twins = false;
  for (Record* r = records_.begin(); r < plainEnd;) {
    Record* loser = r + 1;
    while (loser < plainEnd && loser->dos == r->dos) ++loser;
    if (loser - r > 1) {
      std::sort(r, loser, hostLess);
      for (Record* l = r + 1; l < loser; ++l) {
        keepHostInArena(*l);
        l->flags |= kNeedsAlias;
        l->dos = packStem(aliasStem(hostName(*l)));
      }
      twins = true;
    }
    r = loser;
  }
  if (twins) plainEnd = std::stable_partition(records_.begin(), plainEnd, std::not_fn(needsAlias));

  // Each alias's stem lies where the alias will go (made by add, or above
  // for a case twin). Aliases in host name order, so the numbers are stable.
  const GrowBuffer<uint32_t> order = hostNameOrder(plainEnd, records_.end());
  const Record* plainBegin = records_.begin();
  auto plainTaken = [plainBegin, plainEnd](const ShortName& candidate) {
    Record probe{};
    probe.dos = candidate;
    return std::binary_search(plainBegin, static_cast<const Record*>(plainEnd), probe, dosLess);
  };
  const std::vector<ShortName> kept = keepAliases(plainEnd, order, before, plainTaken);
  auto taken = [&](const ShortName& candidate) {
    return plainTaken(candidate) || std::binary_search(kept.begin(), kept.end(), candidate);
  };
  AliasNumbers<decltype(taken)> numbers(taken);
  auto give = [&numbers](Record& r) {
    if (!(r.flags & kKept)) {
      const ShortName stem = r.dos;
      r.dos = numbers.next(stemBase(stem), stemExt(stem));
    }
    r.flags = uint8_t((r.flags & ~(kNeedsAlias | kKept)) | kAliased);
  };
  // The records are visited in host name order, all over the table. A small
  // table is visited where it lies, each record fetched a few ahead of its
  // turn; a big one is copied out in that order by several threads, given
  // its aliases in a row and put back.
  const size_t n = order.size();
  if (n < parallelSortFrom()) {
    constexpr size_t kAhead = 16;
    for (size_t k = 0; k < n; ++k) {
      if (k + kAhead < n) __builtin_prefetch(plainEnd + order[k + kAhead], 1);
      give(plainEnd[order[k]]);
    }
  } else {
    GrowBuffer<Record> inOrder;
    Record* row = inOrder.extend(n);
    inShares(n, [&](size_t begin, size_t end) {
      for (size_t k = begin; k < end; ++k) row[k] = plainEnd[order[k]];
    });
    for (size_t k = 0; k < n; ++k) give(row[k]);
    inShares(n, [&](size_t begin, size_t end) {
      for (size_t k = begin; k < end; ++k) plainEnd[order[k]] = row[k];
    });
  }
  sortByDosName(records_.begin(), records_.end());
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
