#pragma once
// A small text-mode forms engine in the manner of classic DOS forms packages:
// forms hold controls; the engine owns the focus, routes keys and mouse events,
// draws every shown form into the text screen and runs modal loops.
//
// ---------------------------------------------------------------------------
// Writing a form
// ---------------------------------------------------------------------------
// 1. Derive from forms::Form. The whole design is in two tables next to the
//    event procedures: the form's own (FormDesign: name, caption, size,
//    colours, border, title bar, shadow, menu) and its layout (LayoutRow, one
//    row per control; columns and rows inside the container). The constructor
//    hands both over and does nothing else:
//
//      Dmppl::Dmppl() : Form({.name = "Dmppl", .width = 65, .height = 16, .fg = 15, .bg = 8}, kLayout) {}
//
//    A row with Array(n) in its index column declares a control array:
//    elements 0..n-1, each one row lower (Array(n, rowStep, colStep) for
//    another spacing) and one tab stop later; its caption column may name one
//    caption per element. A text box's caption column is its Text.
//
//      constexpr const char* kSetCaptions[] = {"Set DMP", "Set P669", ...};
//      using namespace forms::layout;   // Kind, Array, Align, Wrap, LayoutRow
//      const std::vector<LayoutRow> kLayout = {
//        // kind                 name        index     container col row  w  h  caption          tab
//        {Kind::Frame,          "Frame2",   -1,        nullptr,   2, 11, 29, 11, "&Setup Players", 11},
//        {Kind::CommandButton,  "Command1", Array(9),  "Frame2",  1,  0, 25,  1, kSetCaptions,     12,
//         -1, -1, Align::Left, {.click = &Dmppl::Command1_Click}},      // void Command1_Click(int Index)
//        {Kind::TextBox,        "Text1",    Array(19), nullptr,  20,  2, 44,  1, "",                1,
//         15, 1, Align::Left, {.maxLength = 64,
//                              .keyDown = &Dmppl::Text1_KeyDown,       // (int Index, int& KeyCode, int Shift)
//                              .lostFocus = &Dmppl::Text1_LostFocus}}, // (int Index)
//        {Kind::Label,          "Label2",   -1,        nullptr,   2, 20, 20,  3, "",                0,
//         -1, -1, Align::Left, {.wrap = Wrap::Chars}},   // fills its rows character by character
//        {Kind::CommandButton,  "Command3", -1,        nullptr,  40, 22, 10,  1, "&Cancel",         30,
//         -1, -1, Align::Left, {.cancel = true,          // Esc presses it
//                               .click = &Dmppl::Command3_Click}},     // void Command3_Click()
//      };
//
// 2. The options column names the row's event procedures: .click, .dblClick,
//    .change (drive and directory lists), .keyDown, .lostFocus. Each is a
//    member function of the form class; an array's takes the element's index
//    first, a lone control's none. A KeyDown procedure swallows the key by
//    setting KeyCode = 0 (the control then does nothing with it). A menu
//    item names its Click the same way ({"mnuExit", "E&xit", "", 0,
//    &Players::mnuExit_Click, {}}). A member function of another form class
//    stops the program with a report once the form is built. The option
//    .chosen = k makes element k of an option button array the chosen one.
//    Form_Load is a virtual member: override it. Accessors read best:
//
//      forms::TextBox& Text1(int i) const { return get<forms::TextBox>("Text1", i); }
//
//    A form built in code (a test, a message box) may use Form(name, caption),
//    declare(rows), setMenu(titles) and set a control's Click, KeyDown, ...
//    to any callable.
//
// Names: what the forms and their controls carry as the program's text names
// them (Form_Load, Command1_Click, Caption, SetListIndex) is in that text's
// case; the engine's own names are camelCase (pollEvent, lineCount), and each
// class keeps its designed state in one member, properties_.
//
// 3. Properties are accessor pairs, on every control and on forms alike:
//    X() reads, SetX(v) writes (Caption, Text, Value, ListIndex, Path, Drive,
//    Enabled, Visible, Left, Top, Width, Height, ForeColor, BackColor, a text
//    box's SelStart, SelLength and SelText, ...).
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
// 6. Screens never use the terminal themselves: long work inside an event uses
//    Engine::nowMs, pollEvent and refresh; the bare text screen around external
//    programs uses Engine::textScreen, presentScreen, writeThrough and
//    waitKeyKeepingTerminal.
//
// Tests run forms headless (platform/forms/headless.h): a script of keys and
// clicks, the text screen's cells read back.
//
// Each kind of control is a class in controls/ (one header and source each)
// that draws itself and takes its own keys, presses, wheel and paste; the list
// box, directory list and drive list share ScrollingList; command buttons,
// check boxes and option buttons share Button (they act on a mouse release).
// A new kind is a new class there, a Kind value and its line in forms.cpp's
// table of makers. A class keeps its own state in WithDesign members, which
// register with the control as they are built: a reload puts all of it back
// as designed, with no list of properties to keep up to date.
// ---------------------------------------------------------------------------
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/basics.h"
#include "platform/forms/controls/check_box.h"
#include "platform/forms/controls/command_button.h"
#include "platform/forms/controls/control.h"
#include "platform/forms/controls/dir_list.h"
#include "platform/forms/controls/drive_list.h"
#include "platform/forms/controls/frame.h"
#include "platform/forms/controls/label.h"
#include "platform/forms/controls/list_box.h"
#include "platform/forms/controls/option_button.h"
#include "platform/forms/controls/text_box.h"
#include "platform/screen/text_screen.h"
#include "platform/terminal/events.h"

namespace forms {

// The names a layout table uses, for a form's source to take in one line:
// `using namespace forms::layout;`.
namespace layout {
using forms::Align;
using forms::Array;
using forms::Border;
using forms::Kind;
using forms::LayoutRow;
using forms::Wrap;
}  // namespace layout

// A menu item or title; a caption of "-" is a separator.
struct MenuItem {
  std::string name;             // "mnuExit"
  std::string caption;          // "E&xit"
  std::string shortcut;         // "Ctrl+I" shown at the right end; empty for none
  int shortcutKey = 0;          // the VB key code with kCtrl, e.g. 'I'
  Handler<> Click;              // &Players::mnuExit_Click
  std::vector<MenuItem> items;  // for titles
  bool Enabled = true;
};

// One line of a form's key help (F1): the keys and what they do on that form;
// a line without keys is a remark, shown after the keys.
struct KeyHelp {
  const char* keys;  // "Alt+P"; nullptr for a remark
  const char* does;  // "play the queue, or the highlighted module"
};

// A form's own design: what the form is before any control is put on it.
struct FormDesign {
  std::string name = {};     // "Dmppl"
  std::string caption = {};  // the title bar's text
  int width = screen::kCols, height = screen::kRows;
  int fg = 0, bg = 7;
  Border border = Border::Single;
  bool titleBar = true;  // a title bar on the top border row (forms with a border)
  bool shadow = false;   // a one-cell shadow right of and below the form
  std::vector<MenuItem> menu = {};
  // The keys of this form for its F1 help, before those every form of its
  // kinds of control has (the engine adds them); a table that lives for the run.
  std::span<const KeyHelp> keyHelp = {};
};

class Form : public CommonProperties {
 public:
  // A form of that design with the controls of its layout table.
  explicit Form(const FormDesign& design, const std::vector<LayoutRow>& layout = {});
  Form(std::string name, std::string caption);
  virtual ~Form();

  // More controls and the menu, for a form built in code (a test, the message
  // box); the program's forms hand theirs to the constructor.
  void declare(const std::vector<LayoutRow>& rows);
  void setMenu(std::vector<MenuItem> titles);
  // A menu title or item by name (to enable, disable or re-caption it); nullptr if absent.
  MenuItem* findMenu(std::string_view name);

  // Controls by name and index (index -1 for a lone control); nullptr if absent.
  Control* find(std::string_view name, int index = -1) const;
  // The same, for a control the program knows exists: a miss stops the program
  // with a report (a misspelt name is a programming error).
  template <class T>
  T& get(std::string_view name, int index = -1) const {
    return static_cast<T&>(*mustFind(name, index));
  }
  // A control named as the program's text names it: "OPTION1", element k; any case.
  Control& ControlNamed(std::string_view name, int index = -1) const;
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

  // Properties (and those of CommonProperties).
  const std::string& Name() const { return name_; }
  Border BorderStyle() const { return properties_.now.border; }
  void SetBorderStyle(Border v) { properties_.now.border = v; }
  bool TitleBar() const { return properties_.now.titleBar; }  // a title bar on the top border row (forms with a border)
  void SetTitleBar(bool v) { properties_.now.titleBar = v; }
  bool Shadow() const { return properties_.now.shadow; }  // a one-cell shadow right of and below the form
  void SetShadow(bool v) { properties_.now.shadow = v; }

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
  std::span<const KeyHelp> keyHelp() const { return keyHelp_; }

  // The client area's position on the screen (inside border, below the menu bar).
  int clientLeft() const;
  int clientTop() const;

  // --- The engine's side ----------------------------------------------------
  std::vector<MenuItem>& menu() { return properties_.now.menu; }
  const std::vector<MenuItem>& menu() const { return properties_.now.menu; }
  // Moves the focus, running LostFocus of the control left behind.
  void focusTo(Control* to);
  // Not loaded, not shown, no focus (the engine's reset).
  void forget();
  // The design of the form and its controls: taken once the form is built
  // (by the program's owner of forms, or at the first load of a form built
  // elsewhere), put back on every later load.
  void takeDesign() override;
  void restoreDesign() override;

 private:
  // Every control of a row is made by its class, put in its container and
  // given its design values and event procedures.
  template <class T>
  void make(const LayoutRow& row);
  Control* containerOf(const LayoutRow& row) const;
  template <class... Args>
  void bind(Control& c, std::function<void(Args...)>& slot, const Handler<Args...>& handler);
  // Every event procedure named belongs to this form's class (run when the design is taken).
  void checkEventProcedures() const;

  Control* mustFind(std::string_view name, int index) const;

  std::string name_;
  std::vector<std::unique_ptr<Control>> controls_;
  struct State {
    Border border = Border::Single;
    bool titleBar = true;
    bool shadow = false;
    std::vector<MenuItem> menu;
  };
  WithDesign<State> properties_{*this};
  bool designTaken_ = false;
  // The controls given event procedures, with the test of each procedure's form class.
  struct Bound {
    const Control* control;
    FormClassTest fits;
  };
  std::vector<Bound> bound_;
  Control* focus_ = nullptr;
  std::span<const KeyHelp> keyHelp_;
  bool loaded_ = false;
  bool shown_ = false;
};

// --- The program's forms ------------------------------------------------------
// One instance of each form class per run, built on first use and kept until
// the engine is reset (tests) or the program ends.
namespace detail {
template <class F>
inline constexpr char kFormKey = 0;  // its address names F, even where F is only declared
Form* ownedForm(const void* key);
Form& own(const void* key, std::unique_ptr<Form> form);
}  // namespace detail

template <class F>
F& Get() {
  if (Form* f = detail::ownedForm(&detail::kFormKey<F>)) return static_cast<F&>(*f);
  return static_cast<F&>(detail::own(&detail::kFormKey<F>, std::make_unique<F>()));
}
// The run's F if it has been built, else nullptr.
template <class F>
Form* Built() { return detail::ownedForm(&detail::kFormKey<F>); }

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
  std::function<std::vector<char>()> drives;                               // mapped letters, upper case
  std::function<std::optional<std::string>(const std::string&)> fullPath;  // canonical DOS path
  std::function<std::vector<std::string>(const std::string&)> subdirs;     // 8.3 names, sorted, no "."/".."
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

  // The screen's size in cells: 80 x 25, or 80 x 24 on a terminal that shows
  // only 24 rows (forms centre on what is seen).
  int ScreenWidth() const { return screen::kCols; }
  int ScreenHeight() const;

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

  // The program's own use of the terminal around external programs: show the
  // text screen as it is now (no forms drawn over it); text that follows a
  // child program's output on the terminal; and a wait for any key that keeps
  // the terminal as the child left it (no repaint).
  void presentScreen();
  void writeThrough(std::string_view text);
  void waitKeyKeepingTerminal();

  // For long work inside an event (the drive search): the clock in
  // milliseconds, and an input event already waiting, if any (no wait, no drawing).
  int64_t nowMs() const;
  std::optional<term::Event> pollEvent();

 private:
  void drawOverBareScreen();
};

// A caption that shows text as it is: each "&" doubled, so a name such as
// "Drum & Bass" keeps its "&" and gives its control no hot key.
std::string LiteralCaption(std::string_view text);
// The text a caption shows: hot-key marks gone, "&&" as one "&".
std::string CaptionText(std::string_view caption);

// Modal message box: centred, the title (default "QORM"), the text split at
// carriage returns, one OK button; Enter, space or Esc close it.
void MsgBox(const std::string& text, const std::string& title = "QORM");

// Puts the form in the middle of the screen: left = (screen width - form width)
// div 2, top = (screen height - form height) div 2.
void CentreForm(Form& form);

// The key help of a form (what F1 opens on it): a modal box with the form's
// own keys, those of the kinds of control it holds, and its remarks; the
// arrows, PgUp, PgDn, Home and End scroll a help longer than the screen, and
// Enter, space or Esc close it.
void ShowKeyHelp(const Form& form);

}  // namespace forms
