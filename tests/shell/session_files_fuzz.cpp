// The session files a process finds by a descriptor number in its environment
// (the prompt's history, the reasons a process ended), read from whatever they
// hold and named by whatever the variable holds: the session's own file in
// memory, a number since reused for an ordinary file, or any text. Only the
// session's own file is ever read or written; an ordinary file keeps its
// bytes; the history read back holds at most its limit of lines, and a line
// entered is the template the next reader finds.
//
// An input's first byte picks the variable and what it names; a first line
// after it is the variable's text (when it names "any text"); the rest is the
// file's content.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/process/process.h"
#include "platform/shell/line_editor.h"

namespace {

constexpr const char* kVars[] = {"QORM_HISTORY_FD", "QORM_REASONS_FD"};

void fill(int fd, const std::string& bytes) {
  if (ftruncate(fd, 0) != 0) std::abort();
  if (!bytes.empty() && pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
    std::abort();
}

void use(const char* var) {
  if (var == kVars[0]) {
    shell::LineHistory history;
    history.load();
    if (history.lines.size() > shell::LineHistory::kMaxLines) std::abort();
    history.add("DIR /W");
    shell::LineHistory again;
    again.load();
    const bool own = process::sessionFile(var) >= 0;
    if (own && (again.last != "DIR /W" || again.lines.empty() || again.lines.back() != "DIR /W")) std::abort();
  } else {
    // Without its file a reason goes to standard error: not wanted here.
    if (process::sessionFile(var) >= 0) process::sayWhyItEnds("QORM: a reason");
    const std::string taken = process::takeEndReasons();
    if (process::sessionFile(var) >= 0 && taken.find("QORM: a reason\n") == std::string::npos) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int memory = memfd_create("qorm-fuzz-session", 0);
  // In memory where the machine has it: a file is made for each input.
  static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  static const int ordinary = [] {
    std::string path = dir + "/qorm-session-fuzz-XXXXXX";
    int fd = mkstemp(path.data());
    unlink(path.c_str());  // a file with a name is put at this number below for each input
    return fd;
  }();
  if (memory < 0 || ordinary < 0 || size == 0) return 0;
  const uint8_t pick = data[0];
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* var = kVars[pick & 1];
  std::string value;
  switch ((pick >> 1) % 3) {
    case 0: value = std::to_string(memory); break;
    case 1: value = std::to_string(ordinary); break;
    default: {
      const size_t nl = rest.find('\n');
      value = rest.substr(0, nl);
      rest = nl == std::string::npos ? "" : rest.substr(nl + 1);
      if (value.find('\0') != std::string::npos) return 0;
    }
  }
  // The ordinary file has a name, as a user's file has.
  std::string linked = dir + "/qorm-session-fuzz-XXXXXX";
  int named = mkstemp(linked.data());
  if (named < 0) return 0;
  if (dup2(named, ordinary) < 0) std::abort();
  close(named);
  fill(memory, rest);
  fill(ordinary, rest);
  setenv(var, value.c_str(), 1);
  const int found = process::sessionFile(var);
  if (found >= 0) {
    struct stat st {};
    if (fstat(found, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 0) std::abort();
  }
  use(var);
  unsetenv(var);
  const bool ordinaryKept = process::sessionFileText(ordinary) == rest;
  unlink(linked.c_str());
  if (!ordinaryKept) std::abort();
  return 0;
}
