#include "platform/shell/io.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/process/process.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/cp437.h"

namespace shell::detail {

namespace {

bool hasHighBytes(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

term::Charset terminalCharset() {
  static const term::Charset charset = term::charsetFromEnvironment();
  return charset;
}

}  // namespace

void outAsIs(std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(STDOUT_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to write: output is lost, as DOS loses it
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

std::string shownOnTerminal(std::string_view cp437) {
  const term::Charset charset = terminalCharset();
  std::string shown;
  shown.reserve(cp437.size());
  for (char c : cp437) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) shown += c;
    else if (term::sendsUtf8(charset)) shown += term::utf8Glyph(b, charset);
    else shown += term::narrowGlyph(b, false).ch;
  }
  return shown;
}

std::string typedOnTerminal(std::string_view typed) {
  return term::sendsUtf8(terminalCharset()) ? term::utf8ToCp437(typed) : std::string(typed);
}

void out(std::string_view text) {
  if (hasHighBytes(text) && isatty(STDOUT_FILENO)) outAsIs(shownOnTerminal(text));
  else outAsIs(text);
}

void outLine(std::string_view text) {
  std::string line(text);
  line += kCrLf;
  out(line);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view skipBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string trimBlanks(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

std::string trimLeadingBlanks(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  return std::string(s.substr(b));
}

std::string padLeft(const std::string& s, std::size_t width) {
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

std::string padRight(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Drops one separator at most, so " /X" keeps its '/'.
std::string_view dropSeparator(std::string_view rest) {
  if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t' || rest[0] == '=' ||
                        rest[0] == ',' || rest[0] == ';' || rest[0] == '/'))
    rest.remove_prefix(1);
  return rest;
}

namespace {

bool isSessionFileVariable(const std::string& upperName) {
  if (upperName == process::kSessionFilesVar) return true;
  return upperName.size() > 8 && upperName.rfind("QORM_", 0) == 0 &&
         upperName.compare(upperName.size() - 3, 3, "_FD") == 0;
}

// What the session's processes tell one another (the session's screen and
// process group, whether a stop can be resumed, the program waiting in a
// swapped run, where the program's and the interpreter's binaries are, the
// DOS place and host paths handed to a program, the host's search path kept
// while PATH holds the DOS one, and the DOS one kept for the host's).
constexpr std::string_view kBookkeepingVariables[] = {
    "QORM_SESSION", "QORM_SESSION_GROUP", "QORM_JOB_CONTROL", "QORM_SWAP_ACTIVE", "QORM_EXE", "QORM_DOSSHELL",
    "QORM_ROLE", "QORM_LAUNCH_DIR", "QORM_DOS_PLACE", "QORM_HOST_PATHS", "QORM_HOST_PATH", "QORM_DOS_PATH"};

}  // namespace

bool isSessionVariable(std::string_view name) {
  const std::string u = upper(name);
  if (isSessionFileVariable(u)) return true;
  for (std::string_view kept : kBookkeepingVariables)
    if (u == kept) return true;
  return false;
}

void leaveOutSessionVariables(run::Environment& env) {
  std::vector<std::string> names;
  for (std::string_view entry : env.entries()) {
    std::string_view name = entry.substr(0, entry.find('='));
    if (isSessionFileVariable(upper(name))) names.emplace_back(name);
  }
  for (const std::string& name : names) env.unset(name);
}

namespace {
constexpr const char* kHostPathVar = "QORM_HOST_PATH";
constexpr const char* kDosPathVar = "QORM_DOS_PATH";
}  // namespace

void rememberHostPath() {
  // The first saved value stays, so a nested interpreter does not record a DOS PATH as the host's.
  if (std::getenv(kHostPathVar) != nullptr) return;
  const char* host = std::getenv("PATH");
  setenv(kHostPathVar, host ? host : "", 1);
}

std::string hostSearchPath() {
  const char* v = std::getenv(kHostPathVar);
  if (v == nullptr) v = std::getenv("PATH");
  return v ? v : "";
}

void giveHostPath(run::Environment& env) {
  const char* host = std::getenv(kHostPathVar);
  if (host == nullptr) return;
  std::optional<std::string> dosPath = envLookup("PATH");
  // A process holding the host's PATH itself (the program, which starts its
  // player directly) hands on the DOS one it was given, as it was given.
  if (!dosPath || *dosPath != host) {
    if (dosPath) env.set(kDosPathVar, *dosPath);
    else env.unset(kDosPathVar);
  }
  env.set("PATH", host);
}

void adoptDosPath() {
  const char* host = std::getenv(kHostPathVar);
  const char* dosPath = std::getenv(kDosPathVar);
  if (host == nullptr) return;
  const char* path = std::getenv("PATH");
  // Only the PATH a parent interpreter handed down is taken back.
  if (path != nullptr && std::string_view(path) != host) return;
  if (dosPath != nullptr) setenv("PATH", dosPath, 1);
  else unsetenv("PATH");
  // Removed last, since dosPath points into this variable's value.
  unsetenv(kDosPathVar);
}

}  // namespace shell::detail
