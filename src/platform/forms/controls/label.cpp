/*
 * Spreads a caption over the label's rows, each row drawing the slice that starts at pos, and
 * passes the hot key on to the stop after the label. Text left over after the last row is not
 * shown.
 */
#include "platform/forms/controls/label.h"

#include <algorithm>

#include "platform/forms/paint.h"

namespace forms {

using namespace detail;

void Label::draw(screen::TextScreen& s, bool /*focused*/) const {
  int x = screenLeft(), y = screenTop(), h = std::max(Height(), 1);
  s.fill(x, y, Width(), h, ' ', screen::makeAttr(ForeColor(), BackColor()));
  HotText t = parseCaption(Caption());
  Look look = captionLook(false);
  // Longer captions run on to the label's further rows: broken at blanks, or
  // (Wrap::Chars) filling every row to its end, blanks and all.
  const bool words = WrapMode() == Wrap::Words;
  size_t pos = 0;
  for (int row = 0; row < h && pos < t.text.size(); ++row) {
    size_t take = std::min(t.text.size() - pos, static_cast<size_t>(std::max(Width(), 0)));
    if (take == 0) break;
    if (words && row + 1 < h && pos + take < t.text.size()) {
      // The search includes the character just past the row, so a word that fills it exactly stays
      // whole: "hello world" at width 5 breaks at blank 5, and the next row starts at 6. A word
      // wider than the row is split at the width.
      size_t blank = t.text.rfind(' ', pos + take);
      if (blank != std::string::npos && blank > pos) take = blank - pos;
    }
    // The hot position is made relative to this row: negative when the letter lies on an earlier
    // row, and set to -1 below when it lies on a later one.
    HotText part{t.text.substr(pos, take), t.hot - static_cast<int>(pos)};
    if (part.hot >= static_cast<int>(take)) part.hot = -1;
    int start = alignedStart(x, Width(), static_cast<int>(take), Alignment());
    drawHot(s, start, y + row, part, Width(), look.text, look.hot);
    pos += take;
    while (words && pos < t.text.size() && t.text[pos] == ' ') ++pos;
  }
}

void Label::activate() {
  if (Control* next = stopAfter(form(), *this)) next->SetFocus();
}

}  // namespace forms
