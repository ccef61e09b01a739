#pragma once
// A small text-mode forms engine in the manner of classic DOS forms packages:
// forms hold controls; the engine owns the focus, routes keys and mouse events,
// draws every shown form into the text screen and runs modal loops.
//
// ---------------------------------------------------------------------------
// Writing a form
// ---------------------------------------------------------------------------
// 1. Derive from forms::Form and declare the design-time layout in one table
//    (LayoutRow; columns and rows inside the container). A row with Array(n)
//    in its index column declares a control array: elements 0..n-1, each one
//    row lower (Array(n, rowStep, colStep) for another spacing) and one tab
//    stop later; its caption column may name one caption per element.
//
//      constexpr const char* kSetCaptions[] = {"Set DMP", "Set P669", ...};
//      const std::vector<forms::LayoutRow> kLayout = {
//        // kind                 name        index     container col row  w  h  caption          tab
//        {Kind::Frame,          "Frame2",   -1,        nullptr,   2, 11, 29, 11, "&Setup Players", 11},
//        {Kind::CommandButton,  "Command1", Array(9),  "Frame2",  1,  0, 25,  1, kSetCaptions,     12},
//        {Kind::TextBox,        "Text1",    Array(19), nullptr,  20,  2, 44,  1, nullptr,           1,
//         15, 1, Align::Left, {.maxLength = 64}},
//        {Kind::Label,          "Label2",   -1,        nullptr,   2, 20, 20,  3, "",                0,
//         -1, -1, Align::Left, {.wrap = Wrap::Chars}},   // fills its rows character by character
//        {Kind::CommandButton,  "Command3", -1,        nullptr,  40, 22, 10,  1, "&Cancel",         30,
//         -1, -1, Align::Left, {.cancel = true}},        // Esc presses it
//      };
//
// 2. In the constructor: declare(kLayout), then bind the event procedures.
//    A handler of an array takes the element's index first; a lone control's
//    handler takes none. A KeyDown handler swallows the key by setting
//    KeyCode = 0 (the control then does nothing with it).
//
//      Dmppl::Dmppl() : Form("Dmppl", "DMP Settings") {
//        SetWidth(67); SetHeight(25); SetBorderStyle(Border::None);
//        declare(kLayout);
//        onClick("Command1", &Dmppl::Command1_Click);       // void Command1_Click(int Index)
//        onClick("Command3", &Dmppl::Command3_Click);       // void Command3_Click()
//        onKeyDown("Text1", &Dmppl::Text1_KeyDown);         // void Text1_KeyDown(int Index, int& KeyCode, int Shift)
//        onLostFocus("Text1", &Dmppl::Text1_LostFocus);     // void Text1_LostFocus(int Index)
//      }
//      forms::TextBox& Text1(int i) const { return get<forms::TextBox>("Text1", i); }
//
//    Events: onClick, onDblClick, onChange (drive and directory lists), onKeyDown,
//    onLostFocus. Form_Load is a virtual member: override it.
//
// 3. Properties are accessor pairs, on every control and on forms alike:
//    X() reads, SetX(v) writes (Caption, Text, Value, ListIndex, Path, Drive,
//    Enabled, Visible, Left, Top, Width, Height, ForeColor, BackColor, ...).
//    Setting a property from the program runs no event, except SetPath of a
//    directory list, which runs Change (as the user's choice would).
//
// 4. The program's forms have one owner: forms::Get<Dmppl>() is the run's one
//    Dmppl, built on first use; nothing has to be listed anywhere else. Show it
//    modally with Get<Dmppl>().Show(true): Show loads it (Form_Load runs, each
//    load starting from the design of the layout table) and returns after the
//    form was unloaded (Unload() from its Accept and Cancel handlers).
//    forms::Built<F>() is the form if it was built (F may be only declared).
//    A control named as the program's text names it ("OPTION1", element k) is
//    found by form.ControlNamed("OPTION1", k): any case; no match stops the
//    program with a report naming form and control.
//
// 5. The screens' shared helpers live in core/qormbas.h: Clean (JunkChars off),
//    CleanField, SaveConfigOrReport, ReportMissingDirectory ("Directory X does
//    not exist!") and ReportMissingFile ("X does not exist!"), both optionally
//    moving the focus to the offending box after OK, and CentreForm.
//
// Tests run forms headless (platform/forms/headless.h): a script of keys and
// clicks, the text screen's cells read back.
// ---------------------------------------------------------------------------
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/text_screen.h"
#include "platform/terminal/events.h"

namespace forms {

class Form;
class Control;
namespace detail { struct Access; struct Design; struct FormDesign; }

enum class Kind { CommandButton, OptionButton, CheckBox, ListBox, DriveList, DirList, Frame, Label, TextBox };
enum class Align { Left, Right, Center };
enum class Border { None, Single };
// How a label runs a caption longer than one row onto its further rows:
// broken at blanks, or filling each row to its last column.
enum class Wrap { Words, Chars };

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
  constexpr Captions(const char* one = nullptr) : one_(one) {}  // NOLINT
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

// Design properties that only some kinds of control have.
struct Options {
  bool cancel = false;      // command button: the form's cancel button, pressed by Esc
  int maxLength = 0;        // text box: the most characters it takes; 0 = no limit
  Wrap wrap = Wrap::Words;  // label
};

// One row of a form's design-time layout. Coordinates are columns and rows in
// the container's interior (the form's client area, or a frame's inside).
struct LayoutRow {
  Kind kind;
  const char* name;        // "Command1"
  Elements index;          // -1, an element number, or Array(n)
  const char* container;   // name of the frame it sits in, or nullptr for the form
  int left, top, width, height;
  Captions caption;        // "&P l a y"; nullptr for none
  int tabIndex;            // 0 = no tab stop (labels, frames still get an order for hot keys)
  int fg = -1, bg = -1;    // -1 = the form's colours
  Align align = Align::Left;
  Options options = {};
};

// The properties forms and controls share: caption, place, size and colours.
class CommonProperties {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { left_ = v; }
  void SetTop(int v) { top_ = v; }
  void SetWidth(int v) { width_ = v; }
  void SetHeight(int v) { height_ = v; }
  void Move(int left, int top, int width, int height) { left_ = left, top_ = top, width_ = width, height_ = height; }
  int ForeColor() const { return fg_; }
  void SetForeColor(int v) { fg_ = v; }
  int BackColor() const { return bg_; }
  void SetBackColor(int v) { bg_ = v; }

 protected:
  CommonProperties(std::string caption, int left, int top, int width, int height, int fg, int bg)
      : caption_(std::move(caption)), left_(left), top_(top), width_(width), height_(height), fg_(fg), bg_(bg) {}

 private:
  std::string caption_;
  int left_, top_, width_, height_;
  int fg_, bg_;
};

class Control : public CommonProperties {
 public:
  Control(Form& form, const LayoutRow& row);
  virtual ~Control() = default;

  Kind kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  int Index() const { return index_; }  // element of its array, -1 for a lone control
  Form& form() const { return form_; }
  Control* container() const { return container_; }

  // Properties (and those of CommonProperties).
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  Align Alignment() const { return align_; }
  void SetAlignment(Align v) { align_ = v; }
  int TabIndex() const { return tabIndex_; }
  void SetTabIndex(int v) { tabIndex_ = v; }

  void SetFocus();
  bool hasFocus() const;

  // Events. KeyDown's handler may set keyCode = 0 to swallow the key; Change
  // runs for drive and directory lists.
  std::function<void()> Click;
  std::function<void()> DblClick;
  std::function<void(int& keyCode, int shift)> KeyDown;
  std::function<void()> LostFocus;
  std::function<void()> Change;

 private:
  friend class Form;
  friend struct detail::Access;
  std::shared_ptr<detail::Design> design_;  // the state a fresh load starts from
  Form& form_;
  Kind kind_;
  std::string name_;
  int index_;
  Control* container_ = nullptr;
  bool enabled_ = true, visible_ = true;
  Align align_;
  int tabIndex_;
};

class CommandButton : public Control {
 public:
  CommandButton(Form& form, const LayoutRow& row) : Control(form, row), cancel_(row.options.cancel) {}
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
 private:
  bool cancel_;
};

class Frame : public Control { public: using Control::Control; };

class Label : public Control {
 public:
  Label(Form& form, const LayoutRow& row) : Control(form, row), wrap_(row.options.wrap) {}
  Wrap WrapMode() const { return wrap_; }
  void SetWrapMode(Wrap v) { wrap_ = v; }
 private:
  Wrap wrap_;
};

// Option buttons: one chosen per container. Value is -1 (chosen) or 0.
// Setting Value from the program does not run Click; the user's choice does.
class OptionButton : public Control {
 public:
  using Control::Control;
  int Value() const { return value_; }
  void SetValue(int v);  // -1 clears the others in the same container
 private:
  friend struct detail::Access;
  int value_ = 0;
};

// Check boxes: Value 0 or 1; space toggles and runs Click.
class CheckBox : public Control {
 public:
  using Control::Control;
  int Value() const { return value_; }
  void SetValue(int v) { value_ = v ? 1 : 0; }
 private:
  int value_ = 0;
};

class ListBox : public Control {
 public:
  using Control::Control;
  void AddItem(std::string item);
  void RemoveItem(int i);
  void Clear();
  const std::string& List(int i) const;
  int ListCount() const { return static_cast<int>(items_.size()); }
  int ListIndex() const { return listIndex_; }
  void SetListIndex(int i);  // -1 for none; scrolls it into view
  int TopIndex() const { return top_; }
  const std::vector<std::string>& items() const { return items_; }
 private:
  friend class Form;
  friend struct detail::Access;
  std::vector<std::string> items_;
  int listIndex_ = -1;
  int top_ = 0;
};

class TextBox : public Control {
 public:
  TextBox(Form& form, const LayoutRow& row) : Control(form, row), maxLength_(row.options.maxLength) {}
  const std::string& Text() const { return text_; }
  void SetText(std::string text);     // the insertion point goes to its end when it was past it
  int SelStart() const { return selStart_; }
  void SetSelStart(int i);            // the insertion point, 0 to the text's length
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int n) { maxLength_ = n; }  // 0 = no limit
 private:
  friend struct detail::Access;
  std::string text_;
  int selStart_ = 0;
  int maxLength_;
  int scroll_ = 0;   // first character shown (horizontal scrolling)
};

// Drive list: one line showing the drive; drops down to choose among the mapped
// drives. Drive is "c:" style (the letter lower case).
// Change runs when the user picks a drive; SetDrive from the program does not.
class DriveList : public Control {
 public:
  using Control::Control;
  const std::string& Drive() const { return drive_; }
  void SetDrive(const std::string& d);  // "D:\MODS", "d:" or "D" all name drive d:
 private:
  friend struct detail::Access;
  std::string drive_ = "c:";
};

// The "c:" form of the drive a DOS path or drive letter names; empty when the
// text does not start with a letter.
std::string DriveText(std::string_view pathOrLetter);

// Directory list: the path from the root to the shown directory, then its
// subdirectories. Path is a DOS path (C:\MODS). SetPath always runs Change.
class DirList : public Control {
 public:
  using Control::Control;
  const std::string& Path() const { return path_; }
  void SetPath(const std::string& dosPath);  // resolves relative forms and "C:" (that drive's current dir)
  int ListIndex() const { return listIndex_; }  // highlighted entry
  void SetListIndex(int i);                     // scrolls it into view

  // One line of the list: the open directories from the root down to Path,
  // then Path's subdirectories.
  struct Entry {
    std::string name;   // "C:\" for the root, else the 8.3 name
    std::string path;   // the full DOS path it opens
    int depth = 0;      // indentation level
    bool open = false;  // part of the path (open folder) or a subdirectory
  };
  int ListCount() const { return static_cast<int>(entries_.size()); }
  const std::string& List(int i) const { return entry(i).path; }  // the full path entry i opens
  const Entry& entry(int i) const;
  void Refresh();     // reads the subdirectories again
  int TopIndex() const { return top_; }
 private:
  friend class Form;
  friend struct detail::Access;
  std::string path_;
  std::vector<Entry> entries_;
  int listIndex_ = 0;
  int top_ = 0;
};

// A menu item or title; a caption of "-" is a separator.
struct MenuItem {
  std::string name;       // "mnuExit"
  std::string caption;    // "E&xit"
  std::string shortcut;   // "Ctrl+I" shown at the right end; empty for none
  int shortcutKey = 0;    // the VB key code with kCtrl, e.g. 'I'
  std::function<void()> Click;
  std::vector<MenuItem> items;  // for titles
  bool Enabled = true;
};

class Form : public CommonProperties {
 public:
  Form(std::string name, std::string caption);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Design-time declaration, called from the derived form's constructor.
  void declare(const std::vector<LayoutRow>& rows);
  void setMenu(std::vector<MenuItem> titles);
  // A menu title or item by name (to enable, disable or re-caption it); nullptr if absent.
  MenuItem* findMenu(std::string_view name);

  // Controls by name and index (index -1 for a lone control); nullptr if absent.
  Control* find(std::string_view name, int index = -1) const;
  // The same, for a control the program knows exists: a miss stops the program
  // with a report (a misspelt name is a programming error).
  template <class T> T& get(std::string_view name, int index = -1) const {
    return static_cast<T&>(*mustFind(name, index));
  }
  // A control named as the program's text names it: "OPTION1", element k; any case.
  Control& ControlNamed(std::string_view name, int index = -1) const;
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

  // Properties (and those of CommonProperties).
  const std::string& Name() const { return name_; }
  Border BorderStyle() const { return border_; }
  void SetBorderStyle(Border v) { border_ = v; }
  bool TitleBar() const { return titleBar_; }   // a title bar on the top border row (forms with a border)
  void SetTitleBar(bool v) { titleBar_ = v; }
  bool Shadow() const { return shadow_; }       // a one-cell shadow right of and below the form
  void SetShadow(bool v) { shadow_ = v; }

  // Life cycle, as in VB: Load runs Form_Load once; Show(modal) loads if needed and
  // (modal) runs a nested event loop until the form is unloaded.
  virtual void Form_Load() {}
  void Load();
  void Show(bool modal = false);
  void Hide();
  void Unload();
  void Cls();
  bool loaded() const { return loaded_; }
  bool shown() const { return shown_; }

  Control* focused() const { return focus_; }

  // The client area's position on the screen (inside border, below the menu bar).
  int clientLeft() const;
  int clientTop() const;

 protected:
  // Binding event procedures to every element of a control array (the handler
  // takes the index first) or to a lone control (the handler takes no index).
  template <class F> void onClick(std::string_view name, void (F::*h)()) { bind(name, &Control::Click, h); }
  template <class F> void onClick(std::string_view name, void (F::*h)(int)) { bind(name, &Control::Click, h); }
  template <class F> void onDblClick(std::string_view name, void (F::*h)()) { bind(name, &Control::DblClick, h); }
  template <class F> void onDblClick(std::string_view name, void (F::*h)(int)) { bind(name, &Control::DblClick, h); }
  template <class F> void onChange(std::string_view name, void (F::*h)()) { bind(name, &Control::Change, h); }
  template <class F> void onChange(std::string_view name, void (F::*h)(int)) { bind(name, &Control::Change, h); }
  template <class F> void onLostFocus(std::string_view name, void (F::*h)()) { bind(name, &Control::LostFocus, h); }
  template <class F> void onLostFocus(std::string_view name, void (F::*h)(int)) {
    bind(name, &Control::LostFocus, h);
  }
  template <class F> void onKeyDown(std::string_view name, void (F::*h)(int&, int)) {
    bind(name, &Control::KeyDown, h);
  }
  template <class F> void onKeyDown(std::string_view name, void (F::*h)(int, int&, int)) {
    bind(name, &Control::KeyDown, h);
  }
  // A handler of any callable kind, given the element's index.
  void onClick(std::string_view name, std::function<void(int index)> handler);

 private:
  friend class Engine;
  friend struct detail::Access;

  // Every control of that name (the elements of an array), or a stop with a
  // report when there is none.
  std::vector<Control*> named(std::string_view name) const;
  template <class F, class... Args>
  void bind(std::string_view name, std::function<void(Args...)> Control::*slot, void (F::*h)(Args...)) {
    F* self = static_cast<F*>(this);
    for (Control* c : named(name)) c->*slot = [self, h](Args... a) { (self->*h)(a...); };
  }
  template <class F, class... Args>
  void bind(std::string_view name, std::function<void(Args...)> Control::*slot, void (F::*h)(int, Args...)) {
    F* self = static_cast<F*>(this);
    for (Control* c : named(name)) {
      int index = c->Index();
      c->*slot = [self, h, index](Args... a) { (self->*h)(index, a...); };
    }
  }

  Control* mustFind(std::string_view name, int index) const;
  std::string name_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<MenuItem> menu_;
  Control* focus_ = nullptr;
  bool loaded_ = false;
  bool shown_ = false;
  std::shared_ptr<detail::FormDesign> design_;
  Border border_ = Border::Single;
  bool titleBar_ = true;
  bool shadow_ = false;
};

// --- The program's forms ------------------------------------------------------
// One instance of each form class per run, built on first use and kept until
// the engine is reset (tests) or the program ends.
namespace detail {
template <class F> inline constexpr char kFormKey = 0;  // its address names F, even where F is only declared
Form* ownedForm(const void* key);
Form& own(const void* key, std::unique_ptr<Form> form);
}  // namespace detail

template <class F> F& Get() {
  if (Form* f = detail::ownedForm(&detail::kFormKey<F>)) return static_cast<F&>(*f);
  return static_cast<F&>(detail::own(&detail::kFormKey<F>, std::make_unique<F>()));
}
// The run's F if it has been built, else nullptr.
template <class F> Form* Built() { return detail::ownedForm(&detail::kFormKey<F>); }

// Engine-wide colour settings of its own parts (the start-up sets them).
struct Colors {
  int activeBorderFg = 15, activeBorderBg = 1;
  int menuFg = 0, menuBg = 7;
  int menuSelectedFg = 15, menuSelectedBg = 0;
  int titleFg = 15, titleBg = 1;
  uint8_t desktopChar = 0xB0;
  int desktopAttr = 0x17;
};

// Where drive and directory lists get drives and subdirectories from. The
// default reads the DOS drive map; tests may put in a fake.
struct FileSystem {
  std::function<std::vector<char>()> drives;                       // mapped letters, upper case
  std::function<bool(char)> isReady;
  std::function<std::optional<std::string>(const std::string&)> fullPath;   // canonical DOS path
  std::function<std::vector<std::string>(const std::string&)> subdirs;      // 8.3 names, sorted, no "."/".."
  std::function<bool(const std::string&)> dirExists;
};
FileSystem dosFileSystem();

// The engine: one per program run.
class Engine {
 public:
  static Engine& instance();

  // Back to a fresh start (for tests): every form unloaded, the program's forms
  // destroyed, colours and file system back to defaults, the text screen blank.
  void reset();
  FileSystem fileSystem = dosFileSystem();

  // Handles one input event as the event loops do (for tests and custom loops).
  void dispatch(const term::Event& event);
  // The form that takes the keys: the top-most shown form.
  Form* activeForm() const;
  bool insertMode() const;

  Colors colors;
  screen::TextScreen& textScreen();

  // The screen's size in cells (always 80 x 25 here).
  int ScreenWidth() const { return screen::kCols; }
  int ScreenHeight() const { return screen::kRows; }

  // Hide every form so the program owns the bare text screen, and show them again.
  // A form shown meanwhile (a message box) is drawn over the bare screen and
  // takes the input; the program's screen is back once it is gone.
  void hideAll();
  void showAll();
  bool allHidden() const;

  // Draw the shown forms into the text screen and present it.
  void refresh();

  // Run events until the given form is unloaded or hidden (modal) or until no
  // form is shown (the main loop).
  void runUntilUnloaded(Form& form);
  void run();

  // Wait for any key (mouse clicks do not count); the key is consumed.
  term::KeyEvent waitKey();

 private:
  void drawOverBareScreen();
};

// Modal message box: centred, the title (default "QORM"), the text split at
// carriage returns, one OK button; Enter, space or Esc close it.
void MsgBox(const std::string& text, const std::string& title = "QORM");

}  // namespace forms
