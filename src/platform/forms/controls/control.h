#pragma once
// What every control is: its properties and events for the form's code, and
// the members the engine calls to draw it and hand it keys and the mouse. Each
// kind of control is a class of its own in this folder.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/forms/basics.h"
#include "platform/screen/text_screen.h"
#include "platform/terminal/events.h"

namespace forms {

class Form;

// A rectangle of cells on the screen.
struct Box {
  int left, top, width, height;
  bool contains(int col, int row) const {
    return col >= left && col < left + width && row >= top && row < top + height;
  }
};

// Where the text cursor stands.
struct CursorPos {
  int col, row;
};

class Control : public CommonProperties {
 public:
  Control(Form& form, const LayoutRow& row);
  virtual ~Control();

  const std::string& Name() const { return name_; }
  int Index() const { return index_; }  // element of its array, -1 for a lone control
  Form& form() const { return form_; }
  Control* container() const { return container_; }

  // Properties (and those of CommonProperties).
  bool Enabled() const { return properties_.now.enabled; }
  void SetEnabled(bool v) { properties_.now.enabled = v; }
  bool Visible() const { return properties_.now.visible; }
  void SetVisible(bool v) { properties_.now.visible = v; }
  Align Alignment() const { return properties_.now.align; }
  void SetAlignment(Align v) { properties_.now.align = v; }
  int TabIndex() const { return properties_.now.tabIndex; }
  void SetTabIndex(int v) { properties_.now.tabIndex = v; }

  void SetFocus();
  bool hasFocus() const;

  // Events. KeyDown's handler may set keyCode = 0 to swallow the key; Change
  // runs for drive and directory lists.
  std::function<void()> Click;
  std::function<void()> DblClick;
  std::function<void(int& keyCode, int shift)> KeyDown;
  std::function<void()> LostFocus;
  std::function<void()> Change;

  // --- The engine's side ----------------------------------------------------
  // Place on the screen, and the state including the frame it sits in.
  int screenLeft() const;
  int screenTop() const;
  Box screenBox() const;  // at least one row high
  bool effectivelyVisible() const;
  bool effectivelyEnabled() const;
  // Whether it can take the focus now, and whether Tab stops on it.
  virtual bool canFocus() const;
  virtual bool isTabStop() const { return canFocus(); }
  // Esc presses the form's cancel button.
  virtual bool isCancelButton() const { return false; }
  // Typed characters are text to it (an eight-bit Meta chord is then its character).
  virtual bool takesText() const { return false; }

  virtual void draw(screen::TextScreen& s, bool focused) const = 0;
  // Where the text cursor stands while it has the focus.
  virtual CursorPos cursor() const { return {screenLeft(), screenTop()}; }
  // Its own meaning of a key (after KeyDown); false when it has none.
  virtual bool key(const term::KeyEvent&) { return false; }
  // What Alt with its hot key does: by default it takes the focus.
  virtual void activate() { SetFocus(); }
  // A left press on it (it is enabled), the release of that press over it
  // (buttons, option buttons and check boxes act then, so a user can still
  // move away), the wheel over it, pasted text.
  virtual void press(const term::MouseEvent&) {}
  virtual void release(const term::MouseEvent&) {}
  // The pointer moving with the press held, wherever it is (a text box
  // selects by it), and where the button came up.
  virtual void drag(const term::MouseEvent&) {}
  // Pressed with the mouse and the pointer still over it; a control that acts
  // on the release then looks pressed.
  bool held() const;
  virtual bool actsOnRelease() const { return false; }
  virtual void scroll(int /*delta*/) {}
  virtual void paste(std::string_view) {}

  // Caption colours: greyed when disabled, brighter when focused.
  struct Look {
    uint8_t text, hot;
  };
  Look captionLook(bool focused) const;
  uint8_t plainAttr() const;  // its colours, greyed when disabled

 private:
  friend class Form;
  Form& form_;
  std::string name_;
  int index_;
  Control* container_ = nullptr;
  struct State {
    bool enabled = true, visible = true;
    Align align = Align::Left;
    int tabIndex = 0;
  };
  WithDesign<State> properties_;
};

}  // namespace forms
