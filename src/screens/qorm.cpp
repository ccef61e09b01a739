#include "screens/qorm.h"

#include "core/qormbas.h"
#include "screens/players.h"

namespace screens {
namespace {

using namespace forms::layout;

constexpr int kFormFg = 0, kFormBg = 3;       // black on cyan
constexpr int kVolumeFg = 15, kVolumeBg = 1;  // bright white on blue
constexpr int kFormWidth = 76, kFormHeight = 20;

// The design-time layout: column, row, width, height inside the client area
// (inside the frame for the controls in one), caption (the volume box's
// text), tab order (counted from 1 here: 0 means no tab stop), colours, the
// event procedures. Frames and the label take no focus, so the focus starts
// on "&MEGA/EM Unload"; no button is the cancel button.
// clang-format off
const std::vector<LayoutRow> kLayout = {
    // kind                name        idx container col row  w  h  caption                                  tab fg  bg  align        options
    {Kind::Frame,          "Frame1",   -1, nullptr,   2,  1, 70, 4, "MEGA/EM Emulator Settings",               1},
    {Kind::CommandButton,  "Command1",  0, "Frame1",  1,  0, 24, 1, "&MEGA/EM Unload",                         2, -1, -1, Align::Left, {.click = &Qorm::Command1_Click}},
    {Kind::CommandButton,  "Command1",  1, "Frame1", 29,  0, 38, 1, "MEGA/EM - MT-&32 && SB DAC Emulation",    3, -1, -1, Align::Left, {.click = &Qorm::Command1_Click}},
    {Kind::CommandButton,  "Command1",  2, "Frame1", 29,  1, 38, 1, "MEGA/EM - SCC-&1 && SB DAC Emulation",    4, -1, -1, Align::Left, {.click = &Qorm::Command1_Click}},
    {Kind::Frame,          "Frame2",   -1, nullptr,   2,  6, 70, 4, "UltraMID Emulator Settings",              5},
    {Kind::CommandButton,  "Command2",  0, "Frame2",  1,  0, 28, 1, "&UltraMID - Unload",                      6, -1, -1, Align::Left, {.click = &Qorm::Command2_Click}},
    {Kind::CommandButton,  "Command2",  1, "Frame2",  1,  1, 28, 1, "UltraMID - Load &Cached",                 7, -1, -1, Align::Left, {.click = &Qorm::Command2_Click}},
    {Kind::CommandButton,  "Command2",  2, "Frame2", 37,  0, 30, 1, "UltraMID - Load &Not Cached",             8, -1, -1, Align::Left, {.click = &Qorm::Command2_Click}},
    {Kind::Label,          "Label2",   -1, "Frame2", 39,  1,  8, 1, "&Volume:",                                9, -1, -1, Align::Right},
    {Kind::TextBox,        "Text1",    -1, "Frame2", 48,  1,  5, 1, "120",                                    10, kVolumeFg, kVolumeBg},
    {Kind::Frame,          "Frame3",   -1, nullptr,   2, 11, 70, 3, "SBOS Emulator Settings",                 11},
    {Kind::CommandButton,  "Command3",  0, "Frame3",  1,  0, 28, 1, "&SBOS - Unload",                         12, -1, -1, Align::Left, {.click = &Qorm::Command3_Click}},
    {Kind::CommandButton,  "Command3",  1, "Frame3", 37,  0, 30, 1, "SBOS - Load &Default",                   13, -1, -1, Align::Left, {.click = &Qorm::Command3_Click}},
    {Kind::CommandButton,  "Command4", -1, nullptr,   2, 15, 35, 3, "E&xit QORM",                             14, -1, -1, Align::Left, {.click = &Qorm::Command4_Click}},
    {Kind::CommandButton,  "Command5", -1, nullptr,  38, 15, 34, 3, "&Return to Players",                     15, -1, -1, Align::Left, {.click = &Qorm::Command5_Click}},
};
// clang-format on

forms::Engine& engine() { return forms::Engine::instance(); }

using enum EmulatorGroup;
using enum EmulatorLaunch;

// The command table: each button's programs in the order they run. A step
// with the volume gets the volume box's text right after its switches.
struct CommandRow {
  EmulatorGroup group;
  int index;
  EmulatorLaunch launch;
  config::Field program;
  const char* switches;
  bool volume;
  bool wait;
};
// clang-format off
constexpr CommandRow kCommands[] = {
    // group     idx launch    program                 switches  volume wait
    {kMegaEm,    0, kSwapped, config::MegaEmPath,     "-F",     false, true},
    {kMegaEm,    1, kSwapped, config::MegaEmPath,     "",       false, false},
    {kMegaEm,    1, kSwapped, config::EmuSetPath,     "-mt",    false, true},
    {kMegaEm,    2, kSwapped, config::MegaEmPath,     "",       false, false},
    {kMegaEm,    2, kSwapped, config::EmuSetPath,     "",       false, true},
    {kUltraMid,  0, kRestart, config::UltraMidPath,   "-F",     false, false},
    {kUltraMid,  1, kRestart, config::UltraMidPath,   "-C -m",  true,  false},
    {kUltraMid,  2, kRestart, config::UltraMidPath,   "-m",     true,  false},
    {kSbos,      0, kRestart, config::SbosPath,       "-F",     false, false},
    {kSbos,      1, kRestart, config::SbosPath,       "",       false, false},
};
// clang-format on

using core::Clean;

// F1's help: what the emulator buttons run.
// clang-format off
constexpr forms::KeyHelp kKeyHelp[] = {
    {"Alt+M, Alt+3, Alt+1", "unload MEGA-EM, or load it for MT-32 or SCC-1, with SB DAC emulation"},
    {"Alt+U, Alt+C, Alt+N", "unload UltraMID, or load it cached or not cached"},
    {"Alt+V", "the volume UltraMID is loaded with"},
    {"Alt+S, Alt+D", "unload SBOS, or load it with its defaults"},
    {"Alt+R", "Return to Players, the main screen"},
    {nullptr, "UltraMID and SBOS stay resident: QORM ends, they run, and QORM starts again."},
};
// clang-format on

}  // namespace

std::vector<EmulatorStep> EmulatorSteps(EmulatorGroup group, int index, const config::ConfigRecord& record,
                                        std::string_view volume) {
  std::vector<EmulatorStep> steps;
  for (const CommandRow& row : kCommands) {
    if (row.group != group || row.index != index) continue;
    std::string arguments = row.switches;
    if (row.volume) arguments += Clean(volume);
    steps.push_back({row.launch, Clean(record.read(row.program)), std::move(arguments), row.wait});
  }
  return steps;
}

Qorm::Qorm()
    : Form({.name = "Qorm", .caption = "Emulators", .width = kFormWidth, .height = kFormHeight, .fg = kFormFg, .bg = kFormBg, .keyHelp = kKeyHelp},
           kLayout) {}

void Qorm::Form_Load() {
  core::CentreForm(*this);
  // The form leaves a margin of the bare screen: the splash image the main
  // screen's start-up put there must not show around it.
  engine().textScreen().clear();
}

void Qorm::Command1_Click(int Index) { RunSteps(EmulatorSteps(kMegaEm, Index, config::Config(), "")); }
void Qorm::Command2_Click(int Index) { RunSteps(EmulatorSteps(kUltraMid, Index, config::Config(), Text1().Text())); }
void Qorm::Command3_Click(int Index) { RunSteps(EmulatorSteps(kSbos, Index, config::Config(), "")); }

void Qorm::RunSteps(const std::vector<EmulatorStep>& steps) {
  for (const EmulatorStep& step : steps) {
    if (step.launch == kSwapped)
      core::RunFromEmulators(step.program, step.arguments, step.wait);
    else
      core::RunBatchAndRestart(step.program, step.arguments);
  }
}

void Qorm::Command4_Click() { core::ExitProgram(); }

// The main screen was unloaded when this one was opened: showing it loads it
// again, and its whole start-up runs.
void Qorm::Command5_Click() {
  Unload();
  forms::Get<Players>().Show();
}

}  // namespace screens
