#include "platform/forms/controls/label.h"

#include <algorithm>
#include <vector>

#include "platform/forms/paint.h"
#include "platform/screen/text_lines.h"

namespace forms {

using namespace detail;

void Label::draw(screen::TextScreen& s, bool /*focused*/) const {
  int x = screenLeft(), y = screenTop(), h = std::max(Height(), 1);
  s.fill(x, y, Width(), h, ' ', screen::makeAttr(ForeColor(), BackColor()));
  HotText t = parseCaption(Caption());
  Look look = captionLook(false);
  // Longer captions run on to the label's further rows: broken at blanks, or
  // (Wrap::Chars) filling every row to its end, blanks and all. The last row
  // shows as much of the rest as fits.
  const size_t width = static_cast<size_t>(std::max(Width(), 0));
  if (width == 0) return;
  std::vector<screen::LineSpan> rows;
  if (WrapMode() == Wrap::Words) rows = screen::breakLines(t.text, width);
  else
    for (size_t pos = 0; pos < t.text.size(); pos += width) rows.push_back({pos, std::min(width, t.text.size() - pos)});
  for (int row = 0; row < h && row < static_cast<int>(rows.size()); ++row) {
    const size_t start = rows[static_cast<size_t>(row)].start;
    const size_t take = row + 1 < h ? rows[static_cast<size_t>(row)].length : std::min(width, t.text.size() - start);
    HotText part{t.text.substr(start, take), t.hot - static_cast<int>(start)};
    if (part.hot >= static_cast<int>(take)) part.hot = -1;
    int column = alignedStart(x, Width(), static_cast<int>(take), Alignment());
    drawHot(s, column, y + row, part, Width(), look.text, look.hot);
  }
}

void Label::activate() {
  if (Control* next = stopAfter(form(), *this)) next->SetFocus();
}

}  // namespace forms
