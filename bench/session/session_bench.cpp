// The whole session against the usual tools, side by side in one run (medians
// of several runs; every ratio is ours over the anchor measured just before):
//
//   cmake --build build --target session_bench && build/bench/session_bench [files] [runs] [parts]
//
// parts: the digits of the parts to run (all four by default, "1234").
// 1. Start-up of build/qorm in an 80 x 25 pseudo-terminal until its first full
//    frame (the output then stays quiet), the main screen showing DMP's list
//    of a directory of [files] files, against Midnight Commander (`mc -u`)
//    showing the same directory; and the peak memory (VmHWM) of QORM's
//    session and program processes against mc's.
// 2. Alt+P to the first instruction of the player (a stand-in that notes the
//    time it starts), against fork and exec of the same program.
// 3. `build/dosshell /C` running that program with a module path in the big
//    directory, against `sh -c` running it.
// 4. Batch files of 1,000, 10,000 and 40,000 lines with a GOTO every 6th line,
//    run by `build/dosshell /C`, against bash running the same statements (bash
//    has no GOTO: each GOTO, which jumps to the next label, is `:` there); and
//    the time per line at each length, which a linear interpreter keeps level.
//
// mc is a benchmark-only tool: `sudo apt-get install mc`; without it, part 1
// prints QORM's own figures and says that the anchor is missing.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/config.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

int64_t RealNanos() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

bool OnPath(const char* tool) {
  std::string cmd = std::string("command -v ") + tool + " > /dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// --- The fixture ------------------------------------------------------------------

struct Fixture {
  fs::path root;    // drive C:
  fs::path big;     // C:\BIG, the module directory
  fs::path player;  // C:\GUS\DMP.EXE, the stand-in
  std::string firstModule = "s0000000.mod";
  fs::path stamp;  // where the stand-in notes its start: off the drive, which it would change
};

std::string SplashImage() {
  std::string image = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
  image.append(4000, '\x07');
  return image;
}

// Modules of DMP's kinds with lower-case names, as a Linux user keeps them,
// and the usual clutter (text files, long names that need aliases).
void MakeBigDirectory(const fs::path& dir, int files) {
  static const char* kinds[] = {"mod", "669", "mtm", "s3m", "stm", "zip", "txt", "doc"};
  fs::create_directories(dir);
  char name[64];
  for (int i = 0; i < files; ++i) {
    if (i % 10 == 9)
      std::snprintf(name, sizeof name, "Long module name %d.mod", i);
    else
      std::snprintf(name, sizeof name, "s%07d.%s", i, kinds[i % 8]);
    int fd = open((dir / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) close(fd);
  }
}

Fixture MakeFixture(int files) {
  Fixture f;
  f.root = fs::temp_directory_path() / ("qorm-session-bench-" + std::to_string(files));
  f.big = f.root / "BIG";
  f.stamp = f.root.string() + ".stamp";
  if (!fs::exists(f.big / "s0000000.mod")) {
    fs::remove_all(f.root);
    std::printf("making %d files in %s ...\n", files, f.big.c_str());
    MakeBigDirectory(f.big, files);
  }
  fs::create_directories(f.root / "QORM");
  fs::create_directories(f.root / "GUS");
  fs::create_directories(f.root / "BENCH");
  fs::create_directories(f.root / "mchome");
  Write(f.root / "QORM" / "QORM1.DAT", SplashImage());
  Write(f.root / "QORM" / "QORM4.DAT", SplashImage());
  f.player = f.root / "GUS" / "DMP.EXE";
  fs::copy_file(STAMP_BINARY, f.player, fs::copy_options::overwrite_existing);
  config::ConfigRecord record;
  record.store(config::DmpPath, "C:\\GUS\\DMP.EXE");
  record.store(config::DmpDefaultDir, "C:\\BIG");
  record.store(config::ModuleDirectory, "C:\\BIG");
  record.setChosenPlayer(0);
  Write(f.root / "QORM" / "QORM.DAT",
        std::string(reinterpret_cast<const char*>(record.bytes), config::kRecordLength));
  return f;
}

// --- Programs in a pseudo-terminal ------------------------------------------------

// An argument vector and an environment (the given entries, then ours) for exec.
struct CommandLine {
  CommandLine(const std::vector<std::string>& argv, const std::vector<std::string>& env) : strings(env) {
    for (char** e = environ; *e; ++e) strings.emplace_back(*e);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (auto& e : strings) envp.push_back(e.data());
    args.push_back(nullptr);
    envp.push_back(nullptr);
  }
  std::vector<std::string> strings;
  std::vector<char*> args, envp;
};

struct PtyChild {
  pid_t pid = -1;
  int master = -1;
};

PtyChild SpawnInPty(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const fs::path& cwd) {
  PtyChild c;
  c.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (c.master < 0 || grantpt(c.master) != 0 || unlockpt(c.master) != 0) std::exit(2);
  std::string slave = ptsname(c.master);
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  ioctl(c.master, TIOCSWINSZ, &ws);
  c.pid = fork();
  if (c.pid == 0) {
    setsid();
    int s = open(slave.c_str(), O_RDWR);
    ioctl(s, TIOCSCTTY, 0);
    dup2(s, 0), dup2(s, 1), dup2(s, 2);
    if (s > 2) close(s);
    close(c.master);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    CommandLine line(argv, env);
    execvpe(line.args[0], line.args.data(), line.envp.data());
    _exit(127);
  }
  return c;
}

// Takes what the program in the terminal has written within timeoutMs,
// answering the primary attributes query as a terminal would; false when
// nothing came.
bool Pump(int master, int timeoutMs, std::string& tail) {
  pollfd p{master, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buf[65536];
  ssize_t n = read(master, buf, sizeof buf);
  if (n <= 0) return false;
  tail.append(buf, static_cast<size_t>(n));
  for (size_t at; (at = tail.find("\x1b[c")) != std::string::npos;) {
    tail.erase(0, at + 3);
    [[maybe_unused]] ssize_t w = write(master, "\x1b[?62;22c", 9);
  }
  if (tail.size() > 8) tail.erase(0, tail.size() - 8);
  return true;
}

// Reads the terminal's output until it has been quiet for quietMs; returns
// the milliseconds from start to the last byte, the moment the frame was complete.
double UntilQuiet(int master, Clock::time_point start, int quietMs) {
  double last = 0;
  std::string tail;
  while (Pump(master, quietMs, tail)) last = MsSince(start);
  return last;
}

// The peak resident memory of a process, in KiB.
long PeakKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// The same for a process and everything below it.
long TreePeakKib(pid_t pid) {
  long kib = PeakKib(pid);
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (pid_t child; children >> child;) kib += TreePeakKib(child);
  return kib;
}

void Stop(PtyChild& c) {
  kill(-c.pid, SIGKILL);
  kill(c.pid, SIGKILL);
  waitpid(c.pid, nullptr, 0);
  close(c.master);
}

struct StartUp {
  double ms = 0;
  long peakKib = 0;     // the process and all below it
  long topPeakKib = 0;  // the process alone (QORM's session)
};

StartUp QormStartUp(const Fixture& f, bool leaveRunning, PtyChild* running) {
  auto start = Clock::now();
  PtyChild c = SpawnInPty({QORM_BINARY},
                          {"QORM_DRIVES=C=" + f.root.string(), "TERM=xterm-256color",
                           "BENCH_STAMP=" + f.stamp.string()},
                          f.root / "QORM");
  StartUp s;
  s.ms = UntilQuiet(c.master, start, 400);
  s.peakKib = TreePeakKib(c.pid);
  s.topPeakKib = PeakKib(c.pid);
  if (leaveRunning)
    *running = c;
  else
    Stop(c);
  return s;
}

StartUp McStartUp(const Fixture& f) {
  auto start = Clock::now();
  PtyChild c = SpawnInPty({"mc", "-u", f.big.string(), f.big.string()},
                          {"TERM=xterm-256color", "HOME=" + (f.root / "mchome").string()}, f.root);
  StartUp s;
  s.ms = UntilQuiet(c.master, start, 400);
  s.peakKib = TreePeakKib(c.pid);
  Stop(c);
  return s;
}

// --- Playing ---------------------------------------------------------------------

// The time the stand-in noted, while the terminal is served (-1: none).
std::optional<int64_t> WaitForStamp(const fs::path& stamp, int master, int timeoutMs) {
  auto start = Clock::now();
  std::string tail;
  while (MsSince(start) < timeoutMs) {
    std::ifstream in(stamp);
    long long ns = 0;
    if (in >> ns && ns > 0) return ns;
    if (master < 0 || !Pump(master, 0, tail)) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return std::nullopt;
}

// Milliseconds from Alt+P to the player's start, for each of runs presses.
std::vector<double> AltP(const Fixture& f, PtyChild& qorm, int runs) {
  std::vector<double> ms;
  const fs::path& stamp = f.stamp;
  for (int r = 0; r < runs; ++r) {
    fs::remove(stamp);
    int64_t t0 = RealNanos();
    [[maybe_unused]] ssize_t w = write(qorm.master, "\x1bp", 2);
    std::optional<int64_t> started = WaitForStamp(stamp, qorm.master, 5000);
    UntilQuiet(qorm.master, Clock::now(), 300);  // the main screen is back
    if (!started) {
      std::printf("  Alt+P: the player did not start\n");
      break;
    }
    ms.push_back(double(*started - t0) / 1e6);
  }
  return ms;
}

std::vector<double> ForkExec(const Fixture& f, int runs) {
  std::vector<double> ms;
  const fs::path& stamp = f.stamp;
  setenv("BENCH_STAMP", stamp.c_str(), 1);
  for (int r = 0; r < runs; ++r) {
    fs::remove(stamp);
    int64_t t0 = RealNanos();
    pid_t pid = fork();
    if (pid == 0) {
      execl(f.player.c_str(), f.player.c_str(), (f.big / f.firstModule).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    waitpid(pid, nullptr, 0);
    if (std::optional<int64_t> started = WaitForStamp(stamp, -1, 5000))
      ms.push_back(double(*started - t0) / 1e6);
  }
  unsetenv("BENCH_STAMP");
  return ms;
}

// --- Commands run to their end ---------------------------------------------------

double RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const fs::path& cwd) {
  CommandLine line(argv, env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  fs::path saved = fs::current_path();
  fs::current_path(cwd);
  auto start = Clock::now();
  pid_t pid;
  int status = 0;
  if (posix_spawnp(&pid, line.args[0], &actions, nullptr, line.args.data(), line.envp.data()) == 0)
    waitpid(pid, &status, 0);
  double ms = MsSince(start);
  fs::current_path(saved);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::printf("  (%s ended with status %d)\n", argv[0].c_str(), status);
  return ms;
}

// A batch file of about `lines` lines: blocks of six, the last a GOTO to the
// next block's label; and the same statements for bash.
void MakeLoop(const fs::path& dir, int lines, fs::path& bat, fs::path& sh) {
  std::ostringstream b, s;
  b << "@ECHO OFF\r\n";
  int blocks = lines / 6;
  for (int k = 0; k < blocks; ++k) {
    b << ":L" << k << "\r\nSET A=" << k << "\r\nSET B=x" << k << "\r\nREM block " << k << "\r\nIF " << k
      << "==" << k << " SET C=" << k << "\r\nGOTO L" << k + 1 << "\r\n";
    s << "# L" << k << "\nA=" << k << "\nB=x" << k << "\n: block " << k << "\nif [ " << k << " = " << k
      << " ]; then C=" << k << "; fi\n:\n";
  }
  b << ":L" << blocks << "\r\n";
  const std::string count = std::to_string(lines);
  bat = dir / ("L" + count + ".BAT");
  sh = dir / ("loop" + count + ".sh");
  Write(bat, b.str());
  Write(sh, s.str());
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  const std::string parts = argc > 3 ? argv[3] : "1234";
  auto part = [&](char n) { return parts.find(n) != std::string::npos; };
  Fixture f = MakeFixture(files);
  const std::string drives = "QORM_DRIVES=C=" + f.root.string();
  std::printf("%d files in C:\\BIG, %d runs, medians\n\n", files, runs);

  // 1. Start-up and memory.
  if (part('1')) {
    const bool haveMc = OnPath("mc");
    std::vector<double> qormMs, mcMs;
    long qormKib = 0, sessionKib = 0, mcKib = 0;
    for (int r = 0; r < runs; ++r) {
      if (haveMc) {
        StartUp m = McStartUp(f);
        mcMs.push_back(m.ms);
        mcKib = std::max(mcKib, m.peakKib);
      }
      StartUp q = QormStartUp(f, false, nullptr);
      qormMs.push_back(q.ms);
      qormKib = std::max(qormKib, q.peakKib);
      sessionKib = std::max(sessionKib, q.topPeakKib);
    }
    std::printf("start-up to the first full frame: qorm %.1f ms", Median(qormMs));
    if (haveMc)
      std::printf(", mc -u %.1f ms, ratio %.2f (goal <= 0.5)\n", Median(mcMs), Median(qormMs) / Median(mcMs));
    else
      std::printf("; mc is not installed (sudo apt-get install mc), no anchor\n");
    std::printf("peak memory, session and program: qorm %.1f MiB (session %.1f, program %.1f)",
                qormKib / 1024.0, sessionKib / 1024.0, (qormKib - sessionKib) / 1024.0);
    if (haveMc)
      std::printf(", mc %.1f MiB (goal <= 16 MiB)\n", mcKib / 1024.0);
    else
      std::printf(" (goal <= 16 MiB)\n");
  }

  // 2. Alt+P against fork and exec.
  if (part('2')) {
    PtyChild qorm;
    QormStartUp(f, true, &qorm);
    std::vector<double> anchor = ForkExec(f, runs);
    std::vector<double> altP = AltP(f, qorm, runs);
    Stop(qorm);
    std::printf(
        "Alt+P to the player's first instruction: %.2f ms, fork+exec %.2f ms, ratio %.2f (goal <= 3)\n",
        Median(altP), Median(anchor), Median(altP) / Median(anchor));
  }

  // 3. dosshell /C against sh -c.
  if (part('3')) {
    std::vector<double> shMs, dosMs;
    const std::string module = (f.big / f.firstModule).string();
    const std::string shLine = "'" + f.player.string() + "' '" + module + "'";
    for (int r = 0; r < runs * 3; ++r) {
      shMs.push_back(RunToEnd({"sh", "-c", shLine}, {}, f.root / "QORM"));
      dosMs.push_back(RunToEnd({DOSSHELL_BINARY, "/C", "C:\\GUS\\DMP.EXE", "C:\\BIG\\S0000000.MOD"}, {drives},
                               f.root / "QORM"));
    }
    std::printf("dosshell /C with a module path: %.2f ms, sh -c %.2f ms, ratio %.2f (goal <= 2)\n",
                Median(dosMs), Median(shMs), Median(shMs) > 0 ? Median(dosMs) / Median(shMs) : 0);
  }

  // 4. Batch files with GOTO against bash; the time a line takes beyond the
  // start-up (a batch file of one line) at each length.
  if (!part('4')) return 0;
  std::printf("batch file with a GOTO every 6th line (dosshell /C) against bash on the same statements:\n");
  auto batchRun = [&](int lines, std::vector<double>& ours, std::vector<double>& bash) {
    fs::path bat, sh;
    MakeLoop(f.root / "BENCH", lines, bat, sh);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a batch file already on the disk
    const std::string dosPath = "C:\\BENCH\\" + bat.filename().string();
    for (int r = 0; r < runs; ++r) {
      bash.push_back(RunToEnd({"bash", sh.string()}, {}, f.root / "BENCH"));
      ours.push_back(RunToEnd({DOSSHELL_BINARY, "/C", dosPath}, {drives}, f.root / "QORM"));
    }
  };
  std::vector<double> emptyOurs, emptyBash;
  batchRun(0, emptyOurs, emptyBash);
  const double startOurs = Median(emptyOurs);
  std::printf("  start-up (one line): %.2f ms, bash %.2f ms\n", startOurs, Median(emptyBash));
  double perLineAtFirst = 0;
  for (int lines : {1000, 10000, 40000}) {
    std::vector<double> ours, bash;
    batchRun(lines, ours, bash);
    double perLine = (Median(ours) - startOurs) * 1000 / lines;
    if (lines == 1000) perLineAtFirst = perLine;
    std::printf(
        "  %5d lines: %8.2f ms, bash %8.2f ms, ratio %.2f%s; %.2f us a line beyond the start-up"
        " (%.2f times the 1,000-line figure)\n",
        lines, Median(ours), Median(bash), Median(ours) / Median(bash), lines == 10000 ? " (goal <= 2)" : "",
        perLine, perLine / perLineAtFirst);
  }
  return 0;
}
