// Stands in for the program in the session's restart cycle, on the real
// terminal and the real core routines. The emulators screen is what calls
// RunBatchAndRestart in the program; this probe calls it directly.
//
// First run (no PROBE.RUN marker in the current directory): the start-up's
// work-file step (delete Q$$.BAT), the marker, then RunBatchAndRestart with the
// program in QORM_PROBE_PROGRAM (default C:\EMU\ULTRAMID.EXE) and the
// arguments in QORM_PROBE_ARGS (default -F). Later runs (started by the batch
// file's last line): delete Q$$.BAT, then ExitProgram.
//
// Each run appends one line to PROBE.LOG: the run number, the DOS current
// directory and the arguments after the program name.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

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
  const bool firstRun = !std::ifstream(kMarker).good();
  const int run = firstRun ? 1 : 2;
  Record(run, argc, argv);
  ProbeScreen screen(run);
  screen.Show();
  forms::Engine::instance().refresh();

  core::DeleteIfExists(core::BatchName);
  if (firstRun) {
    std::ofstream(kMarker) << "1\n";
    core::RunBatchAndRestart(EnvOr("QORM_PROBE_PROGRAM", "C:\\EMU\\ULTRAMID.EXE"),
                             EnvOr("QORM_PROBE_ARGS", "-F"));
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
