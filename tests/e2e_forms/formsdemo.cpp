// A small forms program on the real terminal, for the end-to-end tests: one
// full-screen form with a border, a title bar and a File menu, a frame of two
// option buttons, a check box, a list of a dozen entries, a text box, a label
// showing the last event, OK and Cancel (the cancel button, which ends the
// program). Every event appends one line to the log file named by the first
// argument or by FORMSDEMO_LOG, and is shown in the label; the first line is
// "START pid=<n>" so a test can signal the process.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "platform/forms/forms.h"
#include "platform/terminal/console.h"
#include "platform/terminal/tty_console.h"

namespace {

using forms::Kind;

class EventLog {
 public:
  explicit EventLog(std::string path) : path_(std::move(path)) {}
  // One line, flushed at once: the test reads the file while the program runs.
  void line(const std::string& text) const {
    std::ofstream(path_, std::ios::app) << text << '\n';
  }

 private:
  std::string path_;
};

std::string entryName(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "Entry %02d", i + 1);
  return buf;
}

class DemoForm : public forms::Form {
 public:
  explicit DemoForm(const EventLog& log) : Form("Demo", "Forms Demo"), log_(log) {
    // clang-format off
    declare({
        {Kind::Frame, "Frame1", -1, nullptr, 2, 1, 20, 4, "&Speed", 1},
        {Kind::OptionButton, "Option1", 0, "Frame1", 1, 0, 16, 1, "&Fast", 2},
        {Kind::OptionButton, "Option1", 1, "Frame1", 1, 1, 16, 1, "S&low", 3},
        {Kind::CheckBox, "Check1", -1, nullptr, 2, 6, 16, 1, "&Repeat", 4},
        {Kind::Label, "Label2", -1, nullptr, 26, 1, 10, 1, "&Entries:", 0},
        {Kind::ListBox, "List1", -1, nullptr, 26, 2, 20, 8, nullptr, 5},
        {Kind::Label, "Label3", -1, nullptr, 50, 1, 10, 1, "&Name:", 0},
        {Kind::TextBox, "Text1", -1, nullptr, 50, 2, 20, 1, nullptr, 6, 15, 1},
        {Kind::CommandButton, "Command1", -1, nullptr, 50, 12, 10, 1, "&OK", 7},
        {Kind::CommandButton, "Command2", -1, nullptr, 62, 12, 10, 1, "Cancel", 8, -1, -1,
         forms::Align::Left, true},
        {Kind::Label, "Label1", -1, nullptr, 2, 18, 74, 1, "Ready", 0},
    });
    // clang-format on
    setMenu({{"mnuFile", "&File", "", 0, {}, {menuItem("mnuNew", "&New", "Ctrl+N", 'N'), menuItem("mnuOpen", "&Open"), {"mnuSep", "-", "", 0, {}, {}}, menuItem("mnuExit", "E&xit")}}});
    bindEvents();
  }

  void Form_Load() override {
    auto& list = get<forms::ListBox>("List1");
    for (int i = 0; i < 12; ++i) list.AddItem(entryName(i));
    get<forms::OptionButton>("Option1", 0).SetValue(-1);
    report("Form_Load");
  }

 private:
  forms::MenuItem menuItem(const char* name, const char* caption, const char* shortcut = "", int key = 0) {
    std::string n = name;
    return {name, caption, shortcut, key, [this, n] { menuClick(n); }, {}};
  }

  void menuClick(const std::string& name) {
    report(name + " Click");
    if (name == "mnuExit") Unload();
  }

  void bindEvents() {
    for (int i : {0, 1})
      get<forms::OptionButton>("Option1", i).Click = [this, i] { report("Option1(" + std::to_string(i) + ") Click"); };
    auto& check = get<forms::CheckBox>("Check1");
    check.Click = [this, &check] { report("Check1 Click Value=" + std::to_string(check.Value())); };
    auto& list = get<forms::ListBox>("List1");
    list.Click = [this, &list] { report("List1 Click " + listState(list)); };
    list.DblClick = [this, &list] { report("List1 DblClick " + listState(list)); };
    auto& text = get<forms::TextBox>("Text1");
    text.LostFocus = [this, &text] { report("Text1 LostFocus Text=" + text.Text()); };
    get<forms::CommandButton>("Command1").Click = [this] { report("Command1 Click"); };
    get<forms::CommandButton>("Command2").Click = [this] {
      report("Command2 Click");
      Unload();
    };
  }

  static std::string listState(const forms::ListBox& l) {
    int i = l.ListIndex();
    return "ListIndex=" + std::to_string(i) + (i >= 0 ? " " + l.List(i) : "");
  }

  void report(const std::string& what) {
    log_.line(what);
    get<forms::Label>("Label1").SetCaption(what);
  }

  const EventLog& log_;
};

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : std::getenv("FORMSDEMO_LOG");
  if (!path) {
    std::fprintf(stderr, "usage: formsdemo LOGFILE (or FORMSDEMO_LOG=LOGFILE)\n");
    return 2;
  }
  EventLog log(path);
  log.line("START pid=" + std::to_string(getpid()));
  try {
    term::TtyConsole console;
    term::setConsole(&console);
    {
      DemoForm form(log);
      form.Show(true);
    }
    term::setConsole(nullptr);
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "formsdemo: %s\n", e.what());
    return 1;
  }
  log.line("END");
  return 0;
}
