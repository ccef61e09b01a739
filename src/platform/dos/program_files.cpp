// The program's own read-only files: the start directory's copy, else the one
// the installation ships.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/host_status.h"

namespace dos {
namespace {

// A plain name only: the installed directory is not a drive, so nothing may
// lead out of it.
bool isPlainName(std::string_view name) {
  return !name.empty() && name.find_first_of("/\\:") == std::string_view::npos && name != "." && name != "..";
}

std::string installedCopy(std::string_view name) {
  const char* dir = std::getenv("QORM_DATADIR");
  if (dir == nullptr || *dir == '\0' || !isPlainName(name)) return {};
  std::string path = std::string(dir) + "/" + std::string(name);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return path;
}

bool inCurrentDirectory(std::string_view name) {
  std::vector<DirEntry> found;
  return find(name, kReadOnly | kHidden | kSystem | kArchive, found).ok() && !found.empty();
}

}  // namespace

bool programFileExists(std::string_view name) { return inCurrentDirectory(name) || !installedCopy(name).empty(); }

Status readProgramFile(std::string_view name, std::string& bytes) {
  if (inCurrentDirectory(name)) return readFile(name, bytes);
  const std::string copy = installedCopy(name);
  if (copy.empty()) return readFile(name, bytes);  // the current directory's own "not found"
  return readHostFile(copy, bytes);
}

}  // namespace dos
