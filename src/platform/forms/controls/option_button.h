#pragma once
// Option buttons: one chosen per container (its group). Value is -1 (chosen)
// or 0. Setting Value from the program does not run Click; the user's choice
// (space, the arrows within the group, a click, Alt with its hot key) does.
#include <vector>

#include "platform/forms/controls/control.h"

namespace forms {

class OptionButton : public Control {
 public:
  OptionButton(Form& form, const LayoutRow& row) : Control(form, row) {}
  int Value() const { return o_.now.value; }
  void SetValue(int v);  // -1 clears the others in the same container

  // The buttons of its group: those with a tab index in tab order, then the others.
  std::vector<OptionButton*> group() const;

  // Tab stops only on the chosen button of its group, or on the first usable
  // one when none is chosen.
  bool isTabStop() const override;
  void draw(screen::TextScreen& s, bool focused) const override;
  CursorPos cursor() const override { return {screenLeft() + 1, screenTop()}; }
  bool key(const term::KeyEvent& k) override;
  void activate() override { choose(); }
  void press(const term::MouseEvent&) override { SetFocus(); }
  void release(const term::MouseEvent&) override { choose(); }
  bool actsOnRelease() const override { return true; }
  void takeDesign() override { Control::takeDesign(), o_.take(); }
  void restoreDesign() override { Control::restoreDesign(), o_.restore(); }

 private:
  void choose();
  struct State {
    int value = 0;
  };
  WithDesign<State> o_;
};

}  // namespace forms
