#pragma once
// Label: text left, right or centred, run onto its further rows at blanks or
// (Wrap::Chars) character by character. It takes no focus; Alt with its hot
// key moves the focus to the next control after it.
#include "platform/forms/controls/control.h"

namespace forms {

class Label : public Control {
 public:
  Label(Form& form, const LayoutRow& row) : Control(form, row), properties_(*this, {row.options.wrap}) {}
  Wrap WrapMode() const { return properties_.now.wrap; }
  void SetWrapMode(Wrap v) { properties_.now.wrap = v; }

  bool canFocus() const override { return false; }
  void draw(screen::TextScreen& s, bool focused) const override;
  void activate() override;

 private:
  struct State {
    Wrap wrap;
  };
  WithDesign<State> properties_;
};

}  // namespace forms
