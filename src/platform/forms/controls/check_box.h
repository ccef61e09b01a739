#pragma once
// Check boxes: Value 0 or 1; space, a click or Alt with its hot key toggle it
// and run Click.
#include "platform/forms/controls/control.h"

namespace forms {

class CheckBox : public Control {
 public:
  CheckBox(Form& form, const LayoutRow& row) : Control(form, row) {}
  int Value() const { return b_.now.value; }
  void SetValue(int v) { b_.now.value = v ? 1 : 0; }

  void draw(screen::TextScreen& s, bool focused) const override;
  CursorPos cursor() const override { return {screenLeft() + 1, screenTop()}; }
  bool key(const term::KeyEvent& k) override;
  void activate() override { toggle(); }
  void press(const term::MouseEvent&) override { SetFocus(); }
  void release(const term::MouseEvent&) override { toggle(); }
  bool actsOnRelease() const override { return true; }
  void takeDesign() override { Control::takeDesign(), b_.take(); }
  void restoreDesign() override { Control::restoreDesign(), b_.restore(); }

 private:
  void toggle();
  struct State {
    int value = 0;
  };
  WithDesign<State> b_;
};

}  // namespace forms
