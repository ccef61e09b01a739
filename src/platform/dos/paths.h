#pragma once
// DOS paths parsed and resolved against the drive map (shared by the drive,
// search and file code of this library).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace dos {

struct ParsedPath {
  char drive = 0;
  std::vector<std::string> parts;  // upper case, absolute; only the last may hold wildcards
};
// Nothing (and *error set) for an unmapped drive or a malformed path.
std::optional<ParsedPath> parsePath(std::string_view path, int* error = nullptr);

struct Resolved {
  std::string host;
  std::vector<std::string> hostParts, dosParts;
  uint8_t attr = kDirectory;  // of the last part; a root is a directory
  bool isLink = false;
};
// Resolves the first `count` parts of a parsed path to host entries.
Status resolve(const ParsedPath& path, size_t count, Resolved& out);

struct HostLocation {
  char drive = 0;
  std::vector<std::string> hostParts, dosParts;
  uint8_t attr = kDirectory;
};
// The drive and DOS names of an absolute host path, when a drive shows it.
std::optional<HostLocation> locateHost(std::string_view hostPath);

std::string formatPath(char drive, const std::vector<std::string>& parts);  // "C:\A\B"
std::string joinHost(const std::string& dir, std::string_view name);
// The directory an absolute host path lies in ("/" for the root and its entries).
std::string hostParent(const std::string& hostPath);
// Whether an absolute host path is root or lies below it.
bool isUnderHost(std::string_view path, std::string_view root);

}  // namespace dos
