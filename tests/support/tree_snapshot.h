#pragma once
// Everything below a directory as one text, for comparing a tree before and
// after: each entry's relative path, with "/" for a directory, " -> target"
// for a symbolic link (not followed) and " = bytes" for a file.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tree_snapshot {

inline std::string Snapshot(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::string s;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    s += p.lexically_relative(dir).string();
    if (it->is_symlink(ec)) {
      s += " -> " + fs::read_symlink(p, ec).string();
      it.disable_recursion_pending();
    } else if (it->is_directory(ec)) {
      s += "/";
    } else {
      std::ifstream in(p, std::ios::binary);
      s += " = " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    s += '\n';
  }
  return s;
}

}  // namespace tree_snapshot
