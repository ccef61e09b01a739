#include "core/launch_text.h"

#include <algorithm>
#include <cctype>

namespace core {
namespace {

// "CD\" followed by a directory path from its fourth character on, so a
// drive root (C: or C:\) gives "CD\" alone.
std::string ChangeDirLine(const std::string& dir) {
  return "CD\\" + (dir.size() > 3 ? dir.substr(3) : std::string());
}

bool EndsWithBat(const std::string& p) {
  if (p.size() < 4) return false;
  std::string tail = p.substr(p.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  return tail == ".BAT";
}

}  // namespace

std::string DosPromptBanner() {
  const std::string stars(20, '*');
  return stars + " Type EXIT to return to QORM " + stars;
}

std::string MajorErrorText(int major) {
  switch (major) {
    case 1: return "(disk full error)";
    case 3: return "(disk error)";
    case 4: return "(change directory error)";
    case 5: return "(create file error)";
    case 6: return "(change drive error)";
    case 7: return "(EMS error)";
    case 8: return "(XMS error)";
    case 9: return "(SHELL error)";
    case 10: return "(handle table too large error)";
    case 11: return "(top of memory address changed)";
    case 12: return "(corrupt memory chain error)";
    default: return "(unknown error)";
  }
}

std::string PrintedNumber(int value) {
  std::string text(value < 0 ? "" : " ");
  text += std::to_string(value);
  text += ' ';
  return text;
}

std::string CommandWithSwitches(const std::string& program, const std::string& switches,
                                const std::string& arguments) {
  return program + " " + CommandLiteral(switches) + " " + arguments;
}

std::vector<std::string> BatchFileLines(const std::string& p, const std::string& a,
                                        const std::string& c) {
  const size_t lastBackslash = p.rfind('\\');
  const std::string d = lastBackslash == std::string::npos ? std::string() : p.substr(0, lastBackslash);
  // A batch program run without CALL would end Q$$.BAT there and QORM would
  // never come back.
  const std::string run = (EndsWithBat(p) ? "CALL " : "") + BatchLiteral(p) + " " + BatchLiteral(a);
  return {
      "@echo off",
      "cls",
      BatchLiteral(p.substr(0, 2)),
      BatchLiteral(ChangeDirLine(d)),
      run,
      BatchLiteral(c.substr(0, 2)),
      BatchLiteral(ChangeDirLine(c)),
      kRestartCommand,
  };
}

std::string CommandLiteral(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 32 || byte == 127 || ch == '<' || ch == '>' || ch == '|') continue;
    out += ch;
  }
  return out;
}

std::string BatchLiteral(const std::string& text) {
  std::string out;
  for (const char ch : CommandLiteral(text)) {
    if (ch == '%') out += '%';
    out += ch;
  }
  return out;
}

std::optional<std::vector<std::string>> PaddedToRestartLength(std::vector<std::string> lines) {
  constexpr size_t kLineEnd = 2;  // CR LF
  // A padding line stays within the 127 bytes DOS reads of a batch line.
  constexpr size_t kLongestPadding = 127;
  size_t length = 0;
  for (const auto& line : lines) length += line.size() + kLineEnd;
  if (lines.empty() || length > kRestartBatchLength) return std::nullopt;
  size_t missing = kRestartBatchLength - length;
  if (missing == 1) return std::nullopt;  // no line is one byte long
  std::vector<std::string> padding;
  while (missing > 0) {
    size_t take = std::min(missing, kLongestPadding);
    if (missing - take == 1) --take;  // leave at least a line's end for the next one
    padding.emplace_back(take - kLineEnd, ' ');
    missing -= take;
  }
  lines.insert(lines.end() - 1, padding.begin(), padding.end());
  return lines;
}

}  // namespace core
