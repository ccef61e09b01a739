// Reading a big directory the way the module browser does for DMP (its twelve
// patterns in one pass), against `find DIR -maxdepth 1` listing the same
// directory in a child process; and the memory a listing takes.
//
//   cmake --build build --target dos_dir_bench && build/dos_dir_bench [entries] [runs]
//   build/dos_dir_bench --memory [entries]      (1,000,000 by default)
//
// Each of our runs starts with an empty directory cache (the first call after
// the directory appeared); the kernel's own caches are warm for both sides.
// Prints the median times and their ratio.
//
// --memory: a child process reads the listing once and keeps it; its peak
// resident memory (VmHWM) above what it had before, per entry, against the
// bytes of the entries' own host names per entry (the goal is at most 3x).
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
  std::vector<std::string> names;
  int n = util::FileListEach("C:\\", kPatterns, [&](std::string_view name) { names.emplace_back(name); });
  listed = n > 0 ? size_t(n) : 0;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long statusKib(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return 0;
}

int memory(int entries) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qorm-bench-XXXXXX").string();
  std::string dir = mkdtemp(tmpl.data());
  std::printf("making %d entries ...\n", entries);
  makeDirectory(dir, entries);
  size_t nameBytes = 0, names = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) nameBytes += e.path().filename().string().size(), ++names;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    dos::configureDrives("C=" + dir);
    long before = statusKib("VmRSS:");
    size_t n = 0;
    dos::count("C:\\*.*", dos::kDirectory | dos::kHidden | dos::kSystem, n);  // reads and keeps the listing
    long peak = statusKib("VmHWM:");
    double perEntry = double(peak - before) * 1024 / double(n);
    double ownBytes = double(nameBytes) / double(names);
    std::printf("listing of %zu entries: peak %.1f MiB above the start, %.1f bytes an entry\n", n,
                (peak - before) / 1024.0, perEntry);
    std::printf("the names' own bytes: %.1f an entry; ratio %.2f (goal: at most 3)\n", ownBytes, perEntry / ownBytes);
    std::fflush(stdout);
    _exit(0);
  }
  waitpid(pid, nullptr, 0);
  std::filesystem::remove_all(dir);
  return 0;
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
  if (argc > 1 && std::string(argv[1]) == "--memory") return memory(argc > 2 ? std::atoi(argv[2]) : 1000000);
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
  std::printf("util FileListEach, DMP's 12 patterns: %8.2f ms (%zu names)\n", a * 1e3, listed);
  std::printf("find DIR -maxdepth 1 (child):         %8.2f ms (%zu lines)\n", b * 1e3, lines);
  std::printf("ratio ours/find: %.2f\n", a / b);
  std::filesystem::remove_all(dir);
  return 0;
}
