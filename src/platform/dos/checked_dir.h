#pragma once
// The places the DOS layer writes at. A directory is opened once and checked,
// by the descriptor itself, to lie inside the drive map; the entry in it is
// then reached relative to that descriptor (openat, mkdirat, renameat) without
// following a final symbolic link. A link swapped into the path after the
// check cannot lead the write elsewhere: the descriptor keeps the directory
// that was checked, and a final link met when opening is refused, not followed.
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/dos/dos.h"

namespace dos {

class CheckedDir : platform::NonCopyable {
 public:
  CheckedDir() = default;
  ~CheckedDir();
  // kAccessDenied when the directory lies outside every drive.
  Status open(const std::string& hostDir);
  void adopt(CheckedDir& other);  // takes other's descriptor over
  int fd() const { return fd_; }
  const std::string& real() const { return real_; }  // its real path when opened

 private:
  void reset();
  int fd_ = -1;
  std::string real_;
};

// Where a DOS path's last name lives: its checked parent directory and the
// name as the host has it (an existing entry's own name, or the DOS name a new
// one gets, which must then be a plain 8.3 name).
struct Place {
  CheckedDir dir;
  std::string name;
  bool shown = false;  // DOS shows an entry of that name
};
Status placeOf(std::string_view dosPath, Place& out);

// Follows a symbolic link at the place, hop by hop, each hop's directory
// checked, to what it leads to: an existing entry that is no link (its lstat
// in *st), or a free name (st->st_mode 0) where no link stands. A link that
// leads nowhere is kCannotMake; one that leads out of the drives kAccessDenied.
Status followLinks(Place& place, struct stat* st);

// A name DOS reserves for a device, whatever its extension.
bool isDeviceName(std::string_view name);

}  // namespace dos
