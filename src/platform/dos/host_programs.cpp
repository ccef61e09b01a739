// Programs installed on the host, as the drive map shows them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

namespace dos {

// Keeps the order and any duplicates of PATH. "/usr/bin::bin:/opt" gives "/usr/bin" and "/opt"; an
// unset PATH gives an empty list.
std::vector<std::string> hostProgramPath() {
  std::vector<std::string> dirs;
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (!dir.empty() && dir[0] == '/') dirs.emplace_back(dir);  // a relative one names no fixed place
  }
  return dirs;
}

bool isHostProgram(const std::string& hostPath) {
  struct stat st {};
  // Directories usually pass X_OK as well, so the regular file test is needed.
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(hostPath.c_str(), X_OK) == 0;
}

// The DOS name may be an alias that cannot be worked out from the host name alone, so the
// directory is listed and the entry with that host name supplies it.
std::optional<std::string> dosPathOfHostFile(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos || slash + 1 == hostPath.size()) return std::nullopt;
  const std::string hostName = hostPath.substr(slash + 1);
  const std::optional<std::string> dir = fromHost(slash == 0 ? "/" : hostPath.substr(0, slash));
  if (!dir) return std::nullopt;
  // A root already ends in a backslash, so none is added.
  const bool root = dir->size() == 3;  // "C:\"
  std::vector<DirEntry> entries;
  if (!findBrief(root ? *dir + "*.*" : *dir + "\\*.*", kHidden | kSystem, entries).ok()) return std::nullopt;
  // The '/' before the match keeps "ab" from matching "/bin/tab".
  for (const DirEntry& e : entries)
    if (e.hostPath.size() > hostName.size() && e.hostPath.compare(e.hostPath.size() - hostName.size(), hostName.size(), hostName) == 0 &&
        e.hostPath[e.hostPath.size() - hostName.size() - 1] == '/')
      return root ? *dir + e.name : *dir + "\\" + e.name;
  return std::nullopt;
}

}  // namespace dos
