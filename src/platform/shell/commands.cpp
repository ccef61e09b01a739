// The internal commands.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/shell/batch_file.h"
#include "platform/shell/io.h"
#include "platform/shell/shell.h"

extern char** environ;

namespace shell {
using namespace detail;

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr uint8_t kFileMask = dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kArchive;

// Takes the next blank-separated word off the front of s.
std::string takeWord(std::string_view& s) {
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  std::size_t e = b;
  while (e < s.size() && s[e] != ' ' && s[e] != '\t') ++e;
  std::string word(s.substr(b, e - b));
  s.remove_prefix(e);
  return word;
}

// The text after ECHO or PROMPT: one separator character is not part of it.
std::string_view dropSeparator(std::string_view rest) {
  if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t' || rest[0] == '=' ||
                        rest[0] == ',' || rest[0] == ';' || rest[0] == '/'))
    rest.remove_prefix(1);
  return rest;
}

bool fileExists(const std::string& pattern) {
  std::vector<dos::DirEntry> found;
  return !pattern.empty() && dos::find(pattern, kFileMask, found).ok() && !found.empty();
}

void unsetAllCases(std::string_view name) {
  for (;;) {
    bool removed = false;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
      std::string_view entry(*e);
      std::size_t eq = entry.find('=');
      if (eq != std::string_view::npos && equalsNoCase(entry.substr(0, eq), name)) {
        unsetenv(std::string(entry.substr(0, eq)).c_str());
        removed = true;
        break;  // environ changed under us: start over
      }
    }
    if (!removed) return;
  }
}

std::string padRight(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string padLeft(const std::string& s, std::size_t width) {
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

std::string dirLine(const dos::DirEntry& e) {
  std::size_t dot = e.name.find('.');
  bool dotName = e.name == "." || e.name == "..";
  std::string base = dotName || dot == std::string::npos ? e.name : e.name.substr(0, dot);
  std::string ext = dotName || dot == std::string::npos ? "" : e.name.substr(dot + 1);
  std::string size = (e.attr & dos::kDirectory) ? "<DIR>        " : padLeft(std::to_string(e.size), 13);
  return padRight(base, 8) + " " + padRight(ext, 3) + " " + size;
}

// The DOS pattern DIR lists for its argument.
std::string dirPattern(std::string arg) {
  if (arg.empty()) return "*.*";
  char last = arg.back();
  if (last == '\\' || last == ':') return arg + "*.*";
  // "." and ".." name a directory, also where the entry is not listed (the root's parent is the root).
  std::size_t cut = arg.find_last_of("\\:");
  std::string_view lastPart = std::string_view(arg).substr(cut == std::string::npos ? 0 : cut + 1);
  if (lastPart == "." || lastPart == "..") return arg + "\\*.*";
  std::vector<dos::DirEntry> found;
  if (dos::find(arg, dos::kDirectory | dos::kHidden, found).ok() && found.size() == 1 &&
      (found[0].attr & dos::kDirectory) && arg.find_first_of("*?") == std::string::npos)
    return arg + "\\*.*";
  std::size_t sep = arg.find_last_of("\\:");
  std::string_view name = std::string_view(arg).substr(sep == std::string::npos ? 0 : sep + 1);
  if (name.find('.') == std::string_view::npos) arg += ".*";
  return arg;
}

}  // namespace

void Interpreter::runInternal(const Internal& cmd) {
  const std::string& n = cmd.name;
  std::string_view rest = cmd.rest;
  if (n == "CD" || n == "CHDIR") cmdCd(rest);
  else if (n == "CLS") out("\x1b[H\x1b[2J");
  else if (n == "ECHO") cmdEcho(rest);
  else if (n == "REM") return;
  else if (n == "CALL") dispatch(trimBlanks(rest), true);
  else if (n == "EXIT") exit_ = true;
  else if (n == "SET") cmdSet(rest);
  else if (n == "IF") cmdIf(rest);
  else if (n == "GOTO") cmdGoto(rest);
  else if (n == "DIR") cmdDir(rest);
  else if (n == "TYPE") cmdType(rest);
  else if (n == "VER") out(std::string("\n") + kVersionText + "\n\n");
  else if (n == "SHIFT") cmdShift();
  else if (n == "PROMPT") cmdPrompt(rest);
}

void Interpreter::cmdCd(std::string_view rest) {
  std::string arg = trimBlanks(rest);
  if (arg.empty()) {
    outLine(dos::currentPath());
    return;
  }
  if (arg.size() == 2 && arg[1] == ':') {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[0])));
    std::optional<std::string> dir = dos::isMapped(drive) ? dos::currentDir(drive) : std::nullopt;
    outLine(dir ? std::string(1, drive) + ":" + *dir : "Invalid drive specification");
    return;
  }
  dos::Status st = dos::changeDir(arg);
  if (!st.ok())
    outLine(st.code == dos::kInvalidDrive ? "Invalid drive specification" : "Invalid directory");
}

void Interpreter::cmdEcho(std::string_view rest) {
  if (!rest.empty() && rest.front() == '.') {  // ECHO. and ECHO.text
    outLine(rest.substr(1));
    return;
  }
  std::string_view text = dropSeparator(rest);
  std::string word = trimBlanks(text);
  if (word.empty())
    outLine(currentEcho() ? "ECHO is on" : "ECHO is off");
  else if (equalsNoCase(word, "ON"))
    currentEcho() = true;
  else if (equalsNoCase(word, "OFF"))
    currentEcho() = false;
  else
    outLine(text);
}

void Interpreter::cmdSet(std::string_view rest) {
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  if (rest.empty()) {
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) outLine(*e);
    return;
  }
  std::size_t eq = rest.find('=');
  if (eq == 0 || eq == std::string_view::npos) {
    outLine("Syntax error");
    return;
  }
  std::string name = upper(rest.substr(0, eq));
  std::string value(rest.substr(eq + 1));
  unsetAllCases(name);
  if (!value.empty() && setenv(name.c_str(), value.c_str(), 1) != 0)
    outLine("Out of environment space");
}

void Interpreter::cmdPrompt(std::string_view rest) {
  std::string text(dropSeparator(rest));
  unsetAllCases("PROMPT");
  if (!trimBlanks(text).empty()) setenv("PROMPT", text.c_str(), 1);
}

void Interpreter::cmdIf(std::string_view rest) {
  std::string_view s = rest;
  std::string_view condText = s;  // the condition, after any NOT
  std::string word = takeWord(s);
  bool negate = equalsNoCase(word, "NOT");
  if (negate) {
    condText = s;
    word = takeWord(s);
  }
  bool condition = false;
  if (equalsNoCase(word, "ERRORLEVEL")) {
    std::string number = takeWord(s);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      outLine("Syntax error");
      return;
    }
    condition = errorLevel_ >= std::atoi(number.substr(0, 6).c_str());
  } else if (equalsNoCase(word, "EXIST")) {
    condition = fileExists(takeWord(s));
  } else {
    // string==string: the left side runs up to "==", the right side to a blank.
    std::size_t eq = condText.find("==");
    if (eq == std::string_view::npos) {
      outLine("Syntax error");
      return;
    }
    std::string_view left = condText.substr(0, eq);
    s = condText.substr(eq + 2);
    std::string right = takeWord(s);
    condition = trimBlanks(left) == right;
  }
  std::string command = trimBlanks(s);
  if (command.empty()) {
    outLine("Syntax error");
    return;
  }
  if (condition != negate) dispatch(command, false);
}

void Interpreter::cmdGoto(std::string_view rest) {
  if (batches_.empty()) return;
  std::string_view s = rest;
  std::string label = takeWord(s);
  if (!label.empty() && label.front() == ':') label.erase(0, 1);
  label = upper(label.substr(0, 8));
  Batch& batch = batches_.back();
  std::size_t offset = 0;
  switch (findBatchLabel(batch.dosPath, label, offset)) {
    case LabelSearch::kFound:
      batch.offset = offset;
      batch.atEnd = false;
      return;
    case LabelSearch::kNotFound:
      outLine("Label not found");
      break;
    case LabelSearch::kFileMissing:
      outLine("Batch file missing");
      break;
  }
  batches_.pop_back();
}

void Interpreter::cmdDir(std::string_view rest) {
  std::string arg;
  for (std::string_view s = rest; !s.empty();) {
    std::string word = takeWord(s);
    if (!word.empty() && word.front() != '/') {
      arg = word;
      break;
    }
  }
  std::string pattern = dirPattern(arg);
  std::vector<dos::DirEntry> entries;
  dos::Status st = dos::find(pattern, dos::kDirectory, entries);
  std::optional<std::string> full = dos::fullPath(pattern);
  if (!st.ok() || !full) {
    outLine(st.code == dos::kInvalidDrive ? "Invalid drive specification" : "Path not found");
    return;
  }
  std::string dir = full->substr(0, full->find_last_of('\\'));
  if (dir.size() == 2) dir += '\\';
  out(std::string("\n Volume in drive ") + (*full)[0] + " has no label\n");
  out(" Directory of " + dir + "\n\n");
  if (entries.empty()) {
    outLine("File not found");
    return;
  }
  uint64_t files = 0, bytes = 0;
  for (const dos::DirEntry& e : entries) {
    outLine(dirLine(e));
    if (!(e.attr & dos::kDirectory)) {
      ++files;
      bytes += e.size;
    }
  }
  outLine(padLeft(std::to_string(files), 9) + " file(s)" + padLeft(std::to_string(bytes), 15) +
          " bytes");
}

void Interpreter::cmdType(std::string_view rest) {
  std::string_view s = rest;
  std::string name = takeWord(s);
  if (name.empty()) {
    outLine("Required parameter missing");
    return;
  }
  std::string bytes;
  if (name.find_first_of("*?") != std::string::npos || !dos::readFile(name, bytes).ok()) {
    outLine("File not found - " + name);
    return;
  }
  std::size_t end = bytes.find(kCtrlZ);
  out(std::string_view(bytes).substr(0, end));
}

void Interpreter::cmdShift() {
  if (!batches_.empty() && !batches_.back().params.empty())
    batches_.back().params.erase(batches_.back().params.begin());
}

}  // namespace shell
