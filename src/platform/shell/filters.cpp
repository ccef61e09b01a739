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

std::string folded(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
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
  auto key = [&](const std::string& l) { return folded(l.size() > column ? l.substr(column) : ""); };
  std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
    return reverse ? key(b) < key(a) : key(a) < key(b);
  });
  std::string text;
  for (const std::string& l : lines) text += l + std::string(kCrLf);
  outUntilInterrupted(text);
}

void Interpreter::cmdFind(std::string_view rest) {
  // FIND [/V] [/C] [/N] [/I] "string" [files]: the string is quoted, a
  // doubled quote inside it stands for one.
  bool invert = false, countOnly = false, numbers = false, anyCase = false;
  std::string needle;
  bool haveNeedle = false;
  std::vector<std::string> files;
  std::size_t i = 0;
  while (i < rest.size()) {
    char c = rest[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '/' && !haveNeedle) {
      char sw = i + 1 < rest.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(rest[i + 1]))) : 0;
      if (sw == 'V') invert = true;
      else if (sw == 'C') countOnly = true;
      else if (sw == 'N') numbers = true;
      else if (sw == 'I') anyCase = true;
      else {
        outLine("FIND: Invalid switch");
        errorLevel_ = 2;
        return;
      }
      i += 2;
    } else if (c == '"' && !haveNeedle) {
      ++i;
      for (; i < rest.size(); ++i) {
        if (rest[i] == '"') {
          if (i + 1 < rest.size() && rest[i + 1] == '"') {
            needle += '"';
            ++i;
            continue;
          }
          break;
        }
        needle += rest[i];
      }
      if (i >= rest.size()) {
        outLine("FIND: Parameter format not correct");
        errorLevel_ = 2;
        return;
      }
      ++i;
      haveNeedle = true;
    } else if (haveNeedle) {
      std::size_t start = i;
      while (i < rest.size() && rest[i] != ' ' && rest[i] != '\t') ++i;
      files.emplace_back(rest.substr(start, i - start));
    } else {
      outLine("FIND: Parameter format not correct");
      errorLevel_ = 2;
      return;
    }
  }
  if (!haveNeedle) {
    outLine("FIND: Parameter format not correct");
    errorLevel_ = 2;
    return;
  }
  std::string wanted = anyCase ? folded(needle) : needle;
  bool anyFound = false;
  // Prints the matching lines of one text (or their count); header names a file.
  auto search = [&](const std::string& bytes, const std::string* header) {
    std::vector<std::string> lines = textLines(bytes);
    std::size_t count = 0;
    std::string text;
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const std::string& l = lines[n];
      bool hit = (anyCase ? folded(l) : l).find(wanted) != std::string::npos;
      if (hit == invert) continue;
      ++count;
      if (countOnly) continue;
      if (numbers) {
        text += '[';
        text += std::to_string(n + 1);
        text += ']';
      }
      text += l;
      text += kCrLf;
    }
    anyFound = anyFound || count > 0;
    if (header != nullptr) {
      out(kCrLf);
      out("---------- " + *header);
      if (countOnly) out(": " + std::to_string(count));
      out(kCrLf);
    } else if (countOnly) {
      outLine(std::to_string(count));
    }
    out(text);
  };
  if (files.empty()) {
    std::string bytes;
    if (!readDosText(bytes)) return;
    search(bytes, nullptr);
  }
  for (const std::string& name : files) {
    std::vector<FoundFile> found;
    expandFiles(name, kPlainFiles, found);
    if (found.empty()) outLine("File not found - " + upper(name));
    for (const FoundFile& f : found) {
      if (interrupted()) return;
      std::string bytes;
      dos::readFile(f.dosPath, bytes);
      search(bytes, &f.shown);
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
