#include "platform/forms/controls/check_box.h"

#include "platform/forms/paint.h"

namespace forms {

using namespace detail;

void CheckBox::draw(screen::TextScreen& s, bool focused) const {
  constexpr uint8_t kTick = 0xFB;
  drawMarked(s, *this, focused, '[', Value() ? kTick : ' ', ']');
}

void CheckBox::toggle() {
  SetFocus();
  SetValue(Value() ? 0 : 1);
  fire(Click);
}

bool CheckBox::key(const term::KeyEvent& k) {
  if (k.keyCode != term::kKeySpace) return false;
  toggle();
  return true;
}

}  // namespace forms
