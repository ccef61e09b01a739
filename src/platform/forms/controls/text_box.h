#pragma once
// Text box: one line of text edited in place (insert or overwrite, the
// engine's Insert key state), scrolled sideways to keep the insertion point in
// view; a box three rows high or more has a border round its line. A selection
// runs from an anchor to the insertion point: Shift with the moving keys or a
// drag of the mouse makes it, a double click takes a word, typing or pasting
// replaces it, and Shift+Del, Ctrl+Ins and Shift+Ins cut, copy and paste
// through the engine's clipboard. The focused box shows it inverted.
#include <string>
#include <string_view>

#include "platform/forms/controls/control.h"

namespace forms {

class TextBox : public Control {
 public:
  TextBox(Form& form, const LayoutRow& row) : Control(form, row), properties_(*this, {"", 0, 0, row.options.maxLength, 0}) {}
  const std::string& Text() const { return properties_.now.text; }
  void SetText(std::string text);  // no selection; the insertion point goes to the end when it was past it
  // The selection's start and length; with none, the insertion point and 0.
  int SelStart() const;
  void SetSelStart(int i);  // the insertion point, 0 to the text's length; no selection
  int SelLength() const;
  void SetSelLength(int n);  // selects n characters from SelStart (as many as there are)
  std::string SelText() const;
  void SetSelText(std::string_view text);  // replaces the selection; the insertion point after it
  int MaxLength() const { return properties_.now.maxLength; }
  void SetMaxLength(int n) { properties_.now.maxLength = n; }  // 0 = no limit

  bool takesText() const override { return true; }
  void draw(screen::TextScreen& s, bool focused) const override;
  CursorPos cursor() const override;
  bool key(const term::KeyEvent& k) override;
  void press(const term::MouseEvent& m) override;
  void drag(const term::MouseEvent& m) override;
  void paste(std::string_view text) override;  // line breaks dropped

 private:
  Box field() const;  // the line the text shows on
  int length() const { return static_cast<int>(properties_.now.text.size()); }
  int charAt(int col) const;  // the text position under a screen column
  void scrollIntoView();
  void moveTo(int pos, bool extend);  // the insertion point; the anchor follows unless extending
  bool moveKey(const term::KeyEvent& k);
  bool clipboardKey(const term::KeyEvent& k);
  void eraseSelection();
  void selectWordAt(int pos);
  void insert(std::string_view text);  // typed or pasted: MaxLength holds, overwrite applies
  struct State {
    std::string text;
    int caret;   // the insertion point
    int anchor;  // the selection's other end; equal to caret when nothing is selected
    int maxLength;
    int scroll;  // first character shown
  };
  WithDesign<State> properties_;
  int pointerCol_ = -1;  // where the mouse last pressed or dragged
};

}  // namespace forms
