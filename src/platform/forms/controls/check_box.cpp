/*
 * Flips a check box between 0 and 1, with space going through activate.
 */
#include "platform/forms/controls/check_box.h"

#include "platform/forms/internal.h"

namespace forms {

using namespace detail;

void CheckBox::activate() {
  SetFocus();
  SetValue(Value() ? 0 : 1);
  // Last, so a Click procedure reads the new Value.
  fire(Click);
}

bool CheckBox::key(const term::KeyEvent& k) {
  if (k.keyCode != term::kKeySpace) return false;
  activate();
  return true;
}

}  // namespace forms
