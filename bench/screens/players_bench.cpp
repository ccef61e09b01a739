// The main screen's file list on a 100,000-file directory.
//
//   build/bench/players_bench [files]
//
// 1. DMP's twelve patterns: FillFileList plus drawing the screen, each run on a
//    cold directory cache (the directory is touched before each run), against
//    `find DIR -maxdepth 1` on the same directory; medians of several runs and
//    their ratio; for plain 8.3 names and for long names that all need aliases.
// 2. The bytes the terminal renderer sends for one highlight move in that list,
//    next to a full repaint of the same screen.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "core/qormbas.h"
#include "platform/dos/dos.h"
#include "platform/forms/headless.h"
#include "platform/terminal/renderer.h"
#include "screens/players.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 7;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Millis(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void Write(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string SplashImage() {
  std::string image = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
  image.append(4000, '\x07');
  return image;
}

// Module names spread over DMP's kinds, with some files no player lists;
// plain 8.3 names, or long ones that all need aliases.
void MakeDirectory(const fs::path& dir, int files, bool longNames) {
  static const char* kinds[] = {"MOD", "669", "MTM", "NST", "STM", "S3M", "ZIP",
                                "ARJ", "ARC", "LZH", "PAK", "SQZ", "TXT", "DOC"};
  fs::create_directories(dir);
  char name[64];
  for (int i = 0; i < files; ++i) {
    if (longNames) std::snprintf(name, sizeof name, "Long module name %07d.%s", i, kinds[i % 14]);
    else std::snprintf(name, sizeof name, "M%07d.%s", i, kinds[i % 14]);
    int fd = open((dir / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) close(fd);
  }
}

double FindMillis(const fs::path& dir) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string d = dir.string();
  char* argv[] = {const_cast<char*>("find"), d.data(), const_cast<char*>("-maxdepth"), const_cast<char*>("1"), nullptr};
  auto t0 = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, "find", &actions, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
  auto t1 = Clock::now();
  posix_spawn_file_actions_destroy(&actions);
  return Millis(t0, t1);
}

// A change of the directory, so the next listing reads it from the host again.
void Touch(const fs::path& dir) {
  fs::path marker = dir / "TOUCH.TMP";
  std::ofstream(marker).put('x');
  fs::remove(marker);
}

// FillFileList and drawing against find, on cold listings of the directory.
void Measure(forms::HeadlessSession& session, screens::Players& players, const fs::path& dir, const char* what) {
  players.Dir1().SetPath("C:\\" + dir.filename().string());
  std::vector<double> qorm, find;
  for (int run = 0; run < kRuns; ++run) {
    Touch(dir);
    auto t0 = Clock::now();
    players.FillFileList();
    session.screen();  // draws the form into the text screen
    auto t1 = Clock::now();
    qorm.push_back(Millis(t0, t1));
    Touch(dir);
    find.push_back(FindMillis(dir));
  }
  const double q = Median(qorm), f = Median(find);
  std::printf("%s: listed %d (%s)\n", what, players.List1().ListCount(), players.Label1().Caption().c_str());
  std::printf("  FillFileList + draw, DMP's 12 patterns: median %.1f ms over %d cold runs\n", q, kRuns);
  std::printf("  find DIR -maxdepth 1:                   median %.1f ms\n", f);
  std::printf("  ratio QORM / find: %.2f (goal <= 1.2)\n", q / f);
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
  const fs::path root = fs::temp_directory_path() / ("qorm-players-bench-" + std::to_string(files));
  fs::remove_all(root);
  std::printf("making 2 x %d files in %s ...\n", files, root.c_str());
  MakeDirectory(root / "BIG", files, false);
  MakeDirectory(root / "LONG", files, true);
  fs::create_directories(root / "QORM");
  Write(root / "QORM" / "QORM1.DAT", SplashImage());
  config::ConfigRecord record;
  record.store(config::DmpDefaultDir, "C:\\BIG");
  record.setChosenPlayer(0);
  Write(root / "QORM" / "QORM.DAT", std::string(reinterpret_cast<const char*>(record.bytes), config::kRecordLength));

  if (!dos::configureDrives("C=" + root.string()).ok() || !dos::changeDir("C:\\QORM").ok()) {
    std::fprintf(stderr, "could not set up the drive\n");
    return 1;
  }

  forms::HeadlessSession session;
  screens::Players players;
  players.Show();  // the start-up fills the list once
  Measure(session, players, root / "LONG", "long names (all aliased)");
  Measure(session, players, root / "BIG", "plain 8.3 names");

  // One highlight move in the list, through the terminal renderer.
  term::Renderer renderer;
  renderer.setTerminalSize(80, 25);
  players.List1().SetListIndex(10);
  const size_t full = renderer.render(term::Frame::of(session.screen())).size();
  players.List1().SetListIndex(11);
  const size_t move = renderer.render(term::Frame::of(session.screen())).size();
  std::printf("terminal bytes: full repaint %zu, one highlight move %zu (ratio %.3f)\n", full, move,
              static_cast<double>(move) / static_cast<double>(full));

  fs::remove_all(root);
  return 0;
}
