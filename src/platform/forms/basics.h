#pragma once
// What form layouts and controls are made of: the kinds of control, one row of
// a layout table (with control arrays), and the properties every control and
// form has. Included through forms.h.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/non_copyable.h"

namespace forms {

class Form;
// Whether a form is of the class an event procedure is a member of.
using FormClassTest = bool (*)(const Form&);
namespace detail {
// Stops the program with a report: an event procedure of another form class was to run on this form.
[[noreturn]] void wrongFormClass(const Form& form);
}  // namespace detail

enum class Kind { CommandButton,
                  OptionButton,
                  CheckBox,
                  ListBox,
                  DriveList,
                  DirList,
                  Frame,
                  Label,
                  TextBox };
enum class Align { Left,
                   Right,
                   Center };
enum class Border { None,
                    Single };
// How a label runs a caption longer than one row onto its further rows:
// broken at blanks, or filling each row to its last column.
enum class Wrap { Words,
                  Chars };

// The index column of a layout row: -1 for a lone control, k for element k of
// an array declared row by row, or Array(n) for n elements at once.
struct Elements {
  constexpr Elements(int index) : first(index) {}  // NOLINT: a plain index reads best in tables
  int first;
  int count = 1;
  int rowStep = 1, colStep = 0;  // where element i+1 sits relative to element i
};
constexpr Elements Array(int count, int rowStep = 1, int colStep = 0) {
  Elements e(0);
  e.count = count, e.rowStep = rowStep, e.colStep = colStep;
  return e;
}

// The caption column: one text (nullptr for none), or one per array element.
class Captions {
 public:
  constexpr Captions(const char* one = nullptr) : one_(one) {}            // NOLINT
  constexpr Captions(std::span<const char* const> each) : each_(each) {}  // NOLINT
  template <size_t N>
  constexpr Captions(const char* const (&each)[N]) : each_(each) {}  // NOLINT
  template <size_t N>
  constexpr Captions(const std::array<const char*, N>& each) : each_(each) {}  // NOLINT
  const char* of(int element) const {
    if (each_.empty()) return one_;
    return static_cast<size_t>(element) < each_.size() ? each_[static_cast<size_t>(element)] : nullptr;
  }

 private:
  const char* one_ = nullptr;
  std::span<const char* const> each_;
};

// An event procedure named in a layout row or a menu item: a member function
// of the form class, for an array with the element's index first
// (&Dmppl::Command1_Click), or, for forms built in code, any callable taking
// the event's arguments. It is bound to its form when the form is declared.
// A member function of a class that is no form does not compile; one of
// another form class stops the program with a report
// when the form's design is taken, once it is built (or at the call, should
// that come first).
template <class... Args>
class Handler {
 public:
  Handler() = default;
  template <class F>
  requires std::is_base_of_v<Form, F>
  Handler(void (F::*proc)(Args...))  // NOLINT: tables name the member function alone
      : fits_(&isA<F>), call_([proc](Form& f, int, Args... a) { (as<F>(f).*proc)(a...); }) {}
  template <class F>
  requires std::is_base_of_v<Form, F>
  Handler(void (F::*proc)(int, Args...))  // NOLINT
      : fits_(&isA<F>), call_([proc](Form& f, int index, Args... a) { (as<F>(f).*proc)(index, a...); }) {}
  template <class C>
  requires std::is_invocable_v<const C&, Args...>
  Handler(C callable)  // NOLINT
      : call_([callable](Form&, int, Args... a) { callable(a...); }) {}

  explicit operator bool() const { return static_cast<bool>(call_); }
  // The test of the form class it needs; nullptr for a callable, which runs on any.
  FormClassTest formClassTest() const { return fits_; }
  // Runs it for the control of that element index (-1 for a lone control or a menu item).
  void operator()(Form& form, int index, Args... a) const { call_(form, index, a...); }
  // The event procedure of one control: its form and element index put in.
  std::function<void(Args...)> boundTo(Form& form, int index) const {
    if (!call_) return {};
    return [call = call_, &form, index](Args... a) { call(form, index, a...); };
  }

 private:
  template <class F>
  static bool isA(const Form& form) { return dynamic_cast<const F*>(&form) != nullptr; }
  template <class F>
  static F& as(Form& form) {
    if (auto* f = dynamic_cast<F*>(&form)) return *f;
    detail::wrongFormClass(form);
  }
  FormClassTest fits_ = nullptr;
  std::function<void(Form&, int, Args...)> call_;
};

// Design properties that only some kinds of control have, and the event
// procedures of the row's control (of every element, for an array).
struct Options {
  bool cancel = false;      // command button: the form's cancel button, pressed by Esc
  int maxLength = 0;        // text box: the most characters it takes; 0 = no limit
  Wrap wrap = Wrap::Words;  // label
  // Option button: the element chosen when the form is created (-1 for a lone button).
  std::optional<int> chosen = std::nullopt;
  Handler<> click = {}, dblClick = {};
  Handler<> change = {};            // drive and directory lists
  Handler<int&, int> keyDown = {};  // (KeyCode, Shift); setting KeyCode = 0 swallows the key
  Handler<> lostFocus = {};
};

// One row of a form's design-time layout. Coordinates are columns and rows in
// the container's interior (the form's client area, or a frame's inside).
struct LayoutRow {
  Kind kind;
  const char* name;       // "Command1"
  Elements index;         // -1, an element number, or Array(n)
  const char* container;  // name of the frame it sits in, or nullptr for the form
  int left, top, width, height;
  Captions caption;      // "&P l a y"; nullptr for none; a text box's is its Text
  int tabIndex;          // 0 = no tab stop (labels, frames still get an order for hot keys)
  int fg = -1, bg = -1;  // -1 = the form's colours
  Align align = Align::Left;
  Options options = {};
};

// What holds design parts: every control and form. Each WithDesign member
// registers with its holder as it is built, so taking and restoring the
// design reaches all of a class's state without the class listing it.
class DesignPart;
class DesignHolder : platform::NonCopyable {
 public:
  // The snapshot of the design (taken once when the form is built) and its
  // return on each later load.
  virtual void takeDesign();
  virtual void restoreDesign();

 protected:
  DesignHolder() = default;
  ~DesignHolder() = default;

 private:
  template <class>
  friend class WithDesign;
  std::vector<DesignPart*> parts_;
};

class DesignPart {
 public:
  virtual void take() = 0;
  virtual void restore() = 0;

 protected:
  ~DesignPart() = default;
};

// A class's own state, with a copy of it as it was designed.
template <class State>
class WithDesign final : public DesignPart, platform::NonCopyable {
 public:
  explicit WithDesign(DesignHolder& holder, State initial = {}) : now(std::move(initial)), designed_(now) {
    holder.parts_.push_back(this);
  }
  void take() override { designed_ = now; }
  void restore() override { now = designed_; }

  State now;

 private:
  State designed_;
};

inline void DesignHolder::takeDesign() {
  for (DesignPart* p : parts_) p->take();
}
inline void DesignHolder::restoreDesign() {
  for (DesignPart* p : parts_) p->restore();
}

// The properties forms and controls share: caption, place, size and colours.
class CommonProperties : public DesignHolder {
 public:
  const std::string& Caption() const { return properties_.now.caption; }
  void SetCaption(std::string caption) { properties_.now.caption = std::move(caption); }
  int Left() const { return properties_.now.left; }
  int Top() const { return properties_.now.top; }
  int Width() const { return properties_.now.width; }
  int Height() const { return properties_.now.height; }
  void SetLeft(int v) { properties_.now.left = v; }
  void SetTop(int v) { properties_.now.top = v; }
  void SetWidth(int v) { properties_.now.width = v; }
  void SetHeight(int v) { properties_.now.height = v; }
  void Move(int left, int top, int width, int height) { SetLeft(left), SetTop(top), SetWidth(width), SetHeight(height); }
  int ForeColor() const { return properties_.now.fg; }
  void SetForeColor(int v) { properties_.now.fg = v; }
  int BackColor() const { return properties_.now.bg; }
  void SetBackColor(int v) { properties_.now.bg = v; }

 protected:
  CommonProperties(std::string caption, int left, int top, int width, int height, int fg, int bg)
      : properties_(*this, {std::move(caption), left, top, width, height, fg, bg}) {}
  ~CommonProperties() = default;

 private:
  struct State {
    std::string caption;
    int left, top, width, height;
    int fg, bg;
  };
  WithDesign<State> properties_;
};

}  // namespace forms
