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

// The interpreter's QORM.EXE starts this binary again in the program role.
// It also tells the program where the screen images are for a start
// directory without them (unless the user named a directory): an installed
// binary's data directory, or the build tree a built one sits in.
void publishOwnPath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  setenv("QORM_EXE", self.c_str(), 1);
  if (std::getenv("QORM_DATADIR") != nullptr) return;
#ifdef QORM_DATA_FROM_BIN
  const std::filesystem::path data = self.parent_path() / QORM_DATA_FROM_BIN;
  if (std::filesystem::is_directory(data, ec)) {
    setenv("QORM_DATADIR", data.lexically_normal().c_str(), 1);
    return;
  }
#endif
  // A binary in its build tree has the images the build made beside it.
  if (std::filesystem::is_regular_file(self.parent_path() / "QORM1.DAT", ec))
    setenv("QORM_DATADIR", self.parent_path().c_str(), 1);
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
  publishOwnPath();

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
