#pragma once
// A small text-mode forms engine in the manner of classic DOS forms packages:
// forms hold controls; the engine owns the focus, routes keys and mouse events,
// draws every shown form into the text screen and runs modal loops.
//
// Properties are plain members: the engine redraws the shown forms into the
// text screen before each frame and the renderer sends only what changed, so no
// property needs an "invalidate". Members with side effects (events, lists) are
// methods.
//
// A form is a class derived from Form. Its constructor declares the layout from
// one table (see LayoutRow) and binds events to its member functions.
#include <functional>
#include <memory>
#include <optional>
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

// One row of a form's design-time layout. Coordinates are columns and rows in
// the container's interior (the form's client area, or a frame's inside).
struct LayoutRow {
  Kind kind;
  const char* name;        // "Command1"
  int index;               // element of a control array, or -1 for a lone control
  const char* container;   // name of the frame it sits in, or nullptr for the form
  int left, top, width, height;
  const char* caption;     // "&P l a y"; nullptr for none
  int tabIndex;            // 0 = no tab stop (labels, frames still get an order for hot keys)
  int fg = -1, bg = -1;    // -1 = the form's colours
  Align align = Align::Left;
  bool cancel = false;     // the form's cancel button (Esc presses it)
};

class Control {
 public:
  Control(Form& form, const LayoutRow& row);
  virtual ~Control() = default;

  Kind kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  int Index() const { return index_; }
  Form& form() const { return form_; }
  Control* container() const { return container_; }

  // Properties.
  std::string Caption;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Enabled = true;
  bool Visible = true;
  int ForeColor = 0, BackColor = 7;
  Align Alignment = Align::Left;
  int TabIndex = 0;

  void SetFocus();
  bool hasFocus() const;

  // Events common to several controls.
  std::function<void()> Click;
  std::function<void()> DblClick;
  std::function<void(int& keyCode, int shift)> KeyDown;  // set keyCode = 0 to swallow the key
  std::function<void()> LostFocus;

 private:
  friend class Form;
  friend struct detail::Access;
  std::shared_ptr<detail::Design> design_;  // the state a fresh load starts from
  Form& form_;
  Kind kind_;
  std::string name_;
  int index_;
  Control* container_ = nullptr;
};

class CommandButton : public Control { public: using Control::Control; bool Cancel = false; };
class Frame : public Control { public: using Control::Control; };
class Label : public Control { public: using Control::Control; };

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
  int Value = 0;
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
  using Control::Control;
  std::string Text;
  int SelStart = 0;  // cursor position in Text
  int MaxLength = 0; // 0 = no limit
 private:
  friend struct detail::Access;
  int scroll_ = 0;   // first character shown (horizontal scrolling)
};

// Drive list: one line showing the drive; drops down to choose among the mapped
// drives. Drive is "c:" style as VB shows it ("c:" with the letter lower case).
// Change runs when the user picks a drive; SetDrive from the program does not.
class DriveList : public Control {
 public:
  using Control::Control;
  const std::string& Drive() const { return drive_; }
  void SetDrive(const std::string& d);
  std::function<void()> Change;
 private:
  friend struct detail::Access;
  std::string drive_ = "c:";
};

// Directory list: the path from the root to the shown directory, then its
// subdirectories. Path is a DOS path (C:\MODS). SetPath always runs Change.
class DirList : public Control {
 public:
  using Control::Control;
  const std::string& Path() const { return path_; }
  void SetPath(const std::string& dosPath);  // resolves relative forms and "C:" (that drive's current dir)
  std::function<void()> Change;
  int ListIndex = 0;   // highlighted entry

  // One line of the list: the open directories from the root down to Path,
  // then Path's subdirectories.
  struct Entry {
    std::string name;   // "C:\" for the root, else the 8.3 name
    std::string path;   // the full DOS path it opens
    int depth = 0;      // indentation level
    bool open = false;  // part of the path (open folder) or a subdirectory
  };
  int ListCount() const { return static_cast<int>(entries_.size()); }
  const Entry& entry(int i) const;
  void Refresh();     // reads the subdirectories again
  int TopIndex() const { return top_; }
 private:
  friend class Form;
  friend struct detail::Access;
  std::string path_;
  std::vector<Entry> entries_;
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

class Form {
 public:
  Form(std::string name, std::string caption);
  virtual ~Form();

  // Design-time declaration, called from the derived form's constructor.
  void declare(const std::vector<LayoutRow>& rows);
  void setMenu(std::vector<MenuItem> titles);
  // A menu title or item by name (to enable, disable or re-caption it); nullptr if absent.
  MenuItem* findMenu(std::string_view name);

  // Controls by name and index (index -1 for a lone control); nullptr if absent.
  Control* find(std::string_view name, int index = -1) const;
  template <class T> T& get(std::string_view name, int index = -1) const {
    return static_cast<T&>(*mustFind(name, index));
  }
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

  // Properties.
  const std::string& Name() const { return name_; }
  std::string Caption;
  int Left = 0, Top = 0, Width = 80, Height = 25;
  Border BorderStyle = Border::Single;
  bool TitleBar = true;   // a title bar on the top border row (forms with a border)
  bool Shadow = false;    // a one-cell shadow right of and below the form (message boxes)
  int ForeColor = 0, BackColor = 7;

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
  // Bind an event of every element of a control array (or a lone control).
  void onClick(std::string_view name, std::function<void(int index)> handler);

 private:
  friend class Engine;
  Control* mustFind(std::string_view name, int index) const;
  std::string name_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<MenuItem> menu_;
  Control* focus_ = nullptr;
  bool loaded_ = false;
  bool shown_ = false;
  friend struct detail::Access;
  std::shared_ptr<detail::FormDesign> design_;
};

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

  // Back to a fresh start (for tests): every form unloaded and forgotten from the
  // screen, colours and file system back to defaults, the text screen blank.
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

  // Forms known by name, so one form can reach another's controls.
  Form* form(std::string_view name) const;

 private:
  void drawOverBareScreen();
};

// Modal message box: centred, the title (default "QORM"), the text split at
// carriage returns, one OK button; Enter, space or Esc close it.
void MsgBox(const std::string& text, const std::string& title = "QORM");

}  // namespace forms
