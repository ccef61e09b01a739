// Arbitrary host names and patterns: every DOS name given out must be a
// unique valid 8.3 name free of command-line syntax, and nothing may crash.
// (The first line of an input is a pattern, the rest host names between slashes;
// a name longer than Linux allows is left out, as no directory can hold it.)
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/names.h"

constexpr size_t kMaxHostName = 255;  // NAME_MAX: longer names cannot exist on Linux

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t nl = input.find('\n');
  std::string pattern = input.substr(0, nl);
  std::vector<std::string> hostNames;
  if (nl != std::string::npos) {
    std::string rest = input.substr(nl + 1);
    size_t start = 0;
    while (start <= rest.size()) {
      size_t end = rest.find('/', start);
      if (end == std::string::npos) end = rest.size();
      std::string name = rest.substr(start, end - start);
      // A Linux directory entry's name: 1 to 255 bytes, no NUL, not "." or "..".
      if (!name.empty() && name.size() <= kMaxHostName && name != "." && name != ".." &&
          name.find('\0') == std::string::npos)
        hostNames.push_back(name);
      start = end + 1;
    }
  }
  std::set<std::string> unique(hostNames.begin(), hostNames.end());
  hostNames.assign(unique.begin(), unique.end());  // a directory holds each name once

  // The quick stem an alias is made from agrees with the full cleaning.
  for (const std::string& h : hostNames) {
    std::string base, ext;
    dos::names::aliasParts(h, base, ext);
    const dos::names::AliasStem stem = dos::names::aliasStem(h);
    if (stem.base() != std::string_view(base).substr(0, 6) || stem.ext() != ext) std::abort();
  }

  std::vector<std::string> dosNames = dos::names::assignDosNames(hostNames);
  std::set<std::string> seen;
  for (const std::string& n : dosNames) {
    if (!dos::isValid83(n)) std::abort();
    if (n.find_first_of("()&;'`%\"<>| ") != std::string::npos) std::abort();
    if (!seen.insert(n).second) std::abort();
    dos::matchWildcard(pattern, n);
  }
  dos::isValid83(pattern);
  dos::matchWildcard(pattern, pattern);
  if (dos::matchWildcard("*.*", pattern) != true && dos::isValid83(pattern)) std::abort();
  return 0;
}
