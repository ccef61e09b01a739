#include "platform/run/dosbox_view.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/dos/dos.h"
#include "platform/dos/host_status.h"

namespace run {
namespace {

namespace fs = std::filesystem;

// What may stand between the paths of a command tail or a list file: DOS's
// own argument separators and the line ends of a list.
constexpr std::string_view kSeparators = " \t\r\n,;=";
// A list file is a queue of paths, never more than this is looked at.
constexpr std::size_t kMaxListBytes = 64 * 1024;

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = text.find_first_not_of(kSeparators);
  while (at != std::string_view::npos) {
    std::size_t end = text.find_first_of(kSeparators, at);
    out.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    at = end == std::string_view::npos ? end : text.find_first_not_of(kSeparators, end);
  }
  return out;
}

bool hasAlias(std::string_view path) { return path.find('~') != std::string_view::npos; }

void addIfAliased(std::string_view dosPath, std::vector<std::string>& out) {
  if (!hasAlias(dosPath)) return;
  std::optional<std::string> full = dos::fullPath(dosPath);
  if (full && hasAlias(*full)) out.push_back(*full);
}

// The start of a list file, when the path names a regular file (never a
// device or a pipe, which could block or never end).
std::string listFileText(std::string_view dosPath) {
  std::optional<std::string> host = dos::toHost(dosPath);
  if (!host) return "";
  int fd = open(host->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    text.resize(kMaxListBytes);
    ssize_t n = read(fd, text.data(), text.size());
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  close(fd);
  return text;
}

// "C:\" and every directory on the way to the parent of the path's last name
// that holds an alias.
void directoriesToView(const std::string& path, std::vector<std::string>& out) {
  const std::size_t parentEnd = path.rfind('\\', path.rfind('~'));
  out.push_back(path.substr(0, 3));
  for (std::size_t at = path.find('\\', 3); at != std::string::npos && at <= parentEnd;
       at = path.find('\\', at + 1))
    out.push_back(path.substr(0, at));
}

std::string childPath(const std::string& dosDir, std::string_view name) {
  return dosDir + (dosDir.back() == '\\' ? "" : "\\") + std::string(name);
}

bool isHostDirectory(const std::string& dosDir) {
  std::optional<std::string> host = dos::toHost(dosDir);
  struct stat st {};
  return host && stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where a DOS directory's view lives: runDir/C/MODS/... by its DOS names
// (a full DOS path: "C:\", then names that hold no separator).
fs::path viewPath(const fs::path& runDir, const std::string& dosDir) {
  fs::path p = runDir / std::string(1, dosDir[0]);
  for (std::size_t at = 3; at < dosDir.size();) {
    std::size_t end = std::min(dosDir.find('\\', at), dosDir.size());
    p /= dosDir.substr(at, end - at);
    at = end + 1;
  }
  return p;
}

}  // namespace

std::vector<std::string> aliasedPaths(const std::string& programDosPath, std::string_view tail) {
  std::vector<std::string> out;
  addIfAliased(programDosPath, out);
  for (char d : dos::mappedDrives())
    if (std::optional<std::string> cwd = dos::currentDir(d)) addIfAliased(std::string(1, d) + ":" + *cwd, out);
  for (std::string_view word : words(tail)) {
    if (word.front() != '@') {
      addIfAliased(word, out);
      continue;
    }
    std::string_view list = word.substr(1);
    addIfAliased(list, out);
    const std::string text = list.empty() ? std::string() : listFileText(list);
    for (std::string_view line : words(text)) addIfAliased(line, out);
  }
  return out;
}

bool DriveViews::build(const fs::path& runDir, const std::vector<std::string>& dosPaths) {
  // Sorted, a parent comes before what it holds.
  std::vector<std::string> viewDirs;
  for (const std::string& p : dosPaths) directoriesToView(p, viewDirs);
  std::sort(viewDirs.begin(), viewDirs.end());
  viewDirs.erase(std::unique(viewDirs.begin(), viewDirs.end()), viewDirs.end());
  for (const std::string& d : viewDirs) {
    if (!isHostDirectory(d)) continue;
    ViewDir dir{d, viewPath(runDir, d), *dos::toHost(d)};
    if (mkdir(dir.view.c_str(), 0700) != 0) return false;
    made_.push_back(dir.view);
    if (!fill(dir, viewDirs)) return false;
    dirs_.push_back(std::move(dir));
  }
  return true;
}

// One link per entry of the host directory, named as QORM names it; the
// directories viewed themselves are made by build.
bool DriveViews::fill(const ViewDir& dir, const std::vector<std::string>& viewDirs) {
  std::vector<dos::DirEntry> entries;
  if (!dos::findBrief(childPath(dir.dosDir, "*.*"), dos::kDirectory | dos::kHidden | dos::kSystem, entries).ok())
    return true;  // an unreadable directory shows empty, as it would in DOSBox
  for (const dos::DirEntry& e : entries) {
    if (e.name == "." || e.name == "..") continue;
    if (std::binary_search(viewDirs.begin(), viewDirs.end(), childPath(dir.dosDir, e.name)) &&
        (e.attr & dos::kDirectory))
      continue;
    const fs::path link = dir.view / e.name;
    if (symlink(e.hostPath.c_str(), link.c_str()) != 0) return false;
    made_.push_back(link);
  }
  return true;
}

bool DriveViews::hasView(char drive) const {
  return std::any_of(dirs_.begin(), dirs_.end(), [&](const ViewDir& d) { return d.dosDir[0] == drive; });
}

// A regular file in a view directory is one the program wrote there after
// deleting the link (or under a new name): the host directory gets it, as it
// would have outside DOSBox.
void DriveViews::returnNewFiles() const {
  for (const ViewDir& dir : dirs_) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.view, ec)) {
      const std::string name = e.path().filename().string();
      if (e.is_symlink(ec) || !e.is_regular_file(ec) || !dos::isValid83(name)) continue;
      std::string bytes;
      if (!dos::readHostFile(e.path().string(), bytes).ok()) continue;
      dos::writeWholeFile(childPath(dir.dosDir, name), bytes);
    }
  }
}

}  // namespace run
