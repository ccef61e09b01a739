// Alt+P to the player's exec while the program holds a big listing, against
// a bare fork and exec of the same player from this small process, side by
// side in one run (interleaved; medians, with the range):
//
//   cmake --build build --target spawn_bench && build/bench/spawn_bench [runs]
//
// Three listings: 100,000 names, 1,000,000 plain 8.3 names and 1,000,000 long
// names (the listing's memory is largest then). The trees are made once under
// the temporary directory and kept for the next run. The player is a
// stand-in whose first act notes the time (bench/session/stamp_main.cpp).
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/config.h"

namespace fs = std::filesystem;

namespace {

struct Listing {
  const char* label;
  int names;
  bool longNames;
};

int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Figures {
  double median = 0, low = 0, high = 0;
};

Figures Summary(std::vector<double> ms) {
  if (ms.empty()) return {};
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.front(), ms.back()};
}

void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// C:\BIG with the names, C:\GUS\DMP.EXE the stand-in, C:\QORM the program's
// directory with settings that show C:\BIG in DMP's list.
fs::path MakeTree(const Listing& l) {
  const fs::path root = fs::temp_directory_path() /
                        ("qorm-spawn-bench-" + std::to_string(l.names) + (l.longNames ? "-long" : "-plain"));
  const fs::path big = root / "BIG";
  if (!fs::exists(root / "complete")) {
    fs::remove_all(root);
    fs::create_directories(big);
    std::printf("making %d %s names in %s ...\n", l.names, l.longNames ? "long" : "plain", big.c_str());
    std::fflush(stdout);
    char name[96];
    for (int i = 0; i < l.names; ++i) {
      if (l.longNames)
        std::snprintf(name, sizeof name, "A long module name of the collection, number %07d.mod", i);
      else
        std::snprintf(name, sizeof name, "s%07d.mod", i);
      int fd = open((big / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd >= 0) close(fd);
    }
    WriteFile(root / "complete", "");
  }
  for (const char* dir : {"QORM", "GUS"}) fs::create_directories(root / dir);
  std::string image = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
  image.append(4000, '\x07');
  WriteFile(root / "QORM" / "QORM1.DAT", image);
  WriteFile(root / "QORM" / "QORM4.DAT", image);
  fs::copy_file(STAMP_BINARY, root / "GUS" / "DMP.EXE", fs::copy_options::overwrite_existing);
  config::ConfigRecord record;
  record.store(config::DmpPath, "C:\\GUS\\DMP.EXE");
  record.store(config::DmpDefaultDir, "C:\\BIG");
  record.store(config::ModuleDirectory, "C:\\BIG");
  record.setChosenPlayer(0);
  WriteFile(root / "QORM" / "QORM.DAT", std::string(reinterpret_cast<const char*>(record.bytes), config::kRecordLength));
  return root;
}

// build/qorm in an 80 x 25 pseudo-terminal of its own.
struct Terminal {
  pid_t pid = -1;
  int master = -1;
};

Terminal StartQorm(const fs::path& root, const fs::path& stamp) {
  Terminal t;
  t.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (t.master < 0 || grantpt(t.master) != 0 || unlockpt(t.master) != 0) std::exit(2);
  const std::string slave = ptsname(t.master);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(t.master, TIOCSWINSZ, &size);
  const std::string drives = "C=" + root.string();
  t.pid = fork();
  if (t.pid == 0) {
    setsid();
    int s = open(slave.c_str(), O_RDWR);
    ioctl(s, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(s, fd);
    if (chdir((root / "QORM").c_str()) != 0) _exit(126);
    setenv("QORM_DRIVES", drives.c_str(), 1);
    setenv("TERM", "xterm-256color", 1);
    setenv("BENCH_STAMP", stamp.c_str(), 1);
    execl(QORM_BINARY, QORM_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  return t;
}

// Reads what the program writes (answering the terminal query) until it has
// been quiet for quietMs.
void Drain(int master, int quietMs) {
  std::string tail;
  char buf[65536];
  for (pollfd p{master, POLLIN, 0}; poll(&p, 1, quietMs) > 0;) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return;
    tail.append(buf, static_cast<size_t>(n));
    if (tail.find("\x1b[c") != std::string::npos) {
      [[maybe_unused]] ssize_t w = write(master, "\x1b[?62;22c", 9);
    }
    tail.erase(0, tail.size() > 4 ? tail.size() - 4 : 0);
  }
}

std::optional<int64_t> Stamp(const fs::path& stamp, int master) {
  for (int64_t until = NowNs() + 5'000'000'000; NowNs() < until;) {
    std::ifstream in(stamp);
    long long ns = 0;
    if (in >> ns && ns > 0) return ns;
    if (master >= 0) Drain(master, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return std::nullopt;
}

std::optional<double> AltP(const Terminal& qorm, const fs::path& stamp) {
  fs::remove(stamp);
  const int64_t t0 = NowNs();
  [[maybe_unused]] ssize_t w = write(qorm.master, "\x1bp", 2);
  std::optional<int64_t> started = Stamp(stamp, qorm.master);
  Drain(qorm.master, 300);  // the main screen is back
  if (!started) return std::nullopt;
  return double(*started - t0) / 1e6;
}

std::optional<double> ForkExec(const fs::path& player, const fs::path& module, const fs::path& stamp) {
  fs::remove(stamp);
  setenv("BENCH_STAMP", stamp.c_str(), 1);
  const int64_t t0 = NowNs();
  pid_t pid = fork();
  if (pid == 0) {
    execl(player.c_str(), player.c_str(), module.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  waitpid(pid, nullptr, 0);
  std::optional<int64_t> started = Stamp(stamp, -1);
  if (!started) return std::nullopt;
  return double(*started - t0) / 1e6;
}

long ResidentKib(pid_t pid) {
  long kib = 0;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) kib = std::atol(line.c_str() + 6);
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  long most = 0;
  for (pid_t child; children >> child;) most = std::max(most, ResidentKib(child));
  return std::max(kib, most);  // the program, a child of the session
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  // clang-format off
  const Listing listings[] = {
      {"100,000 names", 100'000, false},
      {"1,000,000 plain names", 1'000'000, false},
      {"1,000,000 long names", 1'000'000, true},
  };
  // clang-format on
  std::vector<fs::path> roots;
  for (const Listing& l : listings) roots.push_back(MakeTree(l));
  std::printf("Alt+P to the player's exec against fork+exec from a small process, %d runs each, medians [range]\n",
              runs);
  for (std::size_t i = 0; i < std::size(listings); ++i) {
    const fs::path& root = roots[i];
    const fs::path stamp = root.string() + ".stamp";
    Terminal qorm = StartQorm(root, stamp);
    Drain(qorm.master, 1500);  // the first full frame, with the listing read
    std::vector<double> altP, anchor;
    for (int r = 0; r < runs; ++r) {
      if (auto ms = ForkExec(root / "GUS" / "DMP.EXE", root / "BIG" / "s0000000.mod", stamp)) anchor.push_back(*ms);
      if (auto ms = AltP(qorm, stamp)) altP.push_back(*ms);
    }
    const long kib = ResidentKib(qorm.pid);
    kill(qorm.pid, SIGTERM);
    waitpid(qorm.pid, nullptr, 0);
    close(qorm.master);
    const Figures a = Summary(altP), f = Summary(anchor);
    std::printf("  %-22s program %6.1f MiB: Alt+P %.2f ms [%.2f-%.2f], fork+exec %.2f ms [%.2f-%.2f], ratio %.2f (goal <= 1.5)%s\n",
                listings[i].label, kib / 1024.0, a.median, a.low, a.high, f.median, f.low, f.high,
                f.median > 0 ? a.median / f.median : 0, altP.size() < static_cast<size_t>(runs) ? " (a press did not start the player)" : "");
  }
  double load[3] = {};
  if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return 0;
}
