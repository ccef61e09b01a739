/*
 * Draws a push button as a box or a single row and fires Click when it is pressed. Drawing and
 * text cursor share captionRow and captionLeft, so both agree on where the caption stands.
 */
#include "platform/forms/controls/command_button.h"

#include <algorithm>

#include "platform/forms/paint.h"

namespace forms {

using namespace detail;

CommandButton::CommandButton(Form& form, const LayoutRow& row) : Button(form, row), properties_(*this, {row.options.cancel}) {}

int CommandButton::captionRow() const { return Height() >= 3 ? screenTop() + Height() / 2 : screenTop(); }

// With 12 columns and a text of 4, inner is 10 and the offset 1 + 3; a text longer than inner
// starts right after the left end.
int CommandButton::captionLeft() const {
  int inner = Width() - 2;
  int len = std::min(static_cast<int>(parseCaption(Caption()).text.size()), inner);
  return screenLeft() + 1 + (inner - len) / 2;
}

// A boxed button (three rows or more) draws a double border when focused, and
// pointers beside its caption where they fit; a one-row button shows < > at
// its ends, or pointers when focused.
void CommandButton::draw(screen::TextScreen& s, bool focused) const {
  int x = screenLeft(), y = screenTop(), w = Width(), h = std::max(Height(), 1);
  uint8_t attr = plainAttr();
  s.fill(x, y, w, h, ' ', attr);
  Look look = captionLook(focused);
  if (h >= 3) {
    drawBox(s, x, y, w, h, focused ? look.text : attr, focused ? kDouble : kSingle);
    const int len = static_cast<int>(parseCaption(Caption()).text.size());
    const int left = captionLeft() - 2, right = captionLeft() + len + 1;
    // Pointers that would land on the border are left out: 12 columns with a text of 8 put left on
    // x itself.
    if (focused && left > x && right < x + w - 1) {
      s.set(left, captionRow(), {kFocusLeft, look.text});
      s.set(right, captionRow(), {kFocusRight, look.text});
    }
  } else {
    s.set(x, y, {focused ? kFocusLeft : static_cast<uint8_t>('<'), attr});
    s.set(x + w - 1, y, {focused ? kFocusRight : static_cast<uint8_t>('>'), attr});
  }
  drawHot(s, captionLeft(), captionRow(), parseCaption(Caption()), w - 2, look.text, look.hot);
}

CursorPos CommandButton::cursor() const {
  return {captionLeft() + std::max(parseCaption(Caption()).hot, 0), captionRow()};
}

bool CommandButton::key(const term::KeyEvent& k) {
  if (k.keyCode != term::kKeyReturn && k.keyCode != term::kKeySpace) return false;
  fire(Click);
  return true;
}

void CommandButton::activate() {
  SetFocus();
  // SetFocus does nothing on a hidden or disabled button, so Click must wait for hasFocus.
  if (hasFocus()) fire(Click);
}

}  // namespace forms
