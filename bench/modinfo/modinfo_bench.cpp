// The module information dialog's open time: from F3's call until the dialog
// is drawn and waits for a key (the file read through the DOS layer, libxmp
// or the MIDI reader, the dialog's fields and list), headless.
//
//   build/bench/modinfo_bench [megabytes] [runs]
//
// On the largest test module (a FastTracker 2 module of `megabytes` MB, 60 by
// default, just under the 64 MB that is read whole), on the demo's MOD and
// MIDI file, and on a MIDI file of note events as large as is read whole
// (8 MB), each against `xmp --load-only FILE` on the same file in the same
// run where xmp is installed (a whole program: start, load, exit). Medians
// and maxima of `runs` runs (15 by default), the page cache warm.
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

#include "mkmusic/music_maker.h"
#include "platform/dos/dos.h"
#include "platform/forms/headless.h"
#include "screens/modinfo.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Millis(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Figures {
  double median, max;
};

Figures Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.back()};
}

// One opening of the dialog on the file: until the modal loop first waits.
double OpenMillis(forms::HeadlessSession& session, const std::string& dosPath) {
  Clock::time_point drawn{};
  session.console.then([&] { drawn = Clock::now(); }).key(27);
  const Clock::time_point start = Clock::now();
  forms::Get<screens::Modinfo>().ShowFor(dosPath);
  return Millis(start, drawn);
}

// `xmp --load-only FILE`, its output to /dev/null; a negative time when it failed.
double XmpMillis(const fs::path& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string path = file.string();
  char* argv[] = {const_cast<char*>("xmp"), const_cast<char*>("--load-only"), path.data(), nullptr};
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "xmp", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const Clock::time_point end = Clock::now();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Millis(start, end) : -1;
}

// Note events with running status up to about `bytes`, in one track.
std::string LargeMidi(size_t bytes) {
  std::string events = std::string("\x00\x90\x3C\x64", 4);
  while (events.size() + 8 < bytes) events += std::string("\x01\x3C\x00\x01\x3C\x64", 6);
  events += std::string("\x00\xFF\x2F\x00", 4);
  std::string midi = std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14) + "MTrk";
  for (int shift = 24; shift >= 0; shift -= 8) midi += static_cast<char>((events.size() >> shift) & 0xFF);
  return midi + events;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 60;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  char tmpl[] = "/tmp/qorm-modinfo-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path root = tmpl;
  struct Case {
    const char* label;
    const char* name;
    std::string bytes;
    bool trackerModule;  // xmp reads it too
  };
  std::vector<Case> cases;
  cases.push_back({"largest test module (XM)", "BIG.XM", music::makeXm(megabytes << 20), true});
  cases.push_back({"demo module (MOD)", "DEMO.MOD", music::makeMod(), true});
  cases.push_back({"demo MIDI file", "DEMO.MID", music::makeMidiWithTexts(), false});
  cases.push_back({"MIDI file of note events", "NOTES.MID", LargeMidi(modinfo::kMidiReadLimit - 64), false});
  for (const Case& c : cases) std::ofstream(root / c.name, std::ios::binary) << c.bytes;
  if (!dos::configureDrives("C=" + root.string()).ok()) return 1;

  forms::HeadlessSession session;
  const bool haveXmp = XmpMillis(root / "DEMO.MOD") >= 0;
  std::printf("module information dialog, open time in ms (median / max of %d runs, warm cache)\n", runs);
  std::printf("%-28s %12s %18s %18s %8s\n", "file", "bytes", "dialog", "xmp --load-only", "ratio");
  for (const Case& c : cases) {
    const std::string dosPath = std::string("C:\\") + c.name;
    OpenMillis(session, dosPath);  // the page cache warm
    std::vector<double> dialog, xmp;
    for (int i = 0; i < runs; ++i) {
      dialog.push_back(OpenMillis(session, dosPath));
      if (haveXmp && c.trackerModule) xmp.push_back(XmpMillis(root / c.name));
    }
    const Figures d = Of(dialog);
    if (xmp.empty() || *std::min_element(xmp.begin(), xmp.end()) < 0) {
      std::printf("%-28s %12zu %8.2f / %7.2f %18s %8s\n", c.label, c.bytes.size(), d.median, d.max, "-", "-");
      continue;
    }
    const Figures x = Of(xmp);
    std::printf("%-28s %12zu %8.2f / %7.2f %8.2f / %7.2f %7.2fx\n", c.label, c.bytes.size(), d.median, d.max,
                x.median, x.max, x.median / d.median);
  }
  std::printf("(ratio: xmp's median over the dialog's; the budget is 50 ms)\n");
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
