// The whole session against the usual tools, side by side in one run (medians
// of several runs, with their ranges; every ratio is ours over the anchor
// measured just before):
//
//   cmake --build build --target session_bench && build/bench/session_bench [files] [runs] [parts] [keep]
//
// parts: the digits of the parts to run (all by default, "123456").
// 1. Start-up of build/qorm in an 80 x 25 pseudo-terminal until its first full
//    frame (the output then stays quiet), the main screen showing DMP's list
//    of a directory of [files] files, against Midnight Commander (`mc -u`)
//    showing the same directory; and the peak memory (VmHWM) of QORM's
//    session and program processes (the largest of the runs, and the range
//    of each) against mc's.
// 2. Alt+P to the first instruction of the player (a stand-in that notes the
//    time it starts), against fork and exec of the same program.
// 3. `build/dosshell /C` running that program with a module path in the big
//    directory, against `sh -c` running it.
// 4. Batch files of 1,000, 10,000 and 40,000 lines with a GOTO every 6th line,
//    run by `build/dosshell /C`, against bash and dash running the same
//    statements (a shell has no GOTO: each GOTO, which jumps to the next label,
//    is `:` there); and the time per line at each length, which a linear
//    interpreter keeps level.
// 5. Start-up as in 1 in a directory of 1,000,000 long names (every one with
//    an alias), against `mc -u` there and against one read of that directory
//    (a process that lists it with readdir and ends).
// 6. In a directory of 100,000 long names: `dosshell /C` running the program
//    with the alias path of a module (LONGMO~1.MOD), against one read of the
//    directory; and the peak memory of QORM's session and program showing it.
//
// The directories are made under the system's temporary directory and removed
// at the end; with "keep" they stay for the next run, which uses them again.
// mc is a benchmark-only tool: `sudo apt-get install mc`; without it, parts 1
// and 5 print QORM's own figures and say that the anchor is missing; without
// dash, part 4 says so.
#include <dirent.h>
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
#include <functional>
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

double Largest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// "10.62-10.75": the smallest and the largest figure of the runs.
std::string Range(const std::vector<double>& v) {
  if (v.empty()) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f-%.2f", *std::min_element(v.begin(), v.end()), Largest(v));
  return text;
}

// "12.3 ms (11.9-13.0)": the median and the range of the runs.
std::string Spread(const std::vector<double>& v, const char* unit = "ms") {
  if (v.empty()) return "-";
  char text[96];
  std::snprintf(text, sizeof text, "%.2f %s (%.2f-%.2f)", Median(v), unit, *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
  return text;
}

// The ratio of two medians with the range of the run-by-run ratios (the
// runs are interleaved, so run i of each side ran under the same load).
std::string Ratio(const std::vector<double>& ours, const std::vector<double>& anchor) {
  if (ours.empty() || anchor.empty() || Median(anchor) <= 0) return "-";
  std::vector<double> each;
  for (size_t i = 0; i < std::min(ours.size(), anchor.size()); ++i)
    if (anchor[i] > 0) each.push_back(ours[i] / anchor[i]);
  char text[96];
  std::snprintf(text, sizeof text, "%.3f (runs %.3f-%.3f)", Median(ours) / Median(anchor),
                *std::min_element(each.begin(), each.end()), *std::max_element(each.begin(), each.end()));
  return text;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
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

enum class Names { Mixed,
                   Long };

struct Fixture {
  fs::path root;    // drive C:
  fs::path big;     // C:\BIG, the module directory
  fs::path player;  // C:\GUS\DMP.EXE, the stand-in
  std::string firstModule = "s0000000.mod";
  std::string firstModuleDos = "S0000000.MOD";  // its DOS name
  fs::path stamp;                               // where the stand-in notes its start: off the drive, which it would change
};

std::string SplashImage() {
  std::string image = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
  image.append(4000, '\x07');
  return image;
}

// Modules of DMP's kinds with lower-case names, as a Linux user keeps them,
// and the usual clutter (text files, long names that need aliases).
// Or, for Names::Long, only long names, each of which needs an alias.
void MakeBigDirectory(const fs::path& dir, int files, Names kind) {
  static const char* kinds[] = {"mod", "669", "mtm", "s3m", "stm", "zip", "txt", "doc"};
  fs::create_directories(dir);
  char name[64];
  for (int i = 0; i < files; ++i) {
    if (kind == Names::Long || i % 10 == 9)
      std::snprintf(name, sizeof name, "Long module name %d.mod", i);
    else
      std::snprintf(name, sizeof name, "s%07d.%s", i, kinds[i % 8]);
    int fd = open((dir / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) close(fd);
  }
}

Fixture MakeFixture(int files, Names kind = Names::Mixed) {
  Fixture f;
  f.root = fs::temp_directory_path() /
           ("qorm-session-bench-" + std::to_string(files) + (kind == Names::Long ? "-long" : ""));
  f.big = f.root / "BIG";
  f.stamp = f.root.string() + ".stamp";
  if (kind == Names::Long) {
    f.firstModule = "Long module name 0.mod";
    f.firstModuleDos = "LONGMO~1.MOD";  // the first of them in host name order
  }
  if (!fs::exists(f.big / f.firstModule)) {
    fs::remove_all(f.root);
    std::printf("making %d files in %s ...\n", files, f.big.c_str());
    std::fflush(stdout);
    MakeBigDirectory(f.big, files, kind);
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
  // A directory changed just now is watched for changes while it is read,
  // which a settled one is not: the runs measure settled ones.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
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
bool Pump(int master, int timeoutMs, std::string& tail, std::string* all = nullptr) {
  pollfd p{master, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buf[65536];
  ssize_t n = read(master, buf, sizeof buf);
  if (n <= 0) return false;
  tail.append(buf, static_cast<size_t>(n));
  if (all) all->append(buf, static_cast<size_t>(n));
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

// The same, once marker has been written (a program may be quiet for long
// while it works, before its frame is whole); nothing comes within a minute:
// the time then.
double UntilShown(int master, Clock::time_point start, std::string_view marker, int quietMs) {
  std::string tail, seen;
  double last = 0;
  while (MsSince(start) < 60000) {
    if (!Pump(master, 100, tail, &seen)) continue;
    last = MsSince(start);
    if (seen.find(marker) != std::string::npos) break;
    if (seen.size() > 4096) seen.erase(0, seen.size() - marker.size());
  }
  return std::max(last, UntilQuiet(master, start, quietMs));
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
  s.ms = UntilShown(c.master, start, " Files", 400);  // the count below the file list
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

std::string SelfPath() { return fs::canonical("/proc/self/exe").string(); }

// A process that reads a directory once (readdir to the end) and ends: the
// anchor of what a listing costs.
int ReadDirectoryOnce(const char* dir) {
  DIR* d = opendir(dir);
  if (d == nullptr) return 1;
  long n = 0;
  while (readdir(d) != nullptr) ++n;
  closedir(d);
  return n > 0 ? 0 : 1;
}

double OneDirectoryRead(const fs::path& dir) {
  return RunToEnd({SelfPath(), "--read-directory", dir.string()}, {}, dir);
}

// Start-up to the first full frame, against mc -u and, when asked, one read
// of the directory; and the peak memory of the session and program.
void StartUpAndMemory(const Fixture& f, int runs, const char* goals, bool againstRead) {
  const bool haveMc = OnPath("mc");
  std::vector<double> qormMs, mcMs, readMs;
  std::vector<double> qormMiB, sessionMiB, programMiB;
  long mcKib = 0;
  for (int r = 0; r < runs; ++r) {
    if (haveMc) {
      StartUp m = McStartUp(f);
      mcMs.push_back(m.ms);
      mcKib = std::max(mcKib, m.peakKib);
    }
    if (againstRead) readMs.push_back(OneDirectoryRead(f.big));
    StartUp q = QormStartUp(f, false, nullptr);
    qormMs.push_back(q.ms);
    qormMiB.push_back(q.peakKib / 1024.0);
    sessionMiB.push_back(q.topPeakKib / 1024.0);
    programMiB.push_back((q.peakKib - q.topPeakKib) / 1024.0);
  }
  std::printf("  start-up to the first full frame: qorm %s\n", Spread(qormMs).c_str());
  if (haveMc)
    std::printf("    mc -u %s, ratio %s\n", Spread(mcMs).c_str(), Ratio(qormMs, mcMs).c_str());
  else
    std::printf("    mc is not installed (sudo apt-get install mc): no ratio against it\n");
  if (againstRead)
    std::printf("    one directory read %s, ratio %s\n", Spread(readMs).c_str(), Ratio(qormMs, readMs).c_str());
  std::printf("  peak memory, session and program: qorm %.2f MiB at most, runs %s (session %s, program %s)",
              Largest(qormMiB), Range(qormMiB).c_str(), Range(sessionMiB).c_str(), Range(programMiB).c_str());
  if (haveMc) std::printf(", mc %.1f MiB", mcKib / 1024.0);
  std::printf("\n  goals: %s\n", goals);
}

// dosshell /C running the stand-in with a module path, against an anchor run
// just before each of ours.
void DosshellWithModule(const Fixture& f, int runs, const std::string& anchorName,
                        const std::function<double()>& anchor, const char* goal) {
  const std::string drives = "QORM_DRIVES=C=" + f.root.string();
  std::vector<double> anchorMs, dosMs;
  for (int r = 0; r < runs; ++r) {
    anchorMs.push_back(anchor());
    dosMs.push_back(RunToEnd({DOSSHELL_BINARY, "/C", "C:\\GUS\\DMP.EXE", "C:\\BIG\\" + f.firstModuleDos}, {drives},
                             f.root / "QORM"));
  }
  std::printf("  dosshell /C C:\\GUS\\DMP.EXE C:\\BIG\\%s: %s\n    %s %s, ratio %s (goal %s)\n",
              f.firstModuleDos.c_str(), Spread(dosMs).c_str(), anchorName.c_str(), Spread(anchorMs).c_str(),
              Ratio(dosMs, anchorMs).c_str(), goal);
}

// Batch files with GOTO against bash and dash; the time a line takes beyond
// the start-up (a batch file of one line) at each length.
void BatchFiles(const Fixture& f, int runs) {
  const std::string drives = "QORM_DRIVES=C=" + f.root.string();
  const bool haveDash = OnPath("dash");
  std::printf("batch file with a GOTO every 6th line (dosshell /C) against bash and dash on the same statements:\n");
  if (!haveDash) std::printf("  dash is not installed: no ratio against it\n");
  struct Sides {
    std::vector<double> ours, bash, dash;
  };
  auto batchRun = [&](int lines) {
    fs::path bat, sh;
    MakeLoop(f.root / "BENCH", lines, bat, sh);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a batch file already on the disk
    const std::string dosPath = "C:\\BENCH\\" + bat.filename().string();
    Sides s;
    for (int r = 0; r < runs; ++r) {
      s.bash.push_back(RunToEnd({"bash", sh.string()}, {}, f.root / "BENCH"));
      if (haveDash) s.dash.push_back(RunToEnd({"dash", sh.string()}, {}, f.root / "BENCH"));
      s.ours.push_back(RunToEnd({DOSSHELL_BINARY, "/C", dosPath}, {drives}, f.root / "QORM"));
    }
    return s;
  };
  const Sides empty = batchRun(0);
  const double startOurs = Median(empty.ours);
  std::printf("  start-up (one line): %s, bash %s\n", Spread(empty.ours).c_str(), Spread(empty.bash).c_str());
  double perLineAtFirst = 0;
  for (int lines : {1000, 10000, 40000}) {
    const Sides s = batchRun(lines);
    double perLine = (Median(s.ours) - startOurs) * 1000 / lines;
    if (lines == 1000) perLineAtFirst = perLine;
    std::printf("  %5d lines: %s; %.2f us a line beyond the start-up (%.2f times the 1,000-line figure)\n", lines,
                Spread(s.ours).c_str(), perLine, perLine / perLineAtFirst);
    std::printf("    bash %s, ratio %s%s\n", Spread(s.bash).c_str(), Ratio(s.ours, s.bash).c_str(),
                lines == 10000 ? " (goal <= 2)" : "");
    if (haveDash)
      std::printf("    dash %s, ratio %s%s\n", Spread(s.dash).c_str(), Ratio(s.ours, s.dash).c_str(),
                  lines == 40000 ? " (goal <= 1.5)" : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--read-directory") return ReadDirectoryOnce(argv[2]);
  const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  const std::string parts = argc > 3 ? argv[3] : "123456";
  const bool keep = argc > 4 && std::string(argv[4]) == "keep";
  auto part = [&](char n) { return parts.find(n) != std::string::npos; };
  std::vector<Fixture> made;
  auto removeWhenDone = [&](const Fixture& fixture) {
    if (!keep) made.push_back(fixture);
  };
  Fixture f = MakeFixture(files);
  removeWhenDone(f);
  std::printf("%d runs of each, interleaved; medians (ranges); load average %s\n\n", runs, LoadAverage().c_str());

  // 1. Start-up and memory.
  if (part('1')) {
    std::printf("%d files in C:\\BIG, a tenth of them long names:\n", files);
    StartUpAndMemory(f, runs, "ratio against mc <= 0.5, memory <= 16 MiB", false);
  }

  // 2. Alt+P against fork and exec.
  if (part('2')) {
    PtyChild qorm;
    QormStartUp(f, true, &qorm);
    // Interleaved, so that a change of the machine's load falls on both alike.
    std::vector<double> anchor, altP;
    for (int r = 0; r < runs; ++r) {
      for (double ms : ForkExec(f, 1)) anchor.push_back(ms);
      for (double ms : AltP(f, qorm, 1)) altP.push_back(ms);
    }
    Stop(qorm);
    std::printf(
        "Alt+P to the player's first instruction: %.2f ms, fork+exec %.2f ms, ratio %.2f (goal <= 3)\n",
        Median(altP), Median(anchor), Median(altP) / Median(anchor));
  }

  // 3. dosshell /C against sh -c.
  if (part('3')) {
    const std::string shLine = "'" + f.player.string() + "' '" + (f.big / f.firstModule).string() + "'";
    DosshellWithModule(
        f, runs * 3, "sh -c",
        [&] { return RunToEnd({"sh", "-c", shLine}, {}, f.root / "QORM"); }, "<= 2");
  }

  if (part('4')) BatchFiles(f, runs);

  // 5. Start-up among a million long names.
  if (part('5')) {
    const Fixture million = MakeFixture(1000000, Names::Long);
    removeWhenDone(million);
    std::printf("1,000,000 long names in C:\\BIG:\n");
    StartUpAndMemory(million, std::min(runs, 5), "<= 0.08 against mc and <= 2.5 against the read", true);
  }

  // 6. An alias path, and memory, among 100,000 long names.
  if (part('6')) {
    const Fixture longNames = MakeFixture(100000, Names::Long);
    removeWhenDone(longNames);
    std::printf("100,000 long names in C:\\BIG:\n");
    DosshellWithModule(
        longNames, runs * 3, "one directory read", [&] { return OneDirectoryRead(longNames.big); },
        "<= 2");
    StartUpAndMemory(longNames, runs, "memory <= 12 MiB", false);
  }
  for (const Fixture& fixture : made) {
    std::error_code ec;
    fs::remove_all(fixture.root, ec);
    fs::remove(fixture.stamp, ec);
  }
  return 0;
}
