// QORM.DAT of any length and content: LoadConfig must take its first 2306
// bytes (zero tail for a short file) and never crash.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/config.h"
#include "platform/dos/dos.h"

namespace {

// A scratch drive C: removed when the fuzzer ends.
struct ScratchDrive {
  std::string dir;
  ScratchDrive() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qorm-cfgfuzz-XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    dos::configureDrives("C=" + dir);
    dos::setCurrentDrive('C');
  }
  ~ScratchDrive() { std::filesystem::remove_all(dir); }
};

const std::string& datFile() {
  static ScratchDrive drive;
  static const std::string path = drive.dir + "/QORM.DAT";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Rewritten in place: truncating to zero first makes ext4 flush on close.
  int fd = open(datFile().c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd < 0 || pwrite(fd, data, size, 0) != ssize_t(size) || ftruncate(fd, off_t(size)) != 0) std::abort();
  close(fd);
  if (!config::LoadConfig().ok()) std::abort();
  size_t n = size < config::kRecordLength ? size : config::kRecordLength;
  const uint8_t* rec = config::Config().bytes;
  if (std::memcmp(rec, data, n) != 0) std::abort();
  for (size_t i = n; i < config::kRecordLength; ++i)
    if (rec[i] != 0) std::abort();
  for (int f = 0; f < int(config::kFieldCount); ++f)
    if (config::Config().read(config::Field(f)).size() != config::kFieldLength) std::abort();
  return 0;
}
