// Arbitrary drive maps (QORM_DRIVES): a map is either taken whole or refused
// whole with one line saying why, and the two answers agree. A map taken gives
// each letter once, in order, each on an absolute root; the current drive is
// C: when mapped, else the lowest; a map refused leaves the drives as they were.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

namespace {

// The letters a map names before its first malformed item, counting repeats.
std::multiset<char> lettersNamed(const std::string& map) {
  std::multiset<char> out;
  size_t start = 0;
  while (start <= map.size()) {
    size_t end = map.find(';', start);
    if (end == std::string::npos) end = map.size();
    const std::string item = map.substr(start, end - start);
    if (item.size() >= 3 && std::isalpha(static_cast<unsigned char>(item[0])) && item[1] == '=' && item[2] == '/')
      out.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(item[0]))));
    start = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string map(reinterpret_cast<const char*>(data), size);
  if (map.find('\0') != std::string::npos) return 0;  // an environment variable holds none
  static bool once = dos::configureDrives("C=/;D=/tmp").ok();
  if (!once) std::abort();
  const std::vector<char> before = dos::mappedDrives();
  const std::optional<std::string> fault = dos::driveMapFault(map);
  const bool taken = dos::configureDrives(map).ok();
  if (taken == fault.has_value()) std::abort();
  if (fault) {
    if (fault->find('\n') != std::string::npos || fault->empty()) std::abort();
    // Only the message's own start counts: a refused item is quoted in the
    // message, and may hold the same words.
    const std::string twice = "the drive map (QORM_DRIVES) names drive ";
    if (fault->rfind(twice, 0) == 0 && lettersNamed(map).count((*fault)[twice.size()]) < 2) std::abort();
    if (dos::mappedDrives() != before) std::abort();
    dos::configureDrives("C=/;D=/tmp");
    return 0;
  }
  const std::vector<char> drives = dos::mappedDrives();
  const std::multiset<char> named = lettersNamed(map);
  if (drives.size() != named.size()) std::abort();  // each once: a repeat was refused
  for (size_t i = 0; i < drives.size(); ++i) {
    if (drives[i] < 'A' || drives[i] > 'Z' || (i > 0 && drives[i - 1] >= drives[i])) std::abort();
    const std::string root = dos::driveRoot(drives[i]);
    if (root.empty() || root[0] != '/' || (root.size() > 1 && root.back() == '/')) std::abort();
  }
  if (drives.empty()) {
    if (dos::lastDrive() != 0) std::abort();
  } else {
    if (dos::lastDrive() != drives.back() - 'A' + 1) std::abort();
    const bool hasC = named.count('C') > 0;
    if (dos::currentDrive() != (hasC ? 'C' : drives.front())) std::abort();
  }
  return 0;
}
