// SaveConfig over whatever QORM.DAT is: none, a file of any length, a link to
// one, a link that leads nowhere, a link loop, a directory, a file with two
// names, a read-only file. After the save the file holds the whole record
// followed by what lay after it before, or, when the save failed (and always
// for the read-only file), exactly what it held before; no temporary file is
// left behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "config/config.h"
#include "platform/dos/dos.h"

namespace {

namespace fs = std::filesystem;

enum Kind { kNone,
            kFile,
            kLink,
            kDangling,
            kLoop,
            kDirectory,
            kTwoNames,
            kReadOnly,
            kKinds };

// A directory of its own for the run, removed at its end.
struct WorkDir {
  fs::path path;
  ~WorkDir() {
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(path, ec);
  }
};

fs::path workDir() {
  static const WorkDir dir{[] {
    // Memory-backed where there is such a file system: every save syncs.
    char tmpl[] = "/dev/shm/qorm-save-fuzz-XXXXXX";
    if (access("/dev/shm", W_OK) != 0) std::memcpy(tmpl, "/tmp/qorm-save-fuzz-XXXXXX", sizeof "/tmp/qorm-save-fuzz-XXXXXX");
    fs::path d = mkdtemp(tmpl);
    dos::configureDrives("C=" + d.string());
    return d;
  }()};
  return dir.path;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool regular(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// The file QORM.DAT's bytes end up in, for the kinds that have one.
fs::path arrange(Kind kind, const fs::path& dir, const std::string& old) {
  const fs::path dat = dir / "QORM.DAT", real = dir / "real.dat";
  switch (kind) {
    case kNone:
    case kDangling: break;
    case kFile:
    case kReadOnly: put(dat, old); break;
    case kLink:
      put(real, old);
      fs::create_symlink("real.dat", dat);
      break;
    case kLoop: fs::create_symlink("QORM.DAT", dat); break;
    case kDirectory: fs::create_directory(dat); break;
    case kTwoNames:
      put(real, old);
      fs::create_hard_link(real, dat);
      break;
    default: break;
  }
  if (kind == kDangling) fs::create_symlink("made.dat", dat);
  if (kind == kReadOnly) chmod(dat.c_str(), 0444);
  if (kind == kLink || kind == kTwoNames) return real;
  if (kind == kDangling) return dir / "made.dat";
  return dat;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const fs::path dir = workDir();
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  dos::setCurrentDrive('C');
  dos::changeDir("C:\\");

  const auto kind = static_cast<Kind>(data[0] % kKinds);
  const std::string old(reinterpret_cast<const char*>(data) + 1, size - 1);
  const fs::path target = arrange(kind, dir, old);
  const bool existed = regular(target);
  const std::string before = existed ? slurp(target) : std::string();

  config::resetConfig();
  for (size_t i = 0; i < config::kRecordLength; ++i)
    config::Config().bytes[i] = static_cast<uint8_t>(data[i % size] ^ i);
  const dos::Status saved = config::SaveConfig();

  const std::string after = regular(target) ? slurp(target) : std::string();
  const std::string record(reinterpret_cast<const char*>(config::Config().bytes), config::kRecordLength);
  if (kind == kReadOnly && (saved.ok() || saved.code != dos::kAccessDenied)) std::abort();
  if (saved.ok()) {
    std::string want = record;
    if (before.size() > record.size()) want += before.substr(record.size());
    if (after != want) std::abort();
  } else if (after != before || regular(target) != existed) {
    std::abort();
  }
  std::error_code ec;
  if ((kind == kLink || kind == kDangling) && !fs::is_symlink(dir / "QORM.DAT", ec)) std::abort();
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(".qorm-", 0) == 0) std::abort();
  return 0;
}
