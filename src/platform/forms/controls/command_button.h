#pragma once
// Command button: Enter, space, a click (on the release, over it; pressed look
// while held) or Alt with its hot key press it (Click).
// One of a form's buttons may be its cancel button, which Esc presses.
#include "platform/forms/controls/button.h"

namespace forms {

class CommandButton : public Button {
 public:
  CommandButton(Form& form, const LayoutRow& row);
  bool Cancel() const { return properties_.now.cancel; }
  void SetCancel(bool v) { properties_.now.cancel = v; }

  bool isCancelButton() const override { return Cancel(); }
  void draw(screen::TextScreen& s, bool focused) const override;
  CursorPos cursor() const override;
  bool key(const term::KeyEvent& k) override;
  void activate() override;

 private:
  int captionRow() const;   // boxed buttons centre their caption vertically
  int captionLeft() const;  // the caption centred between the ends
  struct State {
    bool cancel;
  };
  WithDesign<State> properties_;
};

}  // namespace forms
