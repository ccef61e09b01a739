#include "app/session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard_buffer.h"
#include "platform/process/process.h"
#include "platform/shell/shell.h"
#include "platform/terminal/session_screen.h"

namespace {

// The interpreter's QORM.EXE starts the main screen's binary: beside this one
// in a build tree, else where an installation keeps it. The program finds the
// interpreter this session would run (it lies beside the session, not beside
// an installed program). And the program learns where the screen images are
// for a start directory without them (unless the user named a directory): an
// installed binary's data directory, or the build tree a built one sits in.
void publishOwnPaths() {
  // Only this session's own choice: values inherited from the environment
  // (another session's, or anyone's) would run some other binary as QORM.EXE
  // or as the DOS prompt.
  unsetenv("QORM_EXE");
  unsetenv("QORM_DOSSHELL");
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  const std::filesystem::path here = self.parent_path();
  if (std::string program = shell::programBinaryFromHere(); !program.empty()) setenv("QORM_EXE", program.c_str(), 1);
  if (std::string dosshell = shell::interpreterBinary(); !dosshell.empty()) setenv("QORM_DOSSHELL", dosshell.c_str(), 1);
  if (std::getenv("QORM_DATADIR") != nullptr) return;
#ifdef QORM_DATA_FROM_BIN
  const std::filesystem::path data = here / QORM_DATA_FROM_BIN;
  if (std::filesystem::is_directory(data, ec)) {
    setenv("QORM_DATADIR", data.lexically_normal().c_str(), 1);
    return;
  }
#endif
  // A binary in its build tree has the images the build made beside it.
  if (std::filesystem::is_regular_file(here / "QORM1.DAT", ec)) setenv("QORM_DATADIR", here.c_str(), 1);
}

// What the user's shell gets: the program's last status, and on the normal
// screen why the session ended early when it did.
int endOfSession(const std::optional<shell::ProgramEnd>& end) {
  std::string reasons = process::takeEndReasons();
  int status = end ? end->status : 1;
  if (end && end->signal != 0)
    reasons += "QORM: the program ended on signal " + std::to_string(end->signal) + " (" +
               strsignal(end->signal) + ")\n";
  else if (status != 0 && reasons.empty())
    reasons += "QORM: the program ended with exit status " + std::to_string(status) + "\n";
  std::fputs(reasons.c_str(), stderr);
  return status;
}

}  // namespace

int RunSession(bool here) {
  if (std::optional<std::string> fault = dos::environmentDriveMapFault()) {
    std::fprintf(stderr, "QORM: %s\n", fault->c_str());
    return 2;  // a usage error, as a bad option is
  }
  std::optional<std::string> fault = dos::enterStartDirectory(here);
  if (!fault) fault = dos::startFromEnvironment();
  if (fault) {
    std::fprintf(stderr, "QORM: %s\n", fault->c_str());
    return 1;
  }
  keyboard::initSession();
  process::leadTree();
  // Standard error is hidden on the alternate screen: reasons wait for its end.
  process::keepEndReasons();
  shell::keepSessionHistory();  // the DOS prompt's recall, across its openings
  term::enterSessionScreen();
  publishOwnPaths();

  shell::Options options;
  options.programNameIsSelf = true;
  options.pauseAfterStartFailure = true;
  shell::Interpreter interpreter(options);
  interpreter.runLine("QORM.EXE");
  // Q$$.BAT and Enter after a restart, and what that leaves; nothing after a crash.
  if (interpreter.lastProgramEnd() && interpreter.lastProgramEnd()->signal == 0)
    interpreter.runTypedAhead();
  const std::optional<shell::ProgramEnd>& end = interpreter.lastProgramEnd();
  if (end && end->signal != 0) process::endRestOfTree(end->signal);

  term::leaveSessionScreen(end && end->signal != 0 ? end->signal : 0);
  process::releaseTree();
  return endOfSession(end);
}
