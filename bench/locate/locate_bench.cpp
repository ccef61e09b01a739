// The drive search on a generated tree, against find and fd looking for the
// same twelve names on the same tree.
//
//   cmake --build build --target locate_bench && build/bench/locate_bench [entries] [runs]
//
// The tree (default about 1,000,000 entries: directories ten wide and four
// deep, files in every directory, a fifth of them with long names that need
// aliases) is made in a temporary directory and removed at the end; it has
// the twelve programs in its last directories, so every side walks nearly
// all of it. Each side runs as its own process (this program started again
// with --walk; `find ROOT ( -iname A -o ... )`; `fdfind -u -j1` and `fdfind
// -u` with a case-blind pattern of the twelve names, files only), in turn,
// after one warm-up run each; the kernel's caches are warm for all. Another
// side is the locate dialog's own search, with its status line drawn (at most
// about 30 times a second) into the forms engine and rendered as terminal
// output to /dev/null. Prints the medians with their ranges, their ratios
// (with the range of the run-by-run ratios), each side's peak memory and the
// load average, and fails when the sides found different files. fd is a
// benchmark-only tool (`sudo apt-get install fd-find`); without it those
// ratios are said to be skipped.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/config.h"
#include "platform/dos/dos.h"
#include "platform/forms/forms.h"
#include "platform/terminal/console.h"
#include "platform/terminal/renderer.h"
#include "screens/drive_search.h"
#include "screens/locatef.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFanout = 10;
int kDepth = 4;  // two levels for a small tree
constexpr int kFilesPerInnerDir = 10;

void touch(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd >= 0) close(fd);
}

void fillDirectory(const std::string& dir, int files, int& serial) {
  char name[64];
  for (int i = 0; i < files; ++i, ++serial) {
    if (serial % 5 == 4) std::snprintf(name, sizeof name, "Long module name %d.mod", serial);
    else std::snprintf(name, sizeof name, "m%07d.%s", serial, serial % 2 ? "mod" : "s3m");
    touch(dir + "/" + name);
  }
}

// Directories D0..D9 on every level; the leaves hold most of the files.
void makeTree(const std::string& dir, int level, int leafFiles, int& serial) {
  if (level == kDepth) {
    fillDirectory(dir, leafFiles, serial);
    return;
  }
  fillDirectory(dir, kFilesPerInnerDir, serial);
  for (int i = 0; i < kFanout; ++i) {
    std::string sub = dir + "/D" + std::to_string(i);
    mkdir(sub.c_str(), 0755);
    makeTree(sub, level + 1, leafFiles, serial);
  }
}

// The last leaves in depth-first order get the programs: eleven in the very
// last one, one in the leaf before it.
std::set<std::string> placePrograms(const std::string& root) {
  std::string last = root, before = root;
  for (int l = 0; l < kDepth; ++l) {
    last += "/D9";
    before += l + 1 == kDepth ? "/D8" : "/D9";
  }
  std::set<std::string> placed;
  for (int g = 1; g <= screens::kProgramSlots; ++g) {
    std::string path = (g == 5 ? before : last) + "/" + std::string(screens::SlotFileName(g));
    touch(path);
    placed.insert(path);
  }
  return placed;
}

struct Run {
  double seconds = 0;
  long maxRssKb = 0;
  std::set<std::string> found;
};

// Runs argv as a child, reading its output lines (found host paths).
Run runChild(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  Run run;
  auto start = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::exit(1);
  close(fds[1]);
  std::string out;
  char buf[65536];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.maxRssKb = usage.ru_maxrss;
  posix_spawn_file_actions_destroy(&actions);
  for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
    run.found.insert(out.substr(at, nl - at));
  return run;
}

std::vector<std::string> findCommand(const std::string& root) {
  std::vector<std::string> cmd = {"/usr/bin/find", root, "("};
  for (int g = 1; g <= screens::kProgramSlots; ++g) {
    if (g > 1) cmd.push_back("-o");
    cmd.push_back("-name");
    cmd.push_back(std::string(screens::SlotFileName(g)));
  }
  cmd.push_back(")");
  return cmd;
}

// fd with every file walked (-u: hidden and ignored ones too), the twelve
// names as one anchored pattern, any case, files only; threads as given
// (0: fd's own choice, all cores).
std::vector<std::string> fdCommand(const std::string& fd, const std::string& root, int threads) {
  std::string pattern = "^(";
  for (int g = 1; g <= screens::kProgramSlots; ++g) {
    if (g > 1) pattern += '|';
    for (char c : screens::SlotFileName(g)) {
      if (c == '.') pattern += '\\';
      pattern += c;
    }
  }
  pattern += ")$";
  std::vector<std::string> cmd = {fd, "-u", "-i", "-t", "f"};
  if (threads > 0) cmd.push_back("-j" + std::to_string(threads));
  cmd.push_back(pattern);
  cmd.push_back(root);
  return cmd;
}

std::optional<std::string> onPath(const char* tool) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    const std::string candidate = dir + "/" + tool;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// The child side: the search of drive C: mapped on root; prints host paths.
int walk(const std::string& root) {
  if (!dos::configureDrives("C=" + root).ok()) return 1;
  screens::SearchTables tables;
  screens::SearchObserver quiet;
  screens::SearchAllDrives(tables, quiet);
  for (int g = 1; g <= screens::kProgramSlots; ++g) {
    if (!tables.FoundFlags[g]) continue;
    std::string path = tables.FoundPaths[g].substr(3);
    std::replace(path.begin(), path.end(), '\\', '/');
    std::printf("%s/%s\n", root.c_str(), path.c_str());
  }
  return 0;
}

// A terminal that renders every frame it is given, as the real one does,
// and writes the bytes to /dev/null; it never has input.
class NullTerminal : public term::Console {
 public:
  NullTerminal() : fd_(open("/dev/null", O_WRONLY)) {}
  ~NullTerminal() override { close(fd_); }
  void present(const screen::TextScreen& screen) override {
    const std::string bytes = renderer_.render(term::Frame::of(screen));
    if (!bytes.empty() && write(fd_, bytes.data(), bytes.size()) < 0) std::exit(1);
    ++frames;
  }
  std::optional<term::Event> waitEvent(int) override { return std::nullopt; }
  void suspend() override {}
  void resume() override {}
  void writeThrough(std::string_view) override {}
  int64_t nowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
  }
  int frames = 0;

 private:
  int fd_;
  term::Renderer renderer_;
};

// The child side with the dialog: drive C: on root, the program in D:// (an empty directory of its own, where QORM.DAT is written).
int walkWithStatus(const std::string& root, const std::string& home) {
  if (!dos::configureDrives("C=" + root + ";D=" + home).ok() || !dos::changeDir("D:\\").ok() ||
      !dos::setCurrentDrive('D').ok())
    return 1;
  NullTerminal terminal;
  term::setConsole(&terminal);
  screens::Locatef& dialog = forms::Get<screens::Locatef>();
  dialog.Show();
  dialog.SearchAllDrives();
  const screens::SearchTables& tables = screens::LocateTables();
  for (int g = 1; g <= screens::kProgramSlots; ++g) {
    if (!tables.FoundFlags[g] || tables.FoundPaths[g][0] != 'C') continue;
    std::string path = tables.FoundPaths[g].substr(3);
    std::replace(path.begin(), path.end(), '\\', '/');
    std::printf("%s/%s\n", root.c_str(), path.c_str());
  }
  std::fprintf(stderr, "frames: %d\n", terminal.frames);
  return 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::vector<double> secondsOf(const std::vector<Run>& runs) {
  std::vector<double> t;
  for (const Run& r : runs) t.push_back(r.seconds);
  return t;
}

// "412.3 ms (398.0-431.9)": the median and the range of the runs.
std::string spread(const std::vector<Run>& runs) {
  const std::vector<double> t = secondsOf(runs);
  char text[96];
  std::snprintf(text, sizeof text, "%8.1f ms (%.1f-%.1f)", median(t) * 1e3,
                *std::min_element(t.begin(), t.end()) * 1e3, *std::max_element(t.begin(), t.end()) * 1e3);
  return text;
}

// The ratio of the medians, and the range of the ratios of the runs made
// one after the other.
std::string ratio(const std::vector<Run>& ours, const std::vector<Run>& anchor) {
  std::vector<double> each;
  for (size_t i = 0; i < std::min(ours.size(), anchor.size()); ++i) each.push_back(ours[i].seconds / anchor[i].seconds);
  char text[96];
  std::snprintf(text, sizeof text, "%.3f (runs %.3f-%.3f)", median(secondsOf(ours)) / median(secondsOf(anchor)),
                *std::min_element(each.begin(), each.end()), *std::max_element(each.begin(), each.end()));
  return text;
}

std::string loadAverage() {
  FILE* f = std::fopen("/proc/loadavg", "r");
  char text[64] = "?";
  if (f) {
    if (!std::fgets(text, sizeof text, f)) text[0] = 0;
    std::fclose(f);
  }
  std::string s(text);
  return s.substr(0, s.find(' ', s.find(' ', s.find(' ') + 1) + 1));
}

long maxOf(const std::vector<Run>& runs) {
  long m = 0;
  for (const Run& r : runs) m = std::max(m, r.maxRssKb);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--walk") return walk(argv[2]);
  if (argc == 4 && std::string(argv[1]) == "--walk-status") return walkWithStatus(argv[2], argv[3]);
  const int entries = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  if (entries < 200000) kDepth = 2;

  std::string tmpl = (std::filesystem::temp_directory_path() / "qorm-locate-bench-XXXXXX").string();
  const std::string root = mkdtemp(tmpl.data());
  int inner = 0, leaves = 1;
  for (int l = 0; l < kDepth; ++l) inner += leaves, leaves *= kFanout;
  const int dirs = inner + leaves - 1;
  const int leafFiles = std::max(1, (entries - dirs - inner * kFilesPerInnerDir) / leaves);
  int serial = 0;
  makeTree(root, 0, leafFiles, serial);
  const std::set<std::string> placed = placePrograms(root);
  const long total = long(dirs) + serial + long(placed.size());

  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const std::vector<std::string> oursCmd = {self, "--walk", root};
  const std::vector<std::string> findCmd = findCommand(root);
  const std::string home = root + "-home";
  std::filesystem::create_directory(home);
  const std::vector<std::string> statusCmd = {self, "--walk-status", root, home};
  const std::optional<std::string> fd = onPath("fdfind");
  std::vector<std::vector<std::string>> fdCmds;
  if (fd) fdCmds = {fdCommand(*fd, root, 1), fdCommand(*fd, root, 0)};
  runChild(oursCmd);  // warm-up
  runChild(findCmd);
  for (const auto& cmd : fdCmds) runChild(cmd);
  std::vector<Run> ours, find, status, fdOne, fdAll;
  for (int r = 0; r < runs; ++r) {
    ours.push_back(runChild(oursCmd));
    find.push_back(runChild(findCmd));
    if (fd) {
      fdOne.push_back(runChild(fdCmds[0]));
      fdAll.push_back(runChild(fdCmds[1]));
    }
    status.push_back(runChild(statusCmd));
  }

  std::printf("tree: %ld entries (%d directories), %d runs in turn, medians (ranges); load average %s\n", total,
              dirs + 1, runs, loadAverage().c_str());
  std::printf("drive search:          %s, peak %6ld KiB\n", spread(ours).c_str(), maxOf(ours));
  std::printf("find -name x12:        %s, peak %6ld KiB\n", spread(find).c_str(), maxOf(find));
  if (fd) {
    std::printf("fdfind -u -j1:         %s, peak %6ld KiB\n", spread(fdOne).c_str(), maxOf(fdOne));
    std::printf("fdfind -u:             %s, peak %6ld KiB\n", spread(fdAll).c_str(), maxOf(fdAll));
  }
  std::printf("with the status line:  %s, peak %6ld KiB\n", spread(status).c_str(), maxOf(status));
  std::printf("ratio search/find:         %s (goal: below 1)\n", ratio(ours, find).c_str());
  if (fd) {
    std::printf("ratio search/fdfind -j1:   %s (goal <= 1.0)\n", ratio(ours, fdOne).c_str());
    std::printf("ratio search/fdfind:       %s (goal <= 0.8)\n", ratio(ours, fdAll).c_str());
  } else {
    std::printf("fdfind is not installed (sudo apt-get install fd-find): its ratios skipped\n");
  }
  std::printf("ratio status/none:         %s\n", ratio(status, ours).c_str());

  bool same = ours.back().found == placed && find.back().found == placed && status.back().found == placed;
  for (const auto* side : {&fdOne, &fdAll})
    if (!side->empty() && side->back().found != placed) same = false;
  if (!same) std::printf("FAILED: the sides did not all find the %zu placed files\n", placed.size());
  std::filesystem::remove_all(root);
  std::filesystem::remove_all(home);
  return same ? 0 : 1;
}
