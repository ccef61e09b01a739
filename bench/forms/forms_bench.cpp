// What one frame of the forms engine costs: a full-screen form shaped like the
// main screen (two frames of nine controls each, a drive line, a ten-row
// directory list, boxed buttons, a 10,000-entry file list and a queue) drawn
// into the text screen and presented to the headless console, with the file
// list's highlight moving one line per frame as a held-down arrow key does.
//
//   cmake --build build --target forms_bench && build/forms_bench [frames]
//
// Prints the median time of one frame and its ratio to a 30 Hz frame (33.3 ms),
// the rate the terminal layer sends frames at during long work.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/forms/headless.h"

namespace {

using forms::Kind;
using forms::LayoutRow;
using Clock = std::chrono::steady_clock;

std::vector<LayoutRow> mainScreenRows() {
  std::vector<LayoutRow> rows = {{Kind::Frame, "Frame1", -1, nullptr, 2, 0, 29, 11, "&Choose Player", 1},
                                 {Kind::Frame, "Frame2", -1, nullptr, 2, 11, 29, 11, "&Setup Players", 11}};
  for (int i = 0; i < 9; ++i) {
    rows.push_back({Kind::OptionButton, "Option1", i, "Frame1", 1, i, 25, 1, "Custom Player", 2 + i});
    rows.push_back({Kind::CommandButton, "Command1", i, "Frame2", 1, i, 25, 1, "Set Custom Player", 12 + i});
  }
  rows.push_back({Kind::DriveList, "Drive1", -1, nullptr, 34, 0, 23, 1, nullptr, 21, 15, 1});
  rows.push_back({Kind::DirList, "Dir1", -1, nullptr, 34, 1, 23, 10, nullptr, 22});
  rows.push_back({Kind::CommandButton, "Command2", -1, nullptr, 34, 11, 23, 5, "&P l a y", 25});
  rows.push_back({Kind::CommandButton, "Command3", -1, nullptr, 34, 16, 23, 3, "&Go to Emulators", 26});
  rows.push_back({Kind::CommandButton, "Command4", -1, nullptr, 34, 19, 23, 3, "E&xit QORM", 27});
  rows.push_back({Kind::ListBox, "List1", -1, nullptr, 60, 0, 16, 16, nullptr, 23});
  rows.push_back({Kind::Label, "Label1", -1, nullptr, 61, 16, 14, 1, "10000 Files", 0});
  rows.push_back({Kind::ListBox, "List2", -1, nullptr, 60, 17, 16, 5, nullptr, 24});
  return rows;
}

class MainShape : public forms::Form {
 public:
  MainShape() : Form("Players", "QORM v1.00 - Wavernook") {
    SetForeColor(0);
    SetBackColor(3);
    declare(mainScreenRows());
    setMenu({{"mnuFile", "&File", "", 0, {}, {{"mnuExit", "E&xit", "", 0, {}, {}}}},
             {"mnuOther", "&Other", "", 0, {}, {}},
             {"mnuHelp", "&Help", "", 0, {}, {}}});
  }
};

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  forms::HeadlessSession session;
  MainShape form;
  auto& list = form.get<forms::ListBox>("List1");
  for (int i = 0; i < 10000; ++i) list.AddItem(std::to_string(1000000 + i).insert(0, 1, 'S').append(".MOD"));
  form.Show();
  list.SetFocus();

  std::vector<double> us;
  us.reserve(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    auto t0 = Clock::now();
    session.engine().dispatch(term::KeyEvent{i % 2000 < 1000 ? term::kKeyDown : term::kKeyUp, 0, 0});
    session.engine().refresh();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::nth_element(us.begin(), us.begin() + frames / 2, us.end());
  double median = us[static_cast<size_t>(frames / 2)];
  std::printf("frames: %d, median frame: %.1f us, ratio to a 30 Hz frame (33333 us): 1/%.0f\n", frames, median,
              33333.0 / median);
  return 0;
}
