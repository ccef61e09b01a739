#pragma once
// Check boxes and option buttons: a mark in brackets that shows Value, a
// blank, then the caption; the cursor stands on the mark.
#include <cstdint>

#include "platform/forms/controls/button.h"

namespace forms {

class MarkedButton : public Button {
 public:
  int Value() const { return value_.now; }

  void draw(screen::TextScreen& s, bool focused) const override;
  CursorPos cursor() const override { return {screenLeft() + 1, screenTop()}; }

 protected:
  // The brackets, and the mark shown while Value is not 0.
  struct Marks {
    uint8_t open, mark, close;
  };
  MarkedButton(Form& form, const LayoutRow& row, Marks marks) : Button(form, row), marks_(marks) {}
  WithDesign<int> value_{*this};

 private:
  Marks marks_;
};

}  // namespace forms
