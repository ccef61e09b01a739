#pragma once
// What the list box, the directory list and the drive list's drop-down share:
// lines shown from a top line on, one highlighted (in inverse colours, in the
// focus colours and inside a double border while it has the focus), a scroll
// bar when they do not all fit, the moving keys (arrows, PgUp, PgDn, Home, End,
// a first letter), the wheel and presses on lines and on the scroll bar.
#include <string>

#include "platform/forms/controls/control.h"

namespace forms {

class ScrollingList : public Control {
 public:
  using Control::Control;
  int ListCount() const { return lineCount(); }
  int TopIndex() const { return top_.now; }

  void draw(screen::TextScreen& s, bool focused) const override;
  CursorPos cursor() const override;
  bool key(const term::KeyEvent& k) override;
  void press(const term::MouseEvent& m) override;
  void release(const term::MouseEvent& m) override;
  void drag(const term::MouseEvent& m) override;  // the scroll bar's thumb
  void scroll(int delta) override;

 protected:
  // The lines, the highlighted one (-1 for none) and moving it there (clamped;
  // the list scrolls to show it).
  virtual int lineCount() const = 0;
  virtual std::string lineText(int i) const = 0;
  // The text whose first letter a typed letter looks for.
  virtual std::string searchText(int i) const { return lineText(i); }
  virtual int highlighted() const = 0;
  virtual void moveTo(int i, bool byUser) = 0;
  // A double press on a line.
  virtual void lineDoubleClicked() {}

  // Where the lines show: inside its single-line border when the control is
  // at least three rows high, otherwise its whole area.
  virtual Box linesArea() const;
  bool hasBorder() const;
  int rows() const { return linesArea().height; }
  // The new highlight for a moving key or a first letter; -2 when the key is neither.
  int lineForKey(const term::KeyEvent& k) const;
  // Keeps line i in view and the top line within the list.
  void showLine(int i);
  void setTop(int top) { top_.now = top; }
  // How far a press on the scroll bar of area a at row scrolls: a line on
  // its arrows, a page on its track.
  static int scrollBarStep(int row, const Box& a);
  // Draws the lines into area: the highlight at index selected in inverse
  // colours, or in the focus colours while the list has the focus.
  void drawLines(screen::TextScreen& s, const Box& area, bool border, int selected, bool focused) const;

 private:
  // The line under a mouse position, or -1 (border, scroll bar, past the end).
  int lineAt(const term::MouseEvent& m) const;
  WithDesign<int> top_{*this};
  int doublePressed_ = -1;  // the line pressed twice, whose release is the double click
  bool draggingThumb_ = false;
};

}  // namespace forms
