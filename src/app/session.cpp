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
void publishOwnPath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) setenv("QORM_EXE", self.c_str(), 1);
}

}  // namespace

int RunSession() {
  dos::Status drives = dos::configureFromEnvironment();
  if (!drives.ok()) {
    std::fprintf(stderr, "QORM: the drive map (QORM_DRIVES) is not usable: %s\n",
                 drives.reason().c_str());
    return 1;
  }
  if (!dos::startAtHostCwd().ok()) {
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    std::fprintf(stderr, "QORM: the current directory %s lies outside every drive (QORM_DRIVES)\n",
                 cwd.c_str());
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
