#pragma once
// Text broken into lines of a given width, as every box on the screen breaks
// it: at the last blank that fits, a word longer than the width cut at the
// width, the blanks around each break dropped.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace screen {

struct LineSpan {
  std::size_t start, length;  // a part of the text
};

// The lines of text at most width characters wide (width 0: one line).
std::vector<LineSpan> breakLines(std::string_view text, std::size_t width);
// The same lines, copied out.
std::vector<std::string> wrapLines(std::string_view text, std::size_t width);

}  // namespace screen
