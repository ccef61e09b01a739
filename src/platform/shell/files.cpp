/*
 * Turns the file arguments of shell commands into directories, found entries and new names. An
 * argument is first split into its typed directory and last part; the directory is resolved to a
 * full DOS path, and the last part goes to the DOS search as a pattern. Each match then carries
 * both the name to show and the path to open. The remaining helpers cut a command tail into words
 * and switches, and report on drives. None of them keeps state between calls.
 */
#include "platform/shell/files.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>

#include "platform/dos/names.h"
#include "platform/shell/io.h"

namespace shell::detail {

FileArg splitFileArg(std::string_view arg) {
  // The separator stays with the directory, so "D:X.MOD" splits into "D:" and "X.MOD", and joining
  // the two parts gives back the argument.
  std::size_t sep = arg.find_last_of("\\/:");
  if (sep == std::string_view::npos) return {"", std::string(arg)};
  return {std::string(arg.substr(0, sep + 1)), std::string(arg.substr(sep + 1))};
}

bool hasWildcards(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

std::optional<std::string> fullDirOf(std::string_view typedDir) {
  // The added dot makes every form name a directory: "" becomes "." and "C:\MODS\" becomes
  // "C:\MODS\.".
  return dos::fullPath(std::string(typedDir) + ".");
}

bool isDirectory(std::string_view dosPath) {
  std::optional<std::string> full = dos::fullPath(dosPath);
  if (!full) return false;
  if (full->size() == 3) return dos::isReady((*full)[0]);  // "C:\"
  std::vector<dos::DirEntry> found;
  // Hidden and system are in the mask so that such directories count too; a pattern matching
  // several entries fails the size test.
  return dos::find(*full, dos::kDirectory | dos::kHidden | dos::kSystem, found).ok() &&
         found.size() == 1 && (found[0].attr & dos::kDirectory);
}

bool namesNulDevice(std::string_view arg) { return dos::deviceNamed(arg) == dos::Device::kNull; }

dos::Status expandFiles(std::string_view arg, uint8_t mask, std::vector<FoundFile>& out) {
  out.clear();
  FileArg parts = splitFileArg(arg);
  std::optional<std::string> dir = fullDirOf(parts.typedDir);
  if (!dir) {
    int drive = parts.typedDir.size() >= 2 && parts.typedDir[1] == ':' ? parts.typedDir[0] : 0;
    bool badDrive = drive != 0 && !dos::isMapped(static_cast<char>(drive));
    return dos::Status{badDrive ? dos::kInvalidDrive : dos::kPathNotFound, 0};
  }
  // An argument ending in a separator, such as "C:\MODS\", succeeds with no entries.
  if (parts.name.empty()) return {};
  std::string prefix = *dir;
  if (prefix.back() != '\\') prefix += '\\';
  std::vector<dos::DirEntry> entries;
  dos::Status st = dos::find(prefix + parts.name, mask, entries);
  if (!st.ok()) return st;
  std::string shownDir = upper(parts.typedDir);
  for (dos::DirEntry& e : entries) {
    if (e.name == "." || e.name == "..") continue;
    // Braced initializers run left to right, so both strings are built before the entry is moved
    // away.
    out.push_back({shownDir + e.name, prefix + e.name, std::move(e)});
  }
  return {};
}

std::string applyTemplate(std::string_view name, std::string_view tmpl) {
  dos::names::Fcb n = dos::names::toFcb(name);
  dos::names::Fcb t = dos::names::patternToFcb(tmpl);
  auto field = [&](std::size_t from, std::size_t width) {
    std::string s;
    for (std::size_t i = from; i < from + width; ++i) {
      char c = t[i] == '?' ? n[i] : t[i];
      if (c != ' ') s += c;
    }
    return s;
  };
  std::string base = field(0, 8), ext = field(8, 3);
  return ext.empty() ? base : base + "." + ext;
}

bool Words::has(std::string_view sw) const {
  for (const std::string& s : switches)
    if (s == sw) return true;
  return false;
}

Words splitArgs(std::string_view tail) {
  Words w;
  std::size_t i = 0;
  while (i < tail.size()) {
    char c = tail[i];
    if (c == ' ' || c == '\t' || c == ',' || c == ';') {
      ++i;
      continue;
    }
    std::size_t start = i;
    // A switch ends only at a blank or another '/', so "/A:H,S" stays whole while "/Y/S" makes
    // two.
    if (c == '/') {
      ++i;
      while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t' && tail[i] != '/') ++i;
      w.switches.push_back(upper(tail.substr(start + 1, i - start - 1)));
      continue;
    }
    while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t' && tail[i] != '/' &&
           tail[i] != ',' && tail[i] != ';')
      ++i;
    w.words.emplace_back(tail.substr(start, i - start));
  }
  return w;
}

std::string volumeSerial(char drive) {
  struct stat st {};
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  // When stat fails the seed stays constant, so all such drives show the same number.
  if (stat(dos::driveRoot(drive).c_str(), &st) == 0)
    seed ^= (uint64_t(st.st_dev) << 32) ^ uint64_t(st.st_ino) * 0xBF58476D1CE4E5B9ull;
  seed ^= seed >> 31;
  uint32_t v = static_cast<uint32_t>(seed ^ (seed >> 32));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X-%04X", v >> 16, v & 0xFFFF);
  return buf;
}

uint64_t bytesFree(char drive) {
  struct statvfs vfs {};
  if (statvfs(dos::driveRoot(drive).c_str(), &vfs) != 0) return 0;
  // f_bavail counts blocks open to unprivileged users, in units of f_frsize.
  return uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
}

std::string lookupMessage(const dos::Status& st) {
  switch (st.code) {
    case dos::kInvalidDrive: return "Invalid drive specification";
    case dos::kNotReady: return "Drive not ready";
    default: return "Path not found";
  }
}

}  // namespace shell::detail
