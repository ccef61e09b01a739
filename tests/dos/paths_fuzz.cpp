// Arbitrary DOS paths, from any current directory, against a small drive tree
// (long names, a linked directory, a drive that is not ready): whatever the
// path holds (dots, doubled separators, drive letters, aliases, wildcards), a
// host path it translates to lies inside the root of a mapped drive, and a
// full DOS path is normal (no "." or ".." parts, no empty parts).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos.h"

namespace {

namespace fs = std::filesystem;

struct Tree {
  fs::path root;
  std::string c, d;
  Tree() {
    char tmpl[] = "/tmp/qorm-paths-fuzz-XXXXXX";
    root = mkdtemp(tmpl);
    c = (root / "c").string();
    d = (root / "d").string();
    for (const char* dir : {"c/MODS/DEEP", "c/Long Name", "c/.hidden", "d/x y"})
      fs::create_directories(root / dir);
    for (const char* f : {"c/MODS/A.MOD", "c/Long Name/song.mod", "c/README", "d/x y/Some File.txt"})
      std::ofstream(root / f) << "x";
    fs::create_directory_symlink("MODS", root / "c/LINKED");
    dos::configureDrives("C=" + c + ";D=" + d + ";E=" + (root / "missing").string());
  }
  ~Tree() {
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(root, ec);
  }
};

bool inside(const std::string& host, const std::string& root) {
  if (host != root && host.compare(0, root.size() + 1, root + "/") != 0) return false;
  const std::string rest = host.substr(root.size()) + "/";
  return rest.find("/../") == std::string::npos && rest.find("/./") == std::string::npos;
}

bool normalDosPath(const std::string& p) {
  if (p.size() < 3 || p[1] != ':' || p[2] != '\\') return false;
  const std::string parts = p.substr(2) + "\\";
  return parts.find("\\.\\") == std::string::npos && parts.find("\\..\\") == std::string::npos &&
         (p.size() == 3 || parts.find("\\\\") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Tree tree;
  std::string input(reinterpret_cast<const char*>(data), size);
  // An optional first line is a directory to change to first.
  size_t nl = input.find('\n');
  if (nl != std::string::npos) {
    dos::changeDir(input.substr(0, nl));
    input.erase(0, nl + 1);
  } else {
    dos::setCurrentDrive('C');
    dos::changeDir("C:\\");
  }
  for (auto translate : {dos::toHost, dos::toHostForCreate}) {
    if (std::optional<std::string> host = translate(input)) {
      if (!inside(*host, tree.c) && !inside(*host, tree.d)) std::abort();
      if (host->find('\0') != std::string::npos) std::abort();
    }
  }
  if (std::optional<std::string> full = dos::fullPath(input))
    if (!normalDosPath(*full)) std::abort();
  return 0;
}
