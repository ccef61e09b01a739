// The drive and directory lists' view of the DOS drive map.
#include <cctype>

#include "platform/dos/dos.h"
#include "platform/forms/forms.h"

namespace forms {

// Builds a set of callbacks that answer drive, path and directory questions through the dos layer,
// with nothing remembered between calls.
FileSystem dosFileSystem() {
  FileSystem fs;
  fs.drives = [] { return dos::mappedDrives(); };
  fs.fullPath = [](const std::string& p) { return dos::fullPath(p); };
  fs.subdirs = [](const std::string& path) {
    std::string pattern = path;
    if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
    pattern += "*.*";
    std::vector<std::string> names;
    // A failed search yields an empty list, never a partial one.
    if (!dos::findSubdirs(pattern, false, names).ok()) names.clear();
    return names;
  };
  fs.dirExists = [](const std::string& path) {
    if (path.size() == 3 && path[1] == ':') return dos::isReady(static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
    std::vector<dos::DirEntry> entries;
    // DOS attributes widen a search, so a plain file can match too.
    return dos::findBrief(path, dos::kDirectory | dos::kHidden | dos::kSystem, entries).ok() &&
           !entries.empty() && (entries.front().attr & dos::kDirectory);
  };
  return fs;
}

}  // namespace forms
