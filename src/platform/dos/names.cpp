#include "platform/dos/names.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "platform/dos/dos.h"

namespace dos::names {
namespace {

bool isAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Punctuation a host name may carry into a shown name: none of it quotes,
// groups, substitutes or separates anything in a DOS or host command line.
bool isPlainPunct(unsigned char c) {
  return std::string_view("$_-~!#@^").find(static_cast<char>(c)) != std::string_view::npos;
}

char upperChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
}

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

// The alias for number n: as much of the base as fits beside "~n".
std::string aliasName(const std::string& base, const std::string& ext, unsigned n) {
  std::string digits = std::to_string(n);
  size_t keep = digits.size() >= 7 ? 0 : 7 - digits.size();
  std::string s = base.substr(0, keep) + "~" + digits;
  if (!ext.empty()) s += "." + ext;
  return s;
}

unsigned firstWithDigits(size_t d) {
  unsigned v = 1;
  for (size_t i = 1; i < d; ++i) v *= 10;
  return v;
}

// Hands out alias numbers. Counters are kept per (kept prefix, extension,
// digit count), so each candidate is tried once and a directory of 100,000
// long names costs linear time. An alias never equals another alias (the
// prefix, number and extension can be read back from it), so only the names
// already taken by plain entries need asking.
template <class Taken>
class AliasNumbers {
 public:
  explicit AliasNumbers(Taken taken) : taken_(taken) {}

  std::string next(const std::string& base, const std::string& ext) {
    for (size_t digits = 1; digits <= 7; ++digits) {
      size_t keep = 7 - digits;
      std::string key = base.substr(0, keep) + '.' + ext + '#' + std::to_string(digits);
      auto [it, fresh] = counters_.try_emplace(key, firstWithDigits(digits) - 1);
      unsigned limit = firstWithDigits(digits + 1) - 1;
      while (it->second < limit) {
        std::string candidate = aliasName(base, ext, ++it->second);
        if (!taken_(candidate)) return candidate;
      }
    }
    return {};  // unreachable below ten million names sharing a prefix
  }

 private:
  Taken taken_;
  std::unordered_map<std::string, unsigned> counters_;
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

bool dosLess(const Record& a, const Record& b) { return a.dos < b.dos; }

}  // namespace

bool isDosNameChar(unsigned char c) {
  return isAsciiAlnum(c) ||
         std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isPlainHostName(std::string_view hostName) {
  return is83With(hostName, [](unsigned char c) { return isAsciiAlnum(c) || isPlainPunct(c); });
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

void aliasParts(std::string_view hostName, std::string& base, std::string& ext) {
  // One '_' per character: UTF-8 continuation bytes after a lead byte are dropped.
  std::string clean;
  bool inSequence = false;
  for (unsigned char c : hostName) {
    bool continuation = c >= 0x80 && c < 0xC0;
    if (continuation && inSequence) continue;
    inSequence = c >= 0x80;
    if (c == ' ') continue;
    if (c == '.') clean += '.';
    else if (isAsciiAlnum(c) || isPlainPunct(c)) clean += upperChar(c);
    else clean += '_';
  }
  size_t first = clean.find_first_not_of('.');
  size_t last = clean.find_last_not_of('.');
  clean = first == std::string::npos ? std::string() : clean.substr(first, last - first + 1);
  size_t dot = clean.rfind('.');
  std::string rawBase = dot == std::string::npos ? clean : clean.substr(0, dot);
  ext = dot == std::string::npos ? std::string() : clean.substr(dot + 1, 3);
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

void NameTable::finish() {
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
    return a.dos != b.dos ? a.dos < b.dos : hostLess(a, b);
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
  auto taken = [plainBegin, plainEnd](const std::string& candidate) {
    Record probe{};
    probe.dos = toShortName(candidate);
    return std::binary_search(plainBegin, static_cast<const Record*>(plainEnd), probe, dosLess);
  };
  AliasNumbers<decltype(taken)> numbers(taken);
  std::string base, ext;
  for (Record* r = plainEnd; r < records_.end(); ++r) {
    aliasParts(hostName(*r), base, ext);
    r->dos = toShortName(numbers.next(base, ext));
    r->flags &= uint8_t(~kNeedsAlias);
  }
  std::sort(records_.begin(), records_.end(), dosLess);
  hostOrder_.clear();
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
