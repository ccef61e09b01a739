/*
 * Draws the bracketed mark in the first three cells, leaves one blank and gives the caption the
 * remaining width. The characters come from the derived class; a Value other than 0 makes the mark
 * show.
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
  Look look = captionLook(focused);
  drawHot(s, x + 4, y, parseCaption(Caption()), Width() - 4, look.text, look.hot);
}

}  // namespace forms
