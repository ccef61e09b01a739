#pragma once
// Directory listings read from the host and kept while the directory is
// unchanged, so every pattern searched in one directory costs one host read.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/names.h"

namespace dos::cache {

struct Entry {
  std::string dosName;
  std::string hostName;
  names::Fcb fcb;
  uint8_t attr = 0;     // directory and hidden bits; the rest is filled per find
  bool isLink = false;  // the host entry is a symbolic link
};

struct Listing {
  std::string hostDir;         // absolute host path, no trailing slash except "/"
  std::vector<Entry> entries;  // sorted by DOS name
  const Entry* byDosName(std::string_view upperName) const;
  const Entry* byHostName(std::string_view hostName) const;

  // Kept by the cache.
  struct Stamp { uint64_t dev = 0, ino = 0; int64_t mtime = 0, ctime = 0; } stamp;
  int watch = -1;
  bool dirty = false;
  uint64_t lastUse = 0;
  mutable std::unordered_map<std::string_view, uint32_t> dosIndex, hostIndex;
};

// The listing of a host directory, read afresh when it changed since it was
// last read. Null with status set when it cannot be read.
std::shared_ptr<const Listing> get(const std::string& hostDir, Status& status);
void clear();
uint64_t reads();

}  // namespace dos::cache
