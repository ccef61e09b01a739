#pragma once
// Directory listings read from the host and kept while the directory is
// unchanged, so every pattern searched in one directory costs one host read;
// and single names resolved without reading a whole directory.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/dos/names.h"

namespace dos::cache {

using Entry = names::NameTable::Record;

struct Listing {
  std::string hostDir;       // absolute host path, no trailing slash except "/"
  names::NameTable entries;  // sorted by DOS name

  // Kept by the cache.
  struct Stamp {
    uint64_t dev = 0, ino = 0;
    int64_t mtime = 0, ctime = 0;
  } stamp;
  int watch = -1;
  bool dirty = false;
  uint64_t lastUse = 0;
};

// The listing of a host directory, read afresh when it changed since it was
// last read. Null with status set when it cannot be read.
std::shared_ptr<const Listing> get(const std::string& hostDir, Status& status);
void clear();
uint64_t reads();

// One entry of a directory, as a path lookup needs it.
struct Found {
  std::string dosName;
  std::string hostName;
  uint8_t attr = 0;  // directory and hidden bits
  bool isLink = false;
};
Found found(const Listing& listing, const Entry& e);

// The entry a DOS name (upper case, no wildcards) names in a host directory:
// the entry shown under that name or, with ownName, a valid DOS name whose
// host entry is shown under an alias ("A(B).TXT"). A current cached listing
// answers by binary search; otherwise the host is asked for the name's letter
// case forms, smallest first, and the directory is read whole only when an
// alias could be that name (or when one directory is asked again and again).
// Nothing, with status ok, when there is no such entry; status set when the
// directory cannot be searched.
std::optional<Found> findOne(const std::string& hostDir, std::string_view upperName, bool ownName,
                             Status& status);

// "." or "..", which a host directory lists and DOS listings leave out.
inline bool isDots(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Whether an open directory lies on a kernel file system (proc, sysfs and
// the like), which DOS does not show.
bool isKernelFileSystem(int dirFd);

// Directories whose size is at most this many bytes are read whole for a
// single name (for tests of the other way; the default is 256 KiB).
void setSmallDirectoryBytes(int64_t bytes);

// Directories of at least `bytes` bytes are read by several threads at once
// where the file system allows, in a part per bytesPerPart, at most one per
// core (1 MiB and 1 MiB by default; for tests of both ways); and how many
// listings were read so.
void setPartsFromBytes(int64_t bytes, int64_t bytesPerPart = 1024 * 1024);
size_t partReads();

}  // namespace dos::cache
