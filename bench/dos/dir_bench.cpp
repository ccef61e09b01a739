// Reading a 100,000-entry directory the way the module browser does for DMP
// (FileCount then the names, for each of its twelve patterns), against
// `find DIR -maxdepth 1` listing the same directory in a child process.
//
//   cmake --build build --target dos_dir_bench && build/dos_dir_bench [entries] [runs]
//
// Each of our runs starts with an empty directory cache (the first call after
// the directory appeared); the kernel's own caches are warm for both sides.
// Prints the median times and their ratio; the aim is at most 1.5.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "util/util.h"

extern char** environ;

namespace {

const char* const kPatterns[] = {"*.MOD", "*.669", "*.MTM", "*.NST", "*.STM", "*.S3M",
                                 "*.ZIP", "*.ARJ", "*.ARC", "*.LZH", "*.PAK", "*.SQZ"};

using Clock = std::chrono::steady_clock;

// Module files of every DMP kind, plus the usual clutter: text files, names
// without an extension, long names that need aliases, a few subdirectories.
void makeDirectory(const std::string& dir, int entries) {
  const char* exts[] = {"mod", "669", "mtm", "nst", "stm", "s3m", "zip", "arj", "arc", "lzh", "pak", "sqz"};
  char name[64];
  for (int i = 0; i < entries; ++i) {
    int kind = i % 20;
    if (kind < 12) std::snprintf(name, sizeof name, "s%07d.%s", i, exts[kind]);
    else if (kind < 16) std::snprintf(name, sizeof name, "note%07d.txt", i);
    else if (kind < 18) std::snprintf(name, sizeof name, "Long module name %d.mod", i);
    else std::snprintf(name, sizeof name, "r%07d", i);
    std::string path = dir + "/" + name;
    if (i % 1000 == 19) {
      mkdir(path.c_str(), 0755);
    } else {
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd >= 0) close(fd);
    }
  }
}

double ours(const std::string& dir, size_t& listed) {
  auto start = Clock::now();
  dos::configureDrives("C=" + dir);  // drops every cached listing
  dos::changeDir("C:\\");
  listed = 0;
  std::vector<std::string> names;
  for (const char* p : kPatterns) {
    int n = util::FileCount(p);
    if (n > 0 && util::FileList(p, names) > 0) listed += names.size();
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double findChild(const std::string& dir, size_t& lines) {
  auto start = Clock::now();
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::string d = dir;
  char* argv[] = {const_cast<char*>("find"), d.data(), const_cast<char*>("-maxdepth"),
                  const_cast<char*>("1"), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "find", &actions, nullptr, argv, environ) != 0) std::exit(1);
  close(pipeFds[1]);
  lines = 0;
  char buf[65536];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) lines += size_t(std::count(buf, buf + n, '\n'));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int entries = argc > 1 ? std::atoi(argv[1]) : 100000;
  int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  std::string tmpl = (std::filesystem::temp_directory_path() / "qorm-bench-XXXXXX").string();
  std::string dir = mkdtemp(tmpl.data());
  makeDirectory(dir, entries);

  std::vector<double> oursTimes, findTimes;
  size_t listed = 0, lines = 0;
  for (int r = 0; r < runs; ++r) {
    oursTimes.push_back(ours(dir, listed));
    findTimes.push_back(findChild(dir, lines));
  }
  double a = median(oursTimes), b = median(findTimes);
  std::printf("entries %d, runs %d\n", entries, runs);
  std::printf("util FileCount+FileList, 12 patterns: %8.2f ms (%zu names)\n", a * 1e3, listed);
  std::printf("find DIR -maxdepth 1 (child):         %8.2f ms (%zu lines)\n", b * 1e3, lines);
  std::printf("ratio ours/find: %.2f (aim: at most 1.5)\n", a / b);
  std::filesystem::remove_all(dir);
  return 0;
}
