/*
 * Draws a filled box with the caption set into its top border, and passes its hot key on to a
 * control inside, since the frame itself takes no focus.
 */
#include "platform/forms/controls/frame.h"

#include "platform/forms/paint.h"

namespace forms {

using namespace detail;

void Frame::draw(screen::TextScreen& s, bool /*focused*/) const {
  int x = screenLeft(), y = screenTop();
  uint8_t attr = screen::makeAttr(ForeColor(), BackColor());
  s.fill(x, y, Width(), Height(), ' ', attr);
  drawBox(s, x, y, Width(), Height(), attr);
  HotText t = parseCaption(Caption());
  // Without this, the two padding blanks would cut a gap in the border.
  if (t.text.empty()) return;
  Look look = captionLook(false);
  // The leading blank moves the hot letter one to the right; -1, for none, must stay -1.
  HotText padded{" " + t.text + " ", t.hot >= 0 ? t.hot + 1 : -1};
  drawHot(s, x + 1, y, padded, Width() - 2, look.text, look.hot);
}

void Frame::activate() {
  if (Control* inside = firstStopInside(form(), *this)) inside->SetFocus();
}

}  // namespace forms
