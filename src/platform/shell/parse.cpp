// Pure line parsing of the interpreter: the command word, internal command
// names, redirections, the word split of a command tail, the prompt codes.
#include <array>
#include <cctype>
#include <ctime>

#include "platform/shell/io.h"
#include "platform/shell/shell.h"

namespace shell {
using detail::isBlank;

namespace {

// Names must be in upper case here, because findInternal compares them with an upper-cased command
// word.
struct InternalName {
  const char* name;
  // MORE, SORT, FIND and CHOICE are programs on DOS: "MORE.COM" names a
  // file, so they are known only as whole words.
  bool wholeWordOnly = false;
};

// clang-format off
constexpr InternalName kInternalNames[] = {
    {"CD"},   {"CHDIR"}, {"CLS"},   {"ECHO"},  {"REM"},      {"CALL"},        {"EXIT"},
    {"SET"},  {"IF"},    {"GOTO"},  {"DIR"},   {"TYPE"},     {"VER"},         {"SHIFT"},
    {"PROMPT"}, {"COPY"}, {"DEL"},  {"ERASE"}, {"REN"},      {"RENAME"},      {"MD"},
    {"MKDIR"}, {"RD"},   {"RMDIR"}, {"FOR"},   {"PATH"},     {"PAUSE"},       {"VOL"},
    {"DATE"}, {"TIME"},  {"TRUENAME"}, {"MORE", true}, {"SORT", true}, {"FIND", true}, {"CHOICE", true}};

// '/' ends the word so that a switch may follow directly: "DIR/W" gives "DIR" and "/W".
bool endsCommandWord(char c) { return isBlank(c) || c == '/' || c == '=' || c == '"'; }

bool isFileNameEnd(char c) { return isBlank(c) || c == '<' || c == '>' || c == '|'; }

// Takes a file name after a redirection sign at pos; returns it (empty when none).
std::string takeFileName(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && isBlank(line[pos])) ++pos;
  // After the scan pos stands on the character that ended the name, so the caller resumes there
  // and a '|' or a second sign is not lost.
  std::size_t start = pos;
  while (pos < line.size() && !isFileNameEnd(line[pos])) ++pos;
  return std::string(line.substr(start, pos - start));
}
// clang-format on

std::string twoDigits(int v) {
  // Keeps the last two digits only, so 7 gives "07" and 123 gives "23"; v must not be negative, or
  // the characters fall below '0'.
  return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10);
}

}  // namespace

namespace detail {

std::string dateText(const std::tm& t) {
  static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
  // tm_mon counts from 0 and tm_year from 1900, so tm_mon 0, tm_mday 2, tm_year 125 and tm_wday 4
  // give "Thu 01-02-2025".
  return std::string(kDays[static_cast<std::size_t>(t.tm_wday % 7)]) + " " +
         twoDigits(t.tm_mon + 1) + "-" + twoDigits(t.tm_mday) + "-" +
         std::to_string(t.tm_year + 1900);
}

std::string timeText(const std::tm& t) {
  // std::tm holds no fraction of a second, so the hundredths are fixed.
  return twoDigits(t.tm_hour) + ":" + twoDigits(t.tm_min) + ":" + twoDigits(t.tm_sec) + ".00";
}

std::tm localNow() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

}  // namespace detail

// A line that starts with a delimiter such as '"' gives an empty word and leaves everything from
// there in the tail. The delimiter itself stays in the tail: "  DIR/W C:" gives "DIR" and "/W C:".
Split splitCommandWord(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && isBlank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !endsCommandWord(line[end])) ++end;
  return {std::string(line.substr(start, end - start)), std::string(line.substr(end))};
}

std::optional<Internal> findInternal(const Split& split) {
  std::string word = detail::upper(split.word);
  for (const InternalName& entry : kInternalNames) {
    std::string_view n(entry.name);
    if (word == n) return Internal{std::string(n), split.tail};
    // The character after the name must be '.' or '\', so "CDX" does not match CD. The rest is cut
    // from split.word, not from the upper-cased copy, and so keeps its typed case: "echo.Hi you"
    // gives ECHO with ".Hi you".
    if (!entry.wholeWordOnly && word.size() > n.size() && word.compare(0, n.size(), n) == 0 &&
        (word[n.size()] == '.' || word[n.size()] == '\\'))
      return Internal{std::string(n), split.word.substr(n.size()) + split.tail};
  }
  return std::nullopt;
}

// Signs may stand anywhere in the line, and the text around them is joined with its blanks: "SORT
// <A >>B /R" leaves "SORT", three blanks and "/R". When a direction is repeated, the last name
// wins, along with its append flag.
Redirect parseRedirections(std::string_view line) {
  Redirect r;
  std::size_t pos = 0;
  while (pos < line.size()) {
    char c = line[pos];
    if (c != '<' && c != '>') {
      r.command += c;
      ++pos;
      continue;
    }
    ++pos;
    bool append = false;
    if (c == '>' && pos < line.size() && line[pos] == '>') {
      append = true;
      ++pos;
    }
    std::string name = takeFileName(line, pos);
    // Once set, bad stays set, even if a later sign has a name.
    if (name.empty()) r.bad = true;
    if (c == '<') {
      r.input = name;
    } else {
      r.output = name;
      r.append = append;
    }
  }
  return r;
}

namespace {

// The runs of characters between delimiters (none empty).
std::vector<std::string> splitWhere(std::string_view text, bool (*delimits)(char)) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && delimits(text[pos])) ++pos;
    std::size_t start = pos;
    while (pos < text.size() && !delimits(text[pos])) ++pos;
    // A trailing delimiter leaves an empty run, which this test drops: "a,,b;" split as parameters
    // gives "a" and "b".
    if (pos > start) parts.emplace_back(text.substr(start, pos - start));
  }
  return parts;
}

bool delimitsParameter(char c) { return isBlank(c) || c == ',' || c == ';' || c == '='; }

}  // namespace

std::vector<std::string> splitWords(std::string_view tail) { return splitWhere(tail, isBlank); }

std::vector<std::string> splitParameters(std::string_view tail) { return splitWhere(tail, delimitsParameter); }

std::string expandPrompt(std::string_view prompt, std::string_view currentPath) {
  std::string out;
  for (std::size_t i = 0; i < prompt.size(); ++i) {
    if (prompt[i] != '$') {
      out += prompt[i];
      continue;
    }
    // Steps onto the code letter; a '$' that ends the prompt has none and is dropped.
    if (++i >= prompt.size()) break;
    // The cast matters because toupper is undefined for negative char values.
    switch (std::toupper(static_cast<unsigned char>(prompt[i]))) {
      case 'P': out += currentPath; break;
      case 'N':
        if (!currentPath.empty()) out += currentPath[0];
        break;
      case 'G': out += '>'; break;
      case 'L': out += '<'; break;
      case 'B': out += '|'; break;
      case 'Q': out += '='; break;
      case '$': out += '$'; break;
      case '_': out += "\r\n"; break;
      case 'E': out += '\x1b'; break;
      case 'H':
        // Removes one byte of the text built so far, so after $_ only the line feed goes and the
        // carriage return stays. pop_back on an empty string would be undefined.
        if (!out.empty()) out.pop_back();
        break;  // rubs out what came before
      case 'S': out += ' '; break;
      case 'D': out += detail::dateText(detail::localNow()); break;
      case 'T': out += detail::timeText(detail::localNow()); break;
      case 'V': out += kVersionText; break;
      default: break;  // unknown codes print nothing
    }
  }
  return out;
}

}  // namespace shell
