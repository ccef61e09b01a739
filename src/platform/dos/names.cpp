#include "platform/dos/names.h"

#include <algorithm>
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

// DOS names given out in one directory, keyed by views into the names
// themselves (which stay in place once assigned).
using Owners = std::unordered_map<std::string_view, size_t>;

// Hands out alias numbers. Counters are kept per (kept prefix, extension,
// digit count), so each candidate is tried once and a directory of 100,000
// long names costs linear time.
class AliasNumbers {
 public:
  explicit AliasNumbers(const Owners& taken) : taken_(taken) {}

  std::string next(const std::string& base, const std::string& ext) {
    for (size_t digits = 1; digits <= 7; ++digits) {
      size_t keep = 7 - digits;
      std::string key = base.substr(0, keep) + '.' + ext + '#' + std::to_string(digits);
      auto [it, fresh] = counters_.try_emplace(key, firstWithDigits(digits) - 1);
      unsigned limit = firstWithDigits(digits + 1) - 1;
      while (it->second < limit) {
        std::string candidate = aliasName(base, ext, ++it->second);
        if (!taken_.count(candidate)) return candidate;
      }
    }
    return {};  // unreachable below ten million names sharing a prefix
  }

 private:
  const Owners& taken_;
  std::unordered_map<std::string, unsigned> counters_;
};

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
  if (base.empty()) base = "_";
}

std::vector<std::string> assignDosNames(const std::vector<std::string>& hostNames) {
  std::vector<std::string> dosNames(hostNames.size());
  Owners owners;
  owners.reserve(hostNames.size() * 2);
  std::vector<size_t> needAlias;

  // Plain names show as themselves; of case twins the smallest host name
  // (upper case sorts first) keeps the plain form, so the choice does not
  // depend on the order the host lists them in.
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (!isPlainHostName(hostNames[i])) {
      needAlias.push_back(i);
      continue;
    }
    dosNames[i] = upper(hostNames[i]);
    auto [it, fresh] = owners.emplace(dosNames[i], i);
    if (fresh) continue;
    size_t other = it->second;
    size_t loser = hostNames[i] < hostNames[other] ? other : i;
    if (loser == other) {
      owners.erase(it);
      owners.emplace(dosNames[i], i);
    }
    dosNames[loser].clear();
    needAlias.push_back(loser);
  }

  std::sort(needAlias.begin(), needAlias.end(),
            [&](size_t a, size_t b) { return hostNames[a] < hostNames[b]; });
  AliasNumbers numbers(owners);
  std::string base, ext;
  for (size_t i : needAlias) {
    aliasParts(hostNames[i], base, ext);
    dosNames[i] = numbers.next(base, ext);
    owners.emplace(dosNames[i], i);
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
