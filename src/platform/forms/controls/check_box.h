#pragma once
// Check boxes: Value 0 or 1; space, a click or Alt with its hot key toggle it
// and run Click.
#include "platform/forms/controls/marked_button.h"

namespace forms {

class CheckBox : public MarkedButton {
 public:
  CheckBox(Form& form, const LayoutRow& row) : MarkedButton(form, row, {'[', 0xFB, ']'}) {}
  void SetValue(int v) { value_.now = v ? 1 : 0; }

  bool key(const term::KeyEvent& k) override;
  void activate() override;  // toggles it
};

}  // namespace forms
