// Used only while the build has no DOS layer: drive and directory lists stay
// empty unless a caller supplies a file system (tests do).
#include "platform/forms/forms.h"

namespace forms {

FileSystem dosFileSystem() {
  FileSystem fs;
  fs.drives = [] { return std::vector<char>{}; };
  fs.isReady = [](char) { return false; };
  fs.fullPath = [](const std::string&) { return std::optional<std::string>{}; };
  fs.subdirs = [](const std::string&) { return std::vector<std::string>{}; };
  fs.dirExists = [](const std::string&) { return false; };
  return fs;
}

}  // namespace forms
