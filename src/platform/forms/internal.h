#pragma once
// What the pieces of the forms engine share among themselves: the engine's
// state, caption parsing, the tab-order rules, the event loops' pieces.
#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/names.h"
#include "platform/forms/forms.h"

namespace forms::detail {

// Keys that open and leave the menu bar.
constexpr int kKeyAlt = 18;  // Alt pressed and released alone
constexpr int kKeyF10 = term::kKeyF1 + 9;

// The open menu, drawn over the active form while its nested loop runs.
struct MenuView {
  Form* form = nullptr;
  int title = -1;  // highlighted title, -1 = menu closed
  bool dropped = false;
  int item = -1;  // highlighted item of the dropped title
};

struct EngineState {
  std::vector<Form*> forms;   // every existing form
  std::vector<Form*> zorder;  // shown forms, bottom first
  bool allHidden = false;
  std::vector<Form*> covered;   // the forms shown when hideAll began; forms shown later still show
  bool overBareScreen = false;  // a form is drawn over the program's bare screen
  bool insertMode = true;
  std::string clipboard;  // what the text boxes' cut and copy keys last took
  bool inLostFocus = false;
  screen::TextScreen screen;
  screen::TextScreen backdrop;       // the program's own text screen behind the forms
  uint64_t composedVersion = ~0ull;  // screen version right after the engine last drew
  MenuView menu;
  DriveList* dropped = nullptr;  // a drive list whose drop-down is open
  // The control a left press went to, until the release: a control that acts
  // on the release does so when it comes over the same control, and shows
  // pressed while the pointer is over it.
  struct Held {
    Form* form = nullptr;
    Control* control = nullptr;
    bool over = false;
  } held;
  // Where the last two left presses went (entry: a list's line, else -1), so a
  // double click is two presses on the same entry.
  struct Press {
    const Form* form = nullptr;
    const Control* control = nullptr;
    int entry = -1;
  } lastPress, pressBefore;
};
EngineState& state();
// The shown forms that are drawn now: all of them, or while hideAll is in
// effect only those shown since.
std::vector<Form*> drawnForms();

// A caption with its `&` marks resolved: `&x` makes x the hot key, `&&` is one `&`.
struct HotText {
  std::string text;
  int hot = -1;      // index into text of the hot-key letter
  char key() const;  // upper-case hot key, 0 for none
};
HotText parseCaption(std::string_view caption);
// A key code or typed character as hot keys and first-letter searches compare
// it: folded as DOS names fold.
inline char upper(int c) { return dos::names::upper(static_cast<char>(c)); }

// Geometry of forms on the screen.
bool hasBorder(const Form& f);
bool hasMenu(const Form& f);
int clientWidth(const Form& f);

// Tab order: every control with a tab index, sorted; the tab stops among them
// are the controls that say they are one (option buttons only when chosen).
std::vector<Control*> tabOrder(const Form& f);
std::vector<Control*> tabStops(const Form& f);
Control* firstStopInside(const Form& f, const Control& frame);
Control* stopAfter(const Form& f, const Control& c);

// Running a control's events and menu items' (nothing when unbound).
void fire(const std::function<void()>& handler);
void fire(Form& f, const Handler<>& menuItemClick);

// Drawing: whole forms, the open menu, and the cursor on the focused control.
void drawForm(screen::TextScreen& s, Form& f, bool active);
void drawMenuView(screen::TextScreen& s);
void drawDropDown(screen::TextScreen& s);
void placeCursor(screen::TextScreen& s, Form* active);
// Tells the screen which rows the user must see: the open drop-down or menu,
// else the active form's focused control, with the whole form when it fits
// the rows the terminal shows.
void markWantedRows(screen::TextScreen& s, Form* active);
// The same for the program's own screen (a screen image, what it printed):
// a terminal a row short loses the bottom row, as under forms, unless only
// the top row is plain and the bottom one holds something (the About
// image's "Press any key"); the cursor, when shown, is seen as well.
void markWantedRowsOfBareScreen(screen::TextScreen& s);
// Menu geometry: the column of each title on the menu bar, the title under a
// screen cell (-1 for none), the drop-down box.
int menuBarRow(const Form& f);
int menuTitleCol(const Form& f, int title);
int menuTitleAt(const Form& f, int col, int row);
Box menuBox(const Form& f, int title);

// Input.
bool handleKey(Form& f, const term::KeyEvent& key);
void handleMouse(Form& f, const term::MouseEvent& m);
void handlePaste(Form& f, const term::PasteEvent& p);
void runMenu(Form& f, int title, bool dropped);
// Waits for the next event, drawing the screen first.
term::Event nextEvent();

}  // namespace forms::detail
