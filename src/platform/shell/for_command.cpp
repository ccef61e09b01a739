// FOR %V IN (set) DO command: the command once for each item of the set, a
// wildcard item standing for the files it matches (as DOS names them).
#include <cctype>

#include "platform/shell/console.h"
#include "platform/shell/files.h"
#include "platform/shell/io.h"
#include "platform/shell/shell.h"

namespace shell {
using namespace detail;

namespace {

// Takes a keyword (IN, DO) off the front of s, case-insensitively.
bool takeKeyword(std::string_view& s, std::string_view word) {
  s = skipBlanks(s);
  if (s.size() < word.size() || !equalsNoCase(s.substr(0, word.size()), word)) return false;
  s.remove_prefix(word.size());
  return true;
}

struct ForLine {
  char variable = 0;
  std::vector<std::string> items;
  std::string command;
};

std::optional<ForLine> parseFor(std::string_view s) {
  ForLine f;
  s = skipBlanks(s);
  if (s.size() < 2 || s[0] != '%' || !std::isgraph(static_cast<unsigned char>(s[1])) || s[1] == '%')
    return std::nullopt;
  f.variable = s[1];
  s.remove_prefix(2);
  if (!takeKeyword(s, "IN")) return std::nullopt;
  s = skipBlanks(s);
  if (s.empty() || s.front() != '(') return std::nullopt;
  std::size_t close = s.find(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view set = s.substr(1, close - 1);
  s.remove_prefix(close + 1);
  if (!takeKeyword(s, "DO")) return std::nullopt;
  f.command = trimBlanks(s);
  if (f.command.empty()) return std::nullopt;
  f.items = splitParameters(set);  // the set's items part as batch parameters do
  return f;
}

std::string substitute(const std::string& command, char variable, const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] == '%' && i + 1 < command.size() && command[i + 1] == variable) {
      out += value;
      ++i;
    } else {
      out += command[i];
    }
  }
  return out;
}

}  // namespace

void Interpreter::cmdFor(std::string_view rest) {
  if (inFor_) {
    outLine("FOR cannot be nested");
    return;
  }
  std::optional<ForLine> f = parseFor(rest);
  if (!f) {
    outLine("Syntax error");
    return;
  }
  std::vector<std::string> values;
  for (const std::string& item : f->items) {
    if (!hasWildcards(item)) {
      values.push_back(item);
      continue;
    }
    std::vector<FoundFile> found;
    if (expandFiles(item, kPlainFiles, found).ok())
      for (FoundFile& file : found) values.push_back(std::move(file.shown));
  }
  inFor_ = true;
  for (const std::string& value : values) {
    if (interrupted() || exit_ || batchTerminated_) break;
    std::string command = substitute(f->command, f->variable, value);
    if (currentEcho()) {
      out(kCrLf);
      out(promptText());
      outLine(command);
    }
    // A batch file the command starts (CALL) runs to its end before the next item.
    std::size_t depth = batches_.size();
    execute(command);
    if (batches_.size() > depth) {
      inFor_ = false;  // the called batch may have a FOR of its own
      runBatches(depth);
      inFor_ = true;
    }
  }
  inFor_ = false;
}

}  // namespace shell
