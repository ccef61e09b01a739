// A directory whose read fails partway (a disk error) must not pass for a
// directory with fewer files: the listing reports the failure and is not
// kept, so the next read, once the disk answers again, shows every file.
#include <gtest/gtest.h>
#include <dirent.h>
#include <dlfcn.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dir_cache.h"

namespace {
int gCallsBeforeFailure = -1;  // -1: readdir works
}

// This test program's readdir, in front of the C library's: it fails with
// EIO once the given number of calls has been made.
extern "C" struct dirent* readdir(DIR* dir) {
  static auto real = reinterpret_cast<struct dirent* (*)(DIR*)>(dlsym(RTLD_NEXT, "readdir"));
  if (gCallsBeforeFailure == 0) {
    gCallsBeforeFailure = -1;
    errno = EIO;
    return nullptr;
  }
  if (gCallsBeforeFailure > 0) --gCallsBeforeFailure;
  return real(dir);
}

namespace {

TEST(DirectoryReadError, IsReportedAndTheNextReadShowsEveryFile) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("qorm-read-error-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (int i = 0; i < 6; ++i) std::ofstream(dir / ("F" + std::to_string(i) + ".MOD")) << "x";
  for (int failAfter : {0, 1, 4}) {
    SCOPED_TRACE(failAfter);
    dos::cache::clear();
    gCallsBeforeFailure = failAfter;
    dos::Status status;
    EXPECT_EQ(dos::cache::get(dir.string(), status), nullptr);
    EXPECT_EQ(status.code, dos::kReadFault);
    auto listing = dos::cache::get(dir.string(), status);
    ASSERT_NE(listing, nullptr);
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(listing->entries.size(), 6u);
  }
  std::filesystem::remove_all(dir);
}

// A lookup of an alias in a big directory reads the directory once, keeping
// only the names of the alias's stem; a read that fails partway is reported,
// not taken for "no such file".
TEST(DirectoryReadError, AliasLookupReportsIt) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("qorm-alias-read-error-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (int i = 0; i < 6; ++i) std::ofstream(dir / ("longname" + std::to_string(i) + ".txt")) << "x";
  dos::cache::setSmallDirectoryBytes(0);
  for (const char* alias : {"LONGNA~1.TXT", "LONGNA~5.TXT"}) {
    for (int failAfter : {0, 3}) {
      SCOPED_TRACE(std::string(alias) + " " + std::to_string(failAfter));
      dos::cache::clear();
      gCallsBeforeFailure = failAfter;
      dos::Status status;
      EXPECT_FALSE(dos::cache::findOne(dir.string(), alias, true, status));
      EXPECT_EQ(status.code, dos::kReadFault);
      auto found = dos::cache::findOne(dir.string(), alias, true, status);
      EXPECT_TRUE(status.ok());
      EXPECT_TRUE(found);  // no ASSERT: the small-directory bound is put back below
      if (found) {
        EXPECT_EQ(found->dosName, alias);
      }
    }
  }
  dos::cache::setSmallDirectoryBytes(256 * 1024);
  std::filesystem::remove_all(dir);
}

}  // namespace
