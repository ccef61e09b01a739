#pragma once
// Test fixture pieces for the interpreter and the swap kernel: a temporary
// drive tree mapped as C: (and D:), files written into it, and stdout captured
// at the descriptor level (where the interpreter and its children write).
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos/dos.h"

namespace testing_drive {

namespace fs = std::filesystem;

class TempDrives {
 public:
  TempDrives() {
    char tmpl[] = "/tmp/qorm-shell-XXXXXX";
    root_ = mkdtemp(tmpl);
    fs::create_directories(root_ / "c");
    fs::create_directories(root_ / "d");
    std::string map = "C=" + (root_ / "c").string() + ";D=" + (root_ / "d").string();
    setenv("QORM_DRIVES", map.c_str(), 1);
    dos::configureFromEnvironment();
    dos::setCurrentDrive('C');
    dos::changeDir("C:\\");
  }
  ~TempDrives() {
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(root_, ec);
  }
  TempDrives(const TempDrives&) = delete;
  TempDrives& operator=(const TempDrives&) = delete;

  // Host path of a path below a drive letter: host('C', "QORM/X.BAT").
  fs::path host(char drive, const std::string& rel = "") const {
    return root_ / std::string(1, static_cast<char>(drive - 'A' + 'a')) / rel;
  }
  void write(char drive, const std::string& rel, const std::string& bytes, bool exec = false) const {
    fs::path p = host(drive, rel);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    if (exec) chmod(p.c_str(), 0755);
  }
  std::string read(char drive, const std::string& rel) const {
    std::ifstream in(host(drive, rel), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void mkdir(char drive, const std::string& rel) const { fs::create_directories(host(drive, rel)); }

 private:
  fs::path root_;
};

// Everything written to fd 1 between start and the call to text(), kept in a
// file in memory: nothing is left behind, also by a forked child that ends by
// _exit or by a signal while it captures.
class CaptureStdout {
 public:
  CaptureStdout() : fd_(memfd_create("qorm-test-out", MFD_CLOEXEC)) {
    saved_ = dup(STDOUT_FILENO);
    dup2(fd_, STDOUT_FILENO);
  }
  ~CaptureStdout() {
    restore();
    close(fd_);
  }
  CaptureStdout(const CaptureStdout&) = delete;
  CaptureStdout& operator=(const CaptureStdout&) = delete;

  std::string text() {
    restore();
    std::string s;
    char buf[4096];
    ssize_t n;
    off_t at = 0;
    while ((n = pread(fd_, buf, sizeof buf, at)) > 0) {
      s.append(buf, static_cast<std::size_t>(n));
      at += n;
    }
    return s;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
  }
  int fd_;
  int saved_ = -1;
};

}  // namespace testing_drive
