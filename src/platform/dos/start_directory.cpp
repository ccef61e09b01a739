// The start directory: where QORM keeps QORM.DAT, its screen images and
// Q$$.BAT, chosen by the session before the program starts.
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/dos/dos.h"

namespace dos {
namespace {

// Where the session leaves the directory the user started QORM in, for the
// program (a child, and again after each restart) to find.
constexpr const char* kLaunchVariable = "QORM_LAUNCH_DIR";

std::string variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Any case of the name counts, as DOS would show "qorm.dat" as QORM.DAT.
bool holdsConfig(const std::string& dir) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (strcasecmp(it->path().filename().c_str(), "QORM.DAT") == 0 && it->is_regular_file(ec)) return true;
  return false;
}

// Whether a drive reaches the directory, made or not yet: its deepest
// existing ancestor lies on a drive (what is made below it then does too).
bool reachedByADrive(const std::string& dir) {
  if (!configureFromEnvironment().ok()) return false;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(dir, ec).lexically_normal();
  while (!ec && !std::filesystem::exists(p, ec) && p.has_relative_path()) p = p.parent_path();
  if (ec) return false;
  return fromHost(std::filesystem::canonical(p, ec).string()).has_value() && !ec;
}

}  // namespace

StartChoice chooseStartDirectory(const StartInputs& in) {
  if (in.here || in.cwdHoldsConfig) return {in.cwd, ""};
  if (!in.qormHome.empty()) return {in.qormHome, "QORM_HOME"};
  // Relative values are to be ignored, as for every XDG variable.
  if (!in.xdgDataHome.empty() && in.xdgDataHome[0] == '/') return {in.xdgDataHome + "/qorm", "XDG_DATA_HOME"};
  if (!in.home.empty()) return {in.home + "/.local/share/qorm", "HOME"};
  return {in.cwd, ""};  // no home at all: the only directory known
}

std::optional<std::string> enterStartDirectory(bool here) {
  std::error_code ec;
  const std::string cwd = std::filesystem::current_path(ec).string();
  if (ec) return "the current directory cannot be read: " + ec.message();
  const StartChoice choice = chooseStartDirectory(
      {cwd, holdsConfig(cwd), here, variable("QORM_HOME"), variable("XDG_DATA_HOME"), variable("HOME")});
  unsetenv(kLaunchVariable);
  if (choice.from.empty()) return std::nullopt;

  const std::string where = "QORM's directory " + choice.hostDir + " (from " + choice.from + ")";
  if (!reachedByADrive(choice.hostDir))
    return where +
           " lies outside every drive (QORM_DRIVES); map a drive on it, set QORM_HOME, or start "
           "QORM with --here";
  std::filesystem::create_directories(choice.hostDir, ec);
  if (ec) return "cannot make " + where + ": " + ec.message();
  if (chdir(choice.hostDir.c_str()) != 0) return "cannot enter " + where + ": " + std::strerror(errno);
  setenv(kLaunchVariable, cwd.c_str(), 1);
  return std::nullopt;
}

std::string launchDirectory() {
  const std::string launched = variable(kLaunchVariable);
  if (launched.empty()) return {};
  return fromHost(launched).value_or("");
}

}  // namespace dos
