#pragma once
// A big directory read by several threads at once. ext4 lists a directory
// with a hash index in the order of its names' hashes and takes a hash as the
// place to go on from, so each thread can read its own range of hashes, and
// the ranges one after the other are the directory as one reader lists it.
// Everywhere else, and whenever the ranges do not join up exactly (a name
// added or removed meanwhile), the caller reads the directory whole.
#include <cstddef>
#include <functional>

namespace dos::cache {

// Entries of part `part`, on that part's thread, in the directory's order.
using TakeEntry = std::function<void(size_t part, const char* name, unsigned char type)>;

// Reads the directory dirFd names (open for reading) in at most maxParts
// ranges on as many threads, "." and ".." left out. The number of parts
// read; 0 when the directory cannot be read so or the ranges did not join
// up, and then what take was given is to be dropped.
size_t readInParts(int dirFd, size_t maxParts, const TakeEntry& take);

}  // namespace dos::cache
