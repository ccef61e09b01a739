// MORE, SORT and FIND, the filters pipes are made for. They read standard
// input (or the files named) as DOS text: lines ended by CR LF or LF, the text
// ending at a Ctrl+Z; what they write ends each line in CR LF.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>

#include "platform/dos/dos.h"
#include "platform/shell/console.h"
#include "platform/shell/files.h"
#include "platform/shell/io.h"
#include "platform/shell/shell.h"

namespace shell {
using namespace detail;

namespace {

constexpr char kCtrlZ = 0x1A;

std::vector<std::string> textLines(std::string bytes) {
  std::size_t end = bytes.find(kCtrlZ);
  if (end != std::string::npos) bytes.resize(end);
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t nl = bytes.find('\n', pos);
    std::size_t stop = nl == std::string::npos ? bytes.size() : nl;
    std::string line = bytes.substr(pos, stop - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    pos = stop + 1;
  }
  return lines;
}

// FIND's switches, its string and the files it searches.
struct FindRequest {
  bool invert = false, countOnly = false, numbers = false, anyCase = false;
  std::string needle;
  std::vector<std::string> files;
};

// The quoted string whose opening quote is at rest[i]: a doubled quote inside
// it stands for one. i ends past the closing quote; false when there is none.
bool readQuoted(std::string_view rest, std::size_t& i, std::string& text) {
  for (++i; i < rest.size(); ++i) {
    if (rest[i] == '"') {
      if (i + 1 < rest.size() && rest[i + 1] == '"') {
        text += '"';
        ++i;
        continue;
      }
      ++i;
      return true;
    }
    text += rest[i];
  }
  return false;
}

// FIND [/V] [/C] [/N] [/I] "string" [files]: nullptr when the line is that,
// else the message saying what is wrong.
const char* parseFind(std::string_view rest, FindRequest& r) {
  constexpr const char* kBadFormat = "FIND: Parameter format not correct";
  bool haveNeedle = false;
  std::size_t i = 0;
  while (i < rest.size()) {
    char c = rest[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '/' && !haveNeedle) {
      char sw = i + 1 < rest.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(rest[i + 1]))) : 0;
      if (sw == 'V') r.invert = true;
      else if (sw == 'C') r.countOnly = true;
      else if (sw == 'N') r.numbers = true;
      else if (sw == 'I') r.anyCase = true;
      else return "FIND: Invalid switch";
      i += 2;
    } else if (c == '"' && !haveNeedle) {
      if (!readQuoted(rest, i, r.needle)) return kBadFormat;
      haveNeedle = true;
    } else if (haveNeedle) {
      std::size_t start = i;
      while (i < rest.size() && rest[i] != ' ' && rest[i] != '\t') ++i;
      r.files.emplace_back(rest.substr(start, i - start));
    } else {
      return kBadFormat;
    }
  }
  return haveNeedle ? nullptr : kBadFormat;
}

// The lines of a text FIND shows (those with the string, or with /V those
// without), numbered with /N; how many there were in count.
std::string findLines(const std::string& bytes, const FindRequest& r, std::size_t& count) {
  const std::string wanted = r.anyCase ? upper(r.needle) : r.needle;
  std::vector<std::string> lines = textLines(bytes);
  count = 0;
  std::string text;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& l = lines[n];
    bool hit = (r.anyCase ? upper(l) : l).find(wanted) != std::string::npos;
    if (hit == r.invert) continue;
    ++count;
    if (r.countOnly) continue;
    if (r.numbers) {
      text += '[';
      text += std::to_string(n + 1);
      text += ']';
    }
    text += l;
    text += kCrLf;
  }
  return text;
}

// Shows what FIND finds in one text (or its count), under a header naming the
// file when it is one; true when it found a line.
bool findIn(const std::string& bytes, const FindRequest& r, const std::string* header) {
  std::size_t count = 0;
  std::string text = findLines(bytes, r, count);
  if (header != nullptr) {
    out(kCrLf);
    out("---------- " + *header);
    if (r.countOnly) out(": " + std::to_string(count));
    out(kCrLf);
  } else if (r.countOnly) {
    outLine(std::to_string(count));
  }
  out(text);
  return count > 0;
}

}  // namespace

void Interpreter::cmdSort(std::string_view rest) {
  Words w = splitArgs(rest);
  bool reverse = false;
  std::size_t column = 0;
  for (const std::string& sw : w.switches) {
    if (sw == "R") {
      reverse = true;
    } else if (sw.size() > 1 && sw[0] == '+' && std::all_of(sw.begin() + 1, sw.end(), ::isdigit) &&
               sw.size() < 8) {
      column = static_cast<std::size_t>(std::max(1, std::stoi(sw.substr(1)))) - 1;
    } else {
      outLine("Invalid switch - /" + sw);
      return;
    }
  }
  std::string bytes;
  if (!w.words.empty()) {
    if (!dos::readFile(w.words[0], bytes).ok()) {
      outLine("File not found - " + upper(w.words[0]));
      return;
    }
  } else if (!readDosText(bytes)) {
    return;
  }
  std::vector<std::string> lines = textLines(std::move(bytes));
  auto key = [&](const std::string& l) { return upper(l.size() > column ? l.substr(column) : ""); };
  std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
    return reverse ? key(b) < key(a) : key(a) < key(b);
  });
  std::string text;
  for (const std::string& l : lines) text += l + std::string(kCrLf);
  outUntilInterrupted(text);
}

void Interpreter::cmdFind(std::string_view rest) {
  FindRequest request;
  if (const char* error = parseFind(rest, request)) {
    outLine(error);
    errorLevel_ = 2;
    return;
  }
  bool anyFound = false;
  if (request.files.empty()) {
    std::string bytes;
    if (!readDosText(bytes)) return;
    anyFound = findIn(bytes, request, nullptr);
  }
  for (const std::string& name : request.files) {
    std::vector<FoundFile> found;
    expandFiles(name, kPlainFiles, found);
    if (found.empty()) outLine("File not found - " + upper(name));
    for (const FoundFile& f : found) {
      if (interrupted()) return;
      std::string bytes;
      dos::readFile(f.dosPath, bytes);
      anyFound = findIn(bytes, request, &f.shown) || anyFound;
    }
  }
  errorLevel_ = anyFound ? 0 : 1;
}

void Interpreter::cmdMore(std::string_view rest) {
  Words w = splitArgs(rest);
  std::string bytes;
  if (!w.words.empty()) {
    for (const std::string& name : w.words) {
      std::string one;
      if (!dos::readFile(name, one).ok()) {
        outLine("File not found - " + upper(name));
        return;
      }
      bytes += one;
    }
  } else if (!readDosText(bytes)) {
    return;
  }
  // Keys come from the terminal itself: standard input is the text.
  int tty = open("/dev/tty", O_RDONLY | O_CLOEXEC | O_NOCTTY);
  bool paging = tty >= 0;
  int rows = paging ? terminalRows(tty) : 25, cols = paging ? terminalCols(tty) : 80;
  if (tty >= 0) close(tty);
  int used = 0;
  for (const std::string& line : textLines(std::move(bytes))) {
    if (interrupted()) return;
    int height = std::max<int>(1, static_cast<int>((line.size() + static_cast<std::size_t>(cols) - 1) /
                                                   static_cast<std::size_t>(cols)));
    if (paging && used + height > rows - 1) {
      out("-- More --");
      std::optional<unsigned char> key = readConsoleKey();
      out(kCrLf);
      if (!key || *key == kCtrlC) {
        if (key) noteInterrupt();
        return;
      }
      used = 0;
    }
    outLine(line);
    used += height;
  }
}

}  // namespace shell
