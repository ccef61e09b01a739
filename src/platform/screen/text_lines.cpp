#include "platform/screen/text_lines.h"

namespace screen {

std::vector<LineSpan> breakLines(std::string_view text, std::size_t width) {
  std::vector<LineSpan> lines;
  std::size_t pos = 0;
  if (width == 0) width = text.size();
  while (pos < text.size() || lines.empty()) {
    std::size_t take = text.size() - pos;
    if (take > width) {
      const std::size_t blank = text.rfind(' ', pos + width);
      take = blank != std::string_view::npos && blank > pos ? blank - pos : width;
      while (take > 1 && text[pos + take - 1] == ' ') --take;  // blanks before the break go too
    }
    lines.push_back({pos, take});
    pos += take;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (take == 0) break;
  }
  return lines;
}

std::vector<std::string> wrapLines(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  for (const LineSpan& part : breakLines(text, width)) lines.emplace_back(text.substr(part.start, part.length));
  return lines;
}

}  // namespace screen
