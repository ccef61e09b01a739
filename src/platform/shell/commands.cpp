// The internal commands.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/shell/batch_file.h"
#include "platform/shell/console.h"
#include "platform/shell/files.h"
#include "platform/shell/io.h"
#include "platform/shell/shell.h"

namespace shell {
using namespace detail;

namespace {

// Runs the interpreter's built-in commands: a table maps each name to a member function, which
// receives the rest of the line as a view. Handlers peel words off that view, print through out
// and outLine, and leave their results in the interpreter's state: the echo setting, the
// environment, the batch stack or the exit flag. CALL and IF hand text back to dispatch, so
// commands can nest. GOTO and SHIFT work on the innermost batch and do nothing outside one. Errors
// are a printed line and a return; no handler here assigns errorLevel_ itself.
constexpr char kCtrlZ = 0x1A;
// The directory bit is left out, so IF EXIST asks about files, while read-only, hidden and system
// ones still count.
constexpr uint8_t kFileMask = dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kArchive;

// Takes the next blank-separated word off the front of s.
std::string takeWord(std::string_view& s) {
  // Leading blanks are skipped but the blank after the word stays in s: " NOT EXIST A" gives "NOT"
  // and leaves " EXIST A". A blank or empty s gives an empty word, which callers take as a missing
  // parameter.
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  std::size_t e = b;
  while (e < s.size() && s[e] != ' ' && s[e] != '\t') ++e;
  std::string word(s.substr(b, e - b));
  s.remove_prefix(e);
  return word;
}

bool fileExists(const std::string& pattern) {
  // The NUL device is answered before any directory search, since it exists without an entry on
  // disk.
  if (namesNulDevice(pattern)) return true;
  std::vector<dos::DirEntry> found;
  return !pattern.empty() && dos::find(pattern, kFileMask, found).ok() && !found.empty();
}

using Handler = void (Interpreter::*)(std::string_view);

struct Command {
  const char* name;
  Handler run;
};

}  // namespace

// The comparison is exact, so cmd.name must already be in capitals. Aliases such as DEL and ERASE
// share one handler, and a name not in the table does nothing.
void Interpreter::runInternal(const Internal& cmd) {
  // clang-format off
  static constexpr Command kCommands[] = {
      {"CD", &Interpreter::cmdCd},        {"CHDIR", &Interpreter::cmdCd},
      {"CLS", &Interpreter::cmdCls},      {"ECHO", &Interpreter::cmdEcho},
      {"REM", &Interpreter::cmdRem},      {"CALL", &Interpreter::cmdCall},
      {"EXIT", &Interpreter::cmdExit},    {"SET", &Interpreter::cmdSet},
      {"IF", &Interpreter::cmdIf},        {"GOTO", &Interpreter::cmdGoto},
      {"DIR", &Interpreter::cmdDir},      {"TYPE", &Interpreter::cmdType},
      {"VER", &Interpreter::cmdVer},      {"SHIFT", &Interpreter::cmdShift},
      {"PROMPT", &Interpreter::cmdPrompt}, {"COPY", &Interpreter::cmdCopy},
      {"DEL", &Interpreter::cmdDel},      {"ERASE", &Interpreter::cmdDel},
      {"REN", &Interpreter::cmdRen},      {"RENAME", &Interpreter::cmdRen},
      {"MD", &Interpreter::cmdMd},        {"MKDIR", &Interpreter::cmdMd},
      {"RD", &Interpreter::cmdRd},        {"RMDIR", &Interpreter::cmdRd},
      {"FOR", &Interpreter::cmdFor},      {"PATH", &Interpreter::cmdPath},
      {"PAUSE", &Interpreter::cmdPause},  {"VOL", &Interpreter::cmdVol},
      {"DATE", &Interpreter::cmdDate},    {"TIME", &Interpreter::cmdTime},
      {"TRUENAME", &Interpreter::cmdTruename}, {"MORE", &Interpreter::cmdMore},
      {"SORT", &Interpreter::cmdSort},    {"FIND", &Interpreter::cmdFind},
      {"CHOICE", &Interpreter::cmdChoice},
  };
  // clang-format on
  for (const Command& c : kCommands)
    if (cmd.name == c.name) {
      (this->*c.run)(cmd.rest);
      return;
    }
}

// ANSI sequences: the cursor goes to the top left, then the whole screen is erased.
void Interpreter::cmdCls(std::string_view) { out("\x1b[H\x1b[2J"); }
void Interpreter::cmdRem(std::string_view) {}
void Interpreter::cmdCall(std::string_view rest) { dispatch(trimBlanks(rest), true); }
// Only raises the flag and returns, so the code that called the handler still finishes normally.
void Interpreter::cmdExit(std::string_view) { exit_ = true; }
void Interpreter::cmdVer(std::string_view) {
  out(kCrLf);
  outLine(kVersionText);
  out(kCrLf);
}

void Interpreter::cmdCd(std::string_view rest) {
  std::string arg = trimBlanks(rest);
  if (arg.empty()) {
    outLine(dos::currentPath());
    return;
  }
  // A bare drive such as "d:" shows that drive's current directory ("D:" and the path) and changes
  // nothing, so it must not reach changeDir. An unmapped letter is never asked for its directory.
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
  // Tested before ON and OFF, so ECHO.ON prints "ON" and ECHO. alone prints an empty line.
  if (!rest.empty() && rest.front() == '.') {  // ECHO. and ECHO.text
    outLine(rest.substr(1));
    return;
  }
  // The trimmed word only decides what is meant; the untrimmed text is what gets printed, so inner
  // and trailing blanks survive.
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
    for (std::string_view entry : environmentEntries()) {
      // Session variables are left out of the list, just as an attempt to set one below is
      // silently ignored.
      if (!isSessionVariable(entry.substr(0, entry.find('=')))) outLine(entry);
    }
    return;
  }
  // The first "=" divides the line: "a=b=c" sets A to "b=c". Blanks around it are kept, so "a =1"
  // names a variable "A " with a trailing blank.
  std::size_t eq = rest.find('=');
  if (eq == 0 || eq == std::string_view::npos) {
    outLine("Syntax error");
    return;
  }
  std::string name = upper(rest.substr(0, eq));
  std::string value(rest.substr(eq + 1));
  if (isSessionVariable(name)) return;
  // Must come before the assignment, while the old PATH can still be read.
  if (name == "PATH") rememberHostPath();
  setNoCase(name, value);
}

void Interpreter::cmdPrompt(std::string_view rest) {
  std::string text(dropSeparator(rest));
  // Text of blanks alone counts as no prompt; otherwise trailing blanks are kept, as they are part
  // of what is shown.
  setNoCase("PROMPT", trimBlanks(text).empty() ? std::string() : text);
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
    // True for the given number and everything above it, so batch files test the highest level
    // first. Six digits at most are converted, which keeps a long number within the range of int.
    condition = errorLevel_ >= std::atoi(number.substr(0, 6).c_str());
  } else if (equalsNoCase(word, "EXIST")) {
    std::string name = takeWord(s);
    if (name.empty()) {
      outLine("Syntax error");
      return;
    }
    condition = fileExists(name);
  } else {
    // string==string: the left side is one word up to "==" ("IF ==x", what
    // "IF %1==x" becomes without a parameter, is no comparison), the right
    // side runs to a blank.
    std::size_t eq = condText.find("==");
    std::string left = eq == std::string_view::npos ? "" : trimBlanks(condText.substr(0, eq));
    // A blank inside the left side means that "==" came later than the first word, as in "A B==C",
    // and is refused.
    if (left.empty() || left.find_first_of(" \t") != std::string::npos) {
      outLine("Syntax error");
      return;
    }
    s = condText.substr(eq + 2);
    std::string right = takeWord(s);
    // Case counts here, unlike in the keywords: "a"=="A" is false.
    condition = left == right;
  }
  std::string command = trimBlanks(s);
  // Checked before the condition is used, so a missing command is an error even when it would not
  // have run.
  if (command.empty()) {
    outLine("Syntax error");
    return;
  }
  // With NOT, negate is true and the command runs when the condition is false. The command may
  // itself be another IF.
  if (condition != negate) dispatch(command, false);
}

void Interpreter::cmdGoto(std::string_view rest) {
  if (batches_.empty()) return;
  std::string_view s = rest;
  std::string label = takeWord(s);
  if (!label.empty() && label.front() == ':') label.erase(0, 1);
  // Labels count to eight characters, without the colon: ":longlabel1" searches for LONGLABE.
  label = upper(label.substr(0, 8));
  Batch& batch = batches_.back();
  std::size_t offset = 0;
  switch (findBatchLabel(batch.dosPath, label, offset)) {
    case LabelSearch::kFound:
      // Moves the reading position only; the batch goes on from there once this handler returns.
      // atEnd is cleared because the label may lie before an end already reached.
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
  // Both failures end this batch, and a batch below it on the stack becomes the current one. The
  // reference taken above is invalid from here on.
  batches_.pop_back();
}

void Interpreter::cmdType(std::string_view rest) {
  std::string_view s = rest;
  std::string name = takeWord(s);
  if (name.empty()) {
    outLine("Required parameter missing");
    return;
  }
  if (name.front() == '/') {  // TYPE takes no switches ("TYPE/X" too)
    outLine("Invalid switch - " + upper(name));
    return;
  }
  if (namesNulDevice(name)) return;  // TYPE NUL > FILE makes an empty file
  std::string bytes;
  // Wildcards are refused before any reading, so TYPE shows a single file.
  if (name.find_first_of("*?") != std::string::npos || !dos::readFile(name, bytes).ok()) {
    outLine("File not found - " + name);
    return;
  }
  // Text stops before the first Ctrl+Z; without one, find gives npos and the whole file is shown.
  outUntilInterrupted(std::string_view(bytes).substr(0, bytes.find(kCtrlZ)));
}

void Interpreter::cmdShift(std::string_view) {
  // Dropping the first parameter moves the others down by one; with none left, SHIFT has no
  // effect.
  if (!batches_.empty() && !batches_.back().params.empty())
    batches_.back().params.erase(batches_.back().params.begin());
}

}  // namespace shell
