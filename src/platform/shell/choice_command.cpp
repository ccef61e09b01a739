// CHOICE [/C[:]keys] [/N] [/S] [/T[:]c,nn] [text]: the batch file's menu key.
// The error level is the position of the key pressed in the list (1 for the
// first), 0 after Ctrl+C or when the input ends without a key, 255 for a
// command line it cannot use. A key not in the list beeps and is ignored.
#include <cctype>
#include <chrono>
#include <thread>

#include "platform/shell/console.h"
#include "platform/shell/io.h"
#include "platform/shell/shell.h"

namespace shell {
using namespace detail;

namespace {

constexpr char kBell = '\a';
constexpr int kErrorLevel = 255;
constexpr const char* kUsage = "CHOICE [/C[:]choices] [/N] [/S] [/T[:]c,nn] [text]";

struct ChoiceLine {
  std::string keys = "YN";
  bool showKeys = true;      // not /N
  bool caseSensitive = false;  // /S
  std::optional<char> timeoutKey;
  int timeoutSeconds = 0;
  std::string text;
  std::string error;
};

// "/T:c,nn" or "/Tc,nn" after the T: a key, a comma and up to two digits.
bool parseTimeout(std::string_view sw, ChoiceLine& line) {
  if (!sw.empty() && sw.front() == ':') sw.remove_prefix(1);
  if (sw.size() < 3 || sw.size() > 4 || sw[1] != ',') return false;
  std::string_view digits = sw.substr(2);
  for (char d : digits)
    if (!std::isdigit(static_cast<unsigned char>(d))) return false;
  line.timeoutKey = sw[0];
  line.timeoutSeconds = std::stoi(std::string(digits));
  return true;
}

std::string switchError(std::string_view sw) {
  switch (std::toupper(static_cast<unsigned char>(sw.empty() ? 0 : sw[0]))) {
    case 'C': return "CHOICE: invalid choice switch syntax. Expected form: /C[:]choices";
    case 'T': return "CHOICE: Incorrect timeout syntax.  Expected form Tc,nn or T:c,nn";
    default: return "CHOICE: invalid switch - /" + upper(sw);
  }
}

bool applySwitch(std::string_view sw, ChoiceLine& line) {
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(sw.empty() ? 0 : sw[0])));
  std::string_view value = sw.substr(sw.empty() ? 0 : 1);
  if (letter == 'C') {
    if (!value.empty() && value.front() == ':') value.remove_prefix(1);
    line.keys = std::string(value);
    return !line.keys.empty();
  }
  if (letter == 'T') return parseTimeout(value, line);
  if (!value.empty()) return false;
  if (letter == 'N') line.showKeys = false;
  else if (letter == 'S') line.caseSensitive = true;
  else return false;
  return true;
}

// Switches and one prompt text, which a '/' outside quotes ends; quotes
// around the text are not shown.
ChoiceLine parseChoice(std::string_view tail) {
  ChoiceLine line;
  bool haveText = false;
  std::size_t i = 0;
  while (i < tail.size() && line.error.empty()) {
    if (isBlank(tail[i])) {
      ++i;
      continue;
    }
    if (tail[i] == '/') {
      std::size_t start = ++i;
      while (i < tail.size() && !isBlank(tail[i]) && tail[i] != '/') ++i;
      std::string_view sw = tail.substr(start, i - start);
      if (!applySwitch(sw, line)) line.error = switchError(sw);
      continue;
    }
    if (haveText) {
      line.error = std::string("CHOICE: only one prompt string allowed. Expected Form:\r\n") + kUsage;
      break;
    }
    haveText = true;
    if (tail[i] == '"') {
      std::size_t close = tail.find('"', i + 1);
      line.text = std::string(tail.substr(i + 1, close == std::string_view::npos ? close : close - i - 1));
      i = close == std::string_view::npos ? tail.size() : close + 1;
      continue;
    }
    std::size_t end = tail.find('/', i);
    if (end == std::string_view::npos) end = tail.size();
    line.text = trimBlanks(tail.substr(i, end - i));
    i = end;
  }
  if (!line.caseSensitive) line.keys = upper(line.keys);
  if (line.error.empty() && line.timeoutKey) {
    char key = line.caseSensitive ? *line.timeoutKey
                                  : static_cast<char>(std::toupper(static_cast<unsigned char>(*line.timeoutKey)));
    if (line.keys.find(key) == std::string::npos)
      line.error = "CHOICE: Timeout default not in specified (or default) choices.";
    line.timeoutKey = key;
  }
  return line;
}

std::string promptOf(const ChoiceLine& line) {
  if (!line.showKeys) return line.text;
  std::string keys;
  for (char k : line.keys) keys += std::string(keys.empty() ? "" : ",") + k;
  return line.text + (line.text.empty() ? "" : " ") + "[" + keys + "]?";
}

// The position (1 on) of a key in the list, 0 when it is not there.
int positionOf(const ChoiceLine& line, unsigned char key) {
  if (key == 0) return 0;  // an extended key
  char c = line.caseSensitive ? static_cast<char>(key) : static_cast<char>(std::toupper(key));
  std::size_t at = line.keys.find(c);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace

void Interpreter::cmdChoice(std::string_view rest) {
  ChoiceLine line = parseChoice(rest);
  if (!line.error.empty()) {
    outLine(line.error);
    errorLevel_ = kErrorLevel;
    return;
  }
  out(promptOf(line));
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(line.timeoutSeconds);
  for (;;) {
    bool timedOut = false;
    std::optional<unsigned char> key;
    if (line.timeoutKey) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      key = readKeyWithin(static_cast<int>(std::max<int64_t>(0, left.count())), timedOut);
      if (!key && !timedOut) {  // the input ended: no key comes before the time is up
        while (Clock::now() < deadline && !interrupted()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (interrupted()) key = kCtrlC;
        else timedOut = true;
      }
    } else {
      key = readKey();
    }
    if (timedOut) key = static_cast<unsigned char>(*line.timeoutKey);
    if (!key) {  // the end of the input, and no time-out to wait for
      out(kCrLf);
      errorLevel_ = 0;
      return;
    }
    if (*key == kCtrlC) {
      out("^C");  // the batch's question follows on the next line
      errorLevel_ = 0;
      return;
    }
    if (int position = positionOf(line, *key)) {
      out(std::string(1, line.keys[static_cast<std::size_t>(position) - 1]));
      out(kCrLf);
      errorLevel_ = position;
      return;
    }
    out(std::string(1, kBell));
  }
}

}  // namespace shell
