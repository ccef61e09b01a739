// PATH, PAUSE, VOL, DATE, TIME and TRUENAME. The clock is the host's: DATE and
// TIME show it and refuse to set it.
#include <ctime>

#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard_buffer.h"
#include "platform/shell/console.h"
#include "platform/shell/files.h"
#include "platform/shell/io.h"
#include "platform/shell/shell.h"

#include <unistd.h>

#include <cerrno>

namespace shell {
using namespace detail;

namespace {

// A line typed in answer to DATE or TIME: keys left in the keyboard buffer,
// then standard input (a terminal in its normal mode edits the line itself).
std::optional<std::string> readAnswerLine() {
  std::string line;
  // Keys already buffered are echoed here as they are taken. An Enter among them completes the
  // answer without touching standard input; otherwise what they spelled stays in line and the read
  // below adds to it.
  while (std::optional<unsigned char> key = keyboard::pop()) {
    if (*key == '\r' || *key == '\n') {
      out(kCrLf);
      return line;
    }
    line += static_cast<char>(*key);
    out(std::string(1, static_cast<char>(*key)));
  }
  char c;
  bool any = !line.empty();
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &c, 1);
    // A signal that broke into the read ends the question only when interrupted() says so; after
    // any other the read is simply tried again.
    if (n < 0 && errno == EINTR) {
      if (interrupted()) return std::nullopt;
      continue;
    }
    // End of input, or a read error: an unfinished last line still counts as an answer, but with
    // nothing gathered the result is empty, which is what ends the asking loop in setClockPart.
    if (n <= 0) {
      if (!isatty(STDIN_FILENO)) out(kCrLf);
      return any ? std::optional<std::string>(line) : std::nullopt;
    }
    any = true;
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!isatty(STDIN_FILENO)) {
    out(line);
    out(kCrLf);
  }
  return line;
}

// Numbers separated by any of seps; false when something else stands there.
bool numbersIn(std::string_view s, std::string_view seps, std::vector<int>& parts) {
  parts.clear();
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // An empty run of digits fails, so "1--2" and a leading separator are refused. The limit of
    // four digits also keeps stoi within int. A single separator at the very end passes: "10:"
    // gives {10}.
    if (i == start || i - start > 4) return false;
    parts.push_back(std::stoi(std::string(s.substr(start, i - start))));
    if (i == s.size()) break;
    if (seps.find(s[i]) == std::string_view::npos) return false;
    ++i;
  }
  return !parts.empty();
}

bool validDate(const std::string& text) {
  std::vector<int> p;
  if (!numbersIn(trimBlanks(text), "-/.", p) || p.size() != 3) return false;
  int month = p[0], day = p[1], year = p[2];
  // Two-digit years run from 1980 to 2079: 93 becomes 1993, 79 becomes 2079. A year from 100 to
  // 1979 stays as typed and fails the range check, which also keeps month a valid index into
  // kDays.
  if (year < 100) year += year < 80 ? 2000 : 1900;
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] && !(month == 2 && day == 29 && !leap);
}

bool validTime(const std::string& text) {
  std::string t = upper(trimBlanks(text));
  bool pm = false, am = false;
  if (!t.empty() && (t.back() == 'A' || t.back() == 'P')) {
    (t.back() == 'P' ? pm : am) = true;
    t.pop_back();
  }
  std::vector<int> p;
  if (!numbersIn(t, ":.", p) || p.size() > 4) return false;
  // With a trailing A or P the hour runs from 1 to 12, without one from 0 to 23: "2:30p" passes,
  // "13:00p" and "0:30a" do not. Minutes, seconds and hundredths may be left out, so "10" alone is
  // valid.
  int hourLimit = (am || pm) ? 12 : 23;
  int limits[] = {hourLimit, 59, 59, 99};
  for (std::size_t i = 0; i < p.size(); ++i)
    if (p[i] > limits[i]) return false;
  return !((am || pm) && p[0] == 0);
}

// DATE and TIME: show, ask (or take the argument), and refuse to set.
void setClockPart(std::string_view rest, const std::string& current, const char* question,
                  bool (*valid)(const std::string&), const char* invalid, const char* refusal) {
  std::string arg = trimBlanks(rest);
  if (arg.empty()) {
    outLine(current);
    for (;;) {
      out(question);
      std::optional<std::string> line = readAnswerLine();
      // An empty answer, an interrupt or the end of input leaves the clock alone without the
      // refusal; only a valid entry reaches that line.
      if (!line || trimBlanks(*line).empty()) return;
      if (valid(*line)) break;
      outLine(invalid);
    }
  } else if (!valid(arg)) {
    outLine(invalid);
    return;
  }
  outLine(refusal);
}

std::string clockText() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm t{};
  localtime_r(&now.tv_sec, &t);
  auto two = [](long v) { return std::string(1, char('0' + v / 10 % 10)) + char('0' + v % 10); };
  // Hours 0 and 12 both show as 12, told apart by the final a or p: 00:07 starts 12:07 and ends in
  // a, 15:07 starts 3:07 and ends in p.
  int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  return padLeft(std::to_string(hour), 2) + ":" + two(t.tm_min) + ":" + two(t.tm_sec) + "." +
         two(now.tv_nsec / 10'000'000) + (t.tm_hour < 12 ? "a" : "p");
}

}  // namespace

void Interpreter::cmdPath(std::string_view rest) {
  std::string arg = trimBlanks(dropSeparator(rest));
  if (arg.empty()) {
    std::optional<std::string> path = envLookup("PATH");
    outLine(path && !path->empty() ? "PATH=" + *path : "No Path");
    return;
  }
  // Must precede the change: setNoCase drops the old PATH entry.
  rememberHostPath();
  // A lone ";" clears the path: setNoCase removes a variable given an empty value, so the next
  // PATH shows "No Path".
  setNoCase("PATH", arg == ";" ? std::string() : upper(arg));
}

void Interpreter::cmdPause(std::string_view) {
  out("Press any key to continue . . .");
  std::optional<unsigned char> key = readKey();
  if (key && *key == kCtrlC) out("^C");  // the batch's question follows on the next line
  else out(kCrLf);
}

void Interpreter::cmdVol(std::string_view rest) {
  Words w = splitArgs(rest);
  char drive = dos::currentDrive();
  if (!w.words.empty()) {
    const std::string& d = w.words[0];
    // Only a bare drive such as "C:" is taken; "C:\" is refused.
    if (d.size() != 2 || d[1] != ':' || !dos::isMapped(d[0])) {
      outLine("Invalid drive specification");
      return;
    }
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(d[0])));
  }
  if (!dos::isReady(drive)) {
    outLine(std::string("Drive ") + drive + ": is not ready");
    return;
  }
  out(kCrLf);
  outLine(std::string(" Volume in drive ") + drive + " has no label");
  outLine(" Volume Serial Number is " + volumeSerial(drive));
}

void Interpreter::cmdDate(std::string_view rest) {
  setClockPart(rest, "Current date is " + dateText(localNow()), "Enter new date (mm-dd-yy): ",
               validDate, "Invalid date",
               "Date not changed: QORM keeps to the host's clock and does not set it");
}

void Interpreter::cmdTime(std::string_view rest) {
  setClockPart(rest, "Current time is " + clockText(), "Enter new time: ", validTime, "Invalid time",
               "Time not changed: QORM keeps to the host's clock and does not set it");
}

void Interpreter::cmdTruename(std::string_view rest) {
  Words w = splitArgs(rest);
  std::string arg = w.words.empty() ? "." : w.words[0];
  std::optional<std::string> full = dos::fullPath(arg);
  if (!full) {
    bool badDrive = arg.size() >= 2 && arg[1] == ':' && !dos::isMapped(arg[0]);
    outLine(badDrive ? "Invalid drive specification" : "Path not found");
    return;
  }
  // Only the parent directory has to exist, so the name of a file not yet created is still shown.
  // A root such as "C:\" is three characters long and skips the check.
  std::string parent = splitFileArg(*full).typedDir;
  if (full->size() > 3 && !isDirectory(parent)) {
    outLine("Path not found");
    return;
  }
  outLine(*full);
}

}  // namespace shell
