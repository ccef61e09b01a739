// Stands in for the program in the session's restart cycle, on the real
// terminal and the real core routines. The emulators screen is what calls
// RunBatchAndRestart in the program; this probe calls it directly.
//
// Run n (counted in the PROBE.RUN marker in the current directory) does the
// start-up's work-file step (delete Q$$.BAT) and then RunBatchAndRestart with
// the n-th program of QORM_PROBE_PROGRAM and the n-th arguments of
// QORM_PROBE_ARGS (both lists separated by '|'; default one restart of
// C:\EMU\ULTRAMID.EXE -F). The run after the last one (started by the batch
// file's last line) ends through ExitProgram.
//
// Each run appends one line to PROBE.LOG: the run number, the DOS current
// directory and the arguments after the program name.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/qormbas.h"
#include "platform/dos/dos.h"
#include "platform/forms/forms.h"
#include "platform/terminal/tty_console.h"

namespace {

constexpr const char* kMarker = "PROBE.RUN";
constexpr const char* kLog = "PROBE.LOG";

std::string EnvOr(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : fallback;
}

std::vector<std::string> Items(const std::string& list) {
  std::vector<std::string> items;
  size_t from = 0;
  for (size_t bar; (bar = list.find('|', from)) != std::string::npos; from = bar + 1)
    items.push_back(list.substr(from, bar - from));
  items.push_back(list.substr(from));
  return items;
}

int RunNumber() {
  int previous = 0;
  std::ifstream(kMarker) >> previous;
  std::ofstream(kMarker) << previous + 1 << '\n';
  return previous + 1;
}

void Record(int run, int argc, char** argv) {
  std::ofstream log(kLog, std::ios::app);
  log << "run " << run << " in " << dos::currentPath() << " args:";
  for (int i = 1; i < argc; ++i) log << ' ' << argv[i];
  log << '\n';
}

// Something of the program's on the screen, and a loaded "Players" form for the
// core routines to hide and unload.
class ProbeScreen : public forms::Form {
 public:
  explicit ProbeScreen(int run) : Form("Players", "Restart probe, run " + std::to_string(run)) {}
};

int Run(int argc, char** argv) {
  term::TtyConsole console;
  term::setConsole(&console);
  if (!dos::configureFromEnvironment().ok() || !dos::startAtHostCwd().ok()) {
    std::fprintf(stderr, "probe: no usable drive map or start directory\n");
    return 1;
  }
  const int run = RunNumber();
  Record(run, argc, argv);
  ProbeScreen screen(run);
  screen.Show();
  forms::Engine::instance().refresh();

  core::DeleteIfExists(core::BatchName);
  const auto programs = Items(EnvOr("QORM_PROBE_PROGRAM", "C:\\EMU\\ULTRAMID.EXE"));
  const auto arguments = Items(EnvOr("QORM_PROBE_ARGS", "-F"));
  const auto n = static_cast<size_t>(run - 1);
  if (n < programs.size()) {
    core::RunBatchAndRestart(programs[n], n < arguments.size() ? arguments[n] : "");
    std::fprintf(stderr, "probe: RunBatchAndRestart returned\n");
    return 3;
  }
  core::ExitProgram();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "probe: %s\n", e.what());
    return 1;
  }
}
