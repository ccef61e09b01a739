#pragma once
// Option buttons: one chosen per container (its group). Value is -1 (chosen)
// or 0. Setting Value from the program does not run Click; the user's choice
// (space, the arrows within the group, a click, Alt with its hot key) does.
#include <vector>

#include "platform/forms/controls/marked_button.h"

namespace forms {

class OptionButton : public MarkedButton {
 public:
  OptionButton(Form& form, const LayoutRow& row) : MarkedButton(form, row, {'(', 0x07, ')'}) {}
  void SetValue(int v);  // -1 clears the others in the same container

  // The buttons of its group: those with a tab index in tab order, then the others.
  std::vector<OptionButton*> group() const;

  // Tab stops only on the chosen button of its group, or on the first usable
  // one when none is chosen.
  bool isTabStop() const override;
  bool key(const term::KeyEvent& k) override;
  void activate() override;  // chooses it
};

}  // namespace forms
