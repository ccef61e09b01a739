#pragma once
// Frame: a box with a caption that holds other controls (an option group).
// It takes no focus; Alt with its hot key moves into it.
#include "platform/forms/controls/control.h"

namespace forms {

class Frame : public Control {
 public:
  using Control::Control;

  bool canFocus() const override { return false; }
  void draw(screen::TextScreen& s, bool focused) const override;
  void activate() override;
};

}  // namespace forms
