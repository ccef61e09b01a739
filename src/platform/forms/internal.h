#pragma once
// What the pieces of the forms engine share among themselves: the engine's
// state, caption parsing, geometry and the tab-order rules.
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/forms.h"

namespace forms::detail {

// Keys that open and leave the menu bar.
constexpr int kKeyAlt = 18;  // Alt pressed and released alone
constexpr int kKeyF10 = term::kKeyF1 + 9;

// Design-time state of a control, put back when its form is loaded again.
struct Design {
  std::string caption;
  int left, top, width, height, fg, bg, tabIndex;
  bool enabled, visible;
  Align align;
  int optionValue = 0, checkValue = 0;
  std::string text;
  std::vector<std::string> items;
  std::string drive, path;
};

struct FormDesign {
  std::string caption;
  int left, top, width, height, fg, bg;
};

// The program's forms, each under the key of its class.
struct OwnedForm {
  const void* key;
  std::unique_ptr<Form> form;
};

// The open menu, drawn over the active form while its nested loop runs.
struct MenuView {
  Form* form = nullptr;
  int title = -1;     // highlighted title, -1 = menu closed
  bool dropped = false;
  int item = -1;      // highlighted item of the dropped title
};

// A dropped-down drive list, drawn over everything while open.
struct DropView {
  DriveList* list = nullptr;
  std::vector<char> drives;
  int index = 0;
};

struct EngineState {
  std::vector<Form*> forms;   // every existing form, for lookup by name
  std::vector<Form*> zorder;  // shown forms, bottom first
  bool allHidden = false;
  std::vector<Form*> covered;  // the forms shown when hideAll began; forms shown later still show
  bool overBareScreen = false;  // a form is drawn over the program's bare screen
  bool insertMode = true;
  bool inLostFocus = false;
  screen::TextScreen screen;
  screen::TextScreen backdrop;     // the program's own text screen behind the forms
  uint64_t composedVersion = ~0ull;  // screen version right after the engine last drew
  MenuView menu;
  DropView drop;
};
EngineState& state();
// The shown forms that are drawn now: all of them, or while hideAll is in
// effect only those shown since.
std::vector<Form*> drawnForms();

// A caption with its `&` marks resolved: `&x` makes x the hot key, `&&` is one `&`.
struct HotText {
  std::string text;
  int hot = -1;  // index into text of the hot-key letter
  char key() const;  // upper-case hot key, 0 for none
};
HotText parseCaption(std::string_view caption);

// Accessors for the engine's pieces into the controls' private parts.
struct Access {
  static int& optionValue(OptionButton& o) { return o.value_; }
  static std::vector<std::string>& items(ListBox& l) { return l.items_; }
  static int& listIndex(ListBox& l) { return l.listIndex_; }
  static int& top(ListBox& l) { return l.top_; }
  static int& scroll(TextBox& t) { return t.scroll_; }
  static std::string& text(TextBox& t) { return t.text_; }
  static int& selStart(TextBox& t) { return t.selStart_; }
  static int& listIndex(DirList& d) { return d.listIndex_; }
  static std::string& drive(DriveList& d) { return d.drive_; }
  static int& top(DirList& d) { return d.top_; }
  static std::string& path(DirList& d) { return d.path_; }
  static Control*& focus(Form& f) { return f.focus_; }
  static std::vector<MenuItem>& menu(Form& f) { return f.menu_; }
  static bool& shown(Form& f) { return f.shown_; }
  static bool& loaded(Form& f) { return f.loaded_; }
  static void setContainer(Control& c, Control* frame) { c.container_ = frame; }
  static std::shared_ptr<Design>& design(Control& c) { return c.design_; }
  static std::shared_ptr<FormDesign>& design(Form& f) { return f.design_; }
};

// Geometry on the screen.
int screenLeft(const Control& c);
int screenTop(const Control& c);
bool hasBorder(const Form& f);
bool hasMenu(const Form& f);
int clientWidth(const Form& f);
int clientHeight(const Form& f);
bool contains(const Control& c, int col, int row);

// Enabled and visible, including the frame it sits in.
bool effectivelyVisible(const Control& c);
bool effectivelyEnabled(const Control& c);
bool canFocus(const Control& c);

// Tab order: every control with a tab index, sorted; the tab stops among them
// skip option buttons that are not the chosen one of their group.
std::vector<Control*> tabOrder(const Form& f);
std::vector<Control*> tabStops(const Form& f);
Control* firstStopInside(const Form& f, const Control& frame);
Control* stopAfter(const Form& f, const Control& c);
std::vector<OptionButton*> optionGroup(const OptionButton& o);

// Focus change with LostFocus for the control left behind.
void moveFocus(Form& f, Control* to);

// Running a control's events (nothing when unbound).
void fire(const std::function<void()>& handler);

// Drawing.
void drawForm(screen::TextScreen& s, Form& f, bool active);
void drawMenuView(screen::TextScreen& s);
void drawDropView(screen::TextScreen& s);
void placeCursor(screen::TextScreen& s, Form* active);
// Menu geometry: the column of each title on the menu bar, the drop-down box.
int menuTitleCol(const Form& f, int title);
struct Box { int left, top, width, height; };
Box menuBox(const Form& f, int title);
// Where a drive list's drop-down of count drives lies: below the list, or above
// it when it would run off the bottom of the screen.
Box dropBox(const DriveList& d, int count);

// Input.
bool handleKey(Form& f, const term::KeyEvent& key);
void handleMouse(Form& f, const term::MouseEvent& m);
void handlePaste(Form& f, const term::PasteEvent& p);
void runMenu(Form& f, int title, bool dropped);
void runDropDown(DriveList& d);
// Waits for the next event, drawing the screen first.
term::Event nextEvent();

// Lists.
void listMoveTo(ListBox& l, int index, bool userAction);
void dirMoveTo(DirList& d, int index);
int listRows(const Control& c);  // visible item rows
// Where a list or directory list shows its entries: inside its single-line
// border when it is at least three rows high, otherwise its whole area.
struct Box listArea(const Control& c);
bool listHasBorder(const Control& c);
bool needsScrollBar(int count, int rows);

}  // namespace forms::detail
