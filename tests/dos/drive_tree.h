#pragma once
// A temporary directory tree mapped as DOS drives, for tests of the DOS layer
// and of what is built on it. Each test gets a fresh tree and drive map; the
// host working directory is put back afterwards.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/dos/dos.h"

class DriveTree : public ::testing::Test {
 protected:
  std::filesystem::path top;  // holds c/, d/ and whatever a test adds
  std::filesystem::path saved;

  void SetUp() override {
    saved = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "qorm-dos-XXXXXX").string();
    top = std::filesystem::canonical(mkdtemp(tmpl.data()));
    std::filesystem::create_directories(top / "c");
    std::filesystem::create_directories(top / "d");
    mapDrives("C=" + c() + ";D=" + d() + ";F=" + (top / "missing").string());
  }

  void TearDown() override {
    std::filesystem::current_path(saved);
    std::error_code ec;
    std::filesystem::permissions(top, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(top, ec);
  }

  void mapDrives(const std::string& map) {
    ASSERT_TRUE(dos::configureDrives(map).ok()) << map;
  }

  std::string c() const { return (top / "c").string(); }
  std::string d() const { return (top / "d").string(); }

  // Creates a file (and its parent directories) below top.
  std::string file(const std::string& rel, const std::string& bytes = "x") const {
    auto p = top / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  std::string dir(const std::string& rel) const {
    auto p = top / rel;
    std::filesystem::create_directories(p);
    return p.string();
  }
  // Runs checks as a user without the right to write root's files: directly
  // for such a user, in a child switched to "nobody" for root (who could
  // write anything). The tree is opened for reading first.
  bool runUnprivileged(const std::function<bool()>& checks) const {
    if (geteuid() != 0) return checks();
    for (auto& p : std::filesystem::recursive_directory_iterator(top))
      if (p.is_directory()) chmod(p.path().c_str(), 0755);
    chmod(top.c_str(), 0755);
    pid_t pid = fork();
    if (pid == 0) {
      bool ok = setgid(65534) == 0 && setuid(65534) == 0 && checks();
      std::fflush(stderr);
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  // Reports a failed check from runUnprivileged's child.
  static bool check(bool ok, const char* what) {
    if (!ok) std::fprintf(stderr, "check failed: %s\n", what);
    return ok;
  }

  static std::string slurp(const std::string& host) {
    std::ifstream in(host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};
