// CHOICE [/C[:]keys] [/N] [/S] [/T[:]c,nn] [text]: the batch file's menu key.
// The error level is the position of the key pressed in the list (1 for the
// first), 0 after Ctrl+C or when the input ends without a key (with /T the
// default is taken then), 255 for a command line it cannot use. A key not in
// the list beeps and is ignored.
#include <algorithm>
#include <cctype>
#include <chrono>

#include "platform/shell/console.h"
#include "platform/shell/io.h"
#include "platform/shell/shell.h"

namespace shell {
using namespace detail;

namespace {

constexpr char kBell = '\a';
constexpr int kRefusedLevel = 255;  // a command line CHOICE cannot use
constexpr const char* kUsage = "CHOICE [/C[:]choices] [/N] [/S] [/T[:]c,nn] [text]";

struct ChoiceLine {
  std::string keys = "YN";         // /C, upper case without /S
  bool showKeys = true;            // not /N
  bool caseSensitive = false;      // /S
  std::optional<char> timeoutKey;  // /T: taken when no key comes in time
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

// The prompt text at tail[i]: in quotes (not shown) up to the closing one,
// else up to the next '/'. Moves i past it.
std::string takeText(std::string_view tail, std::size_t& i) {
  if (tail[i] == '"') {
    std::size_t close = tail.find('"', i + 1);
    std::string text(tail.substr(i + 1, close == std::string_view::npos ? close : close - i - 1));
    i = close == std::string_view::npos ? tail.size() : close + 1;
    return text;
  }
  std::size_t end = std::min(tail.find('/', i), tail.size());
  std::string text = trimBlanks(tail.substr(i, end - i));
  i = end;
  return text;
}

// The keys in the case they are compared in, and the time-out's key among them.
void settleKeys(ChoiceLine& line) {
  if (!line.caseSensitive) line.keys = upper(line.keys);
  if (!line.error.empty() || !line.timeoutKey) return;
  char key = *line.timeoutKey;
  if (!line.caseSensitive) key = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  if (line.keys.find(key) == std::string::npos)
    line.error = "CHOICE: Timeout default not in specified (or default) choices.";
  line.timeoutKey = key;
}

// Switches and one prompt text.
ChoiceLine parseChoice(std::string_view tail) {
  ChoiceLine line;
  bool haveText = false;
  std::size_t i = 0;
  while (i < tail.size() && line.error.empty()) {
    if (isBlank(tail[i])) {
      ++i;
    } else if (tail[i] == '/') {
      std::size_t start = ++i;
      while (i < tail.size() && !isBlank(tail[i]) && tail[i] != '/') ++i;
      std::string_view sw = tail.substr(start, i - start);
      if (!applySwitch(sw, line)) line.error = switchError(sw);
    } else if (haveText) {
      line.error = std::string("CHOICE: only one prompt string allowed. Expected Form:\r\n") + kUsage;
    } else {
      line.text = takeText(tail, i);
      haveText = true;
    }
  }
  settleKeys(line);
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

using Clock = std::chrono::steady_clock;

// The next key; with /T the default key once the time is up, or at once when
// the input has ended (no key can come then); nothing when the input ended
// and there is no time-out.
std::optional<unsigned char> nextKey(const ChoiceLine& line, Clock::time_point deadline) {
  if (!line.timeoutKey) return readKey();
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  std::optional<unsigned char> key = readKeyWithin(static_cast<int>(std::max<int64_t>(0, left.count())));
  return key ? key : static_cast<unsigned char>(*line.timeoutKey);
}

}  // namespace

void Interpreter::cmdChoice(std::string_view rest) {
  ChoiceLine line = parseChoice(rest);
  if (!line.error.empty()) {
    outLine(line.error);
    errorLevel_ = kRefusedLevel;
    return;
  }
  out(promptOf(line));
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(line.timeoutSeconds);
  for (;;) {
    std::optional<unsigned char> key = nextKey(line, deadline);
    if (!key) {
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
