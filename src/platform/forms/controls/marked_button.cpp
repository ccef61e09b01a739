/*
 * Draws the mark and its brackets in the first three columns and the caption from the fifth, with
 * the focus bar behind the caption alone.
 */
#include "platform/forms/controls/marked_button.h"

#include <algorithm>

#include "platform/forms/paint.h"

namespace forms {

using namespace detail;

void MarkedButton::draw(screen::TextScreen& s, bool focused) const {
  int x = screenLeft(), y = screenTop();
  uint8_t attr = plainAttr();
  s.fill(x, y, Width(), std::max(Height(), 1), ' ', attr);
  s.set(x, y, {marks_.open, attr});
  s.set(x + 1, y, {Value() ? marks_.mark : static_cast<uint8_t>(' '), attr});
  s.set(x + 2, y, {marks_.close, attr});
  const HotText caption = parseCaption(Caption());
  if (!focused) {
    Look look = captionLook(false);
    drawHot(s, x + 4, y, caption, Width() - 4, look.text, look.hot);
    return;
  }
  // The caption on a bar of the focus colours, a blank wide on each side.
  const uint8_t bar = focusAttr();
  // The bar starts at column 3, so Width() - 3 stops it at the right edge: a 5-letter caption
  // gives 7 columns at width 20, but 5 at width 8.
  const int barWidth = std::min(static_cast<int>(caption.text.size()) + 2, Width() - 3);
  s.fill(x + 3, y, barWidth, 1, ' ', bar);
  drawHot(s, x + 4, y, caption, barWidth - 1, bar, screen::makeAttr(standOut(bar & 0x0F), bar >> 4));
}

}  // namespace forms
