#pragma once
// Text box: one line of text edited in place (insert or overwrite, the
// engine's Insert key state), scrolled sideways to keep the insertion point in
// view; a box three rows high or more has a border round its line.
#include <string>

#include "platform/forms/controls/control.h"

namespace forms {

class TextBox : public Control {
 public:
  TextBox(Form& form, const LayoutRow& row) : Control(form, row), t_(*this, {"", 0, row.options.maxLength, 0}) {}
  const std::string& Text() const { return t_.now.text; }
  void SetText(std::string text);  // the insertion point goes to its end when it was past it
  int SelStart() const { return t_.now.selStart; }
  void SetSelStart(int i);         // the insertion point, 0 to the text's length
  int MaxLength() const { return t_.now.maxLength; }
  void SetMaxLength(int n) { t_.now.maxLength = n; }  // 0 = no limit

  bool takesText() const override { return true; }
  void draw(screen::TextScreen& s, bool focused) const override;
  CursorPos cursor() const override;
  bool key(const term::KeyEvent& k) override;
  void press(const term::MouseEvent& m) override;
  void paste(std::string_view text) override;  // line breaks dropped

 private:
  Box field() const;  // the line the text shows on
  void scrollIntoView();
  void insert(std::string_view text);
  struct State {
    std::string text;
    int selStart;
    int maxLength;
    int scroll;  // first character shown
  };
  WithDesign<State> t_;
};

}  // namespace forms
