#pragma once
// What command buttons, check boxes and option buttons share: a mouse press
// takes the focus, and the release of that press over the control does what
// Alt with its hot key does (activate), so a user can still move away; while
// held over it, it looks pressed.
#include "platform/forms/controls/control.h"

namespace forms {

class Button : public Control {
 public:
  using Control::Control;
  void press(const term::MouseEvent&) override { SetFocus(); }
  void release(const term::MouseEvent&) override { activate(); }
  bool actsOnRelease() const override { return true; }
};

}  // namespace forms
