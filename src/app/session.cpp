#include "app/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard_buffer.h"
#include "platform/shell/shell.h"
#include "platform/terminal/session_screen.h"

namespace {

// The interpreter's QORM.EXE starts this binary again in the program role.
// An installed binary also tells the program where its data directory is
// (unless the user named one), for a start directory without screen images.
void publishOwnPath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  setenv("QORM_EXE", self.c_str(), 1);
#ifdef QORM_DATA_FROM_BIN
  const std::filesystem::path data = self.parent_path() / QORM_DATA_FROM_BIN;
  if (std::getenv("QORM_DATADIR") == nullptr && std::filesystem::is_directory(data, ec))
    setenv("QORM_DATADIR", data.lexically_normal().c_str(), 1);
#endif
}

}  // namespace

int RunSession() {
  if (std::optional<std::string> fault = dos::startFromEnvironment()) {
    std::fprintf(stderr, "QORM: %s\n", fault->c_str());
    return 1;
  }
  keyboard::initSession();
  term::enterSessionScreen();
  publishOwnPath();

  shell::Interpreter interpreter;
  interpreter.runLine("QORM.EXE");
  interpreter.runTypedAhead();  // Q$$.BAT and Enter after a restart, and what that leaves

  term::leaveSessionScreen();
  return 0;
}
