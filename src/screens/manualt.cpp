/*
 * Lets the user type the path of each program into nineteen rows, filled from the configuration
 * record when the form loads. Leaving a row with Enter or an arrow key tests that its file exists
 * and moves the focus only if it does. Accept tests all the rows again before it stores the first
 * one, since a row can also be left without those keys. Until then the typed text is only in the
 * boxes.
 */
#include "screens/manualt.h"

#include <array>
#include <vector>

#include "core/qormbas.h"
#include "util/util.h"

namespace screens {
namespace {

using namespace forms::layout;

constexpr int kFormFg = 0, kFormBg = 3;  // black on cyan
constexpr int kBoxFg = 15, kBoxBg = 1;   // bright white on blue
// A row takes no more than its field holds, so the path tested is the one stored.
constexpr int kMaxText = static_cast<int>(config::kFieldLength);

// clang-format off
constexpr std::array<config::Field, kManualRows> kRowFields = {
    config::MegaEmPath,   config::EmuSetPath,   config::UltraMidPath, config::SbosPath,
    config::DmpPath,      config::P669Path,     config::MetalPath,    config::PlayMidiPath,
    config::UltrinitPath, config::GusDramPath,  config::Custom1Path,  config::Custom2Path,
    config::Custom3Path,  config::FarPlayPath,  config::GusModPath,   config::Spare1,
    config::Spare2,       config::Spare3,       config::Spare4,
};
// clang-format on

// clang-format off
constexpr const char* kRowCaptions[kManualRows] = {
    "MEGAEM Path:",   "EMUSET Path:",   "ULTRAMID Path:", "SBOS Path:",     "DMP Path:",
    "P669 Path:",     "METAL Path:",    "PLAYMIDI Path:", "ULTRINIT Path:", "GUSDRAM Path:",
    "CUSTOM 1 Path:", "CUSTOM 2 Path:", "CUSTOM 3 Path:", "FARPLAY Path:",  "GUSMOD Path:",
    "NOT USED:",      "NOT USED:",      "NOT USED:",      "NOT USED:",
};
// clang-format on

// Inside the border: the rows start on row 1; Text1 row i takes tab stop i + 1.
// clang-format off
const std::vector<LayoutRow> kLayout = {
    // kind                name        index             container col row  w   h  caption        tab
    {Kind::Label,         "Label1",   Array(kManualRows), nullptr,   3,  1, 14,  1, kRowCaptions,    0,
     -1, -1, Align::Right},
    {Kind::TextBox,       "Text1",    Array(kManualRows), nullptr,  18,  1, 42,  1, nullptr,         1,
     kBoxFg, kBoxBg, Align::Left, {.maxLength = kMaxText, .keyDown = &ManualSearch::Text1_KeyDown}},
    {Kind::CommandButton, "Command1", -1,                 nullptr,  21, 20, 12,  3, "&Accept",      20,
     -1, -1, Align::Left, {.click = &ManualSearch::Command1_Click}},
    {Kind::CommandButton, "Command2", -1,                 nullptr,  33, 20, 12,  3, "&Cancel",      21,
     -1, -1, Align::Left, {.cancel = true, .click = &ManualSearch::Command2_Click}},
};
// clang-format on

// F1's help: how the rows are tested (the engine adds the keys of the boxes).
// clang-format off
constexpr forms::KeyHelp kKeyHelp[] = {
    {"Enter, Down", "test the row's path, then go to the next row"},
    {"Up", "test the row's path, then go to the row above"},
    {"Alt+A", "Accept: test every row, then store them all"},
    {nullptr, "A path names the program's file and holds at most 64 characters; an empty row stores none."},
};
// clang-format on

}  // namespace

// Row order is not the slot order of the drive search: FARPLAY is row 13 here but slot 11 there,
// as the three custom paths come before it. A row outside 0 to 18 makes at() throw
// std::out_of_range.
config::Field ManualRowField(int row) { return kRowFields.at(static_cast<size_t>(row)); }

std::optional<std::string> MissingRowPath(std::string_view text, std::string_view removed) {
  std::string p = util::StripChars(text, removed);
  // The emptiness test comes after the stripping, so a row holding nothing but removed characters
  // passes as an empty one. The path returned is the stripped one, which is what was looked for on
  // the disk.
  if (p.empty() || util::FileExists(p)) return std::nullopt;
  return p;
}

ManualSearch::ManualSearch()
    : Form({.name = "ManualSearch", .caption = "Manual Input", .width = 67, .height = 25, .fg = kFormFg, .bg = kFormBg, .keyHelp = kKeyHelp},
           kLayout) {}

void ManualSearch::Form_Load() {
  core::CentreForm(*this);
  // The record is loaded before the boxes are filled, so they start from the saved paths.
  core::LoadConfigOrReport();
  for (int i = 0; i < kManualRows; ++i) Text1(i).SetText(core::CleanField(ManualRowField(i)));
}

bool ManualSearch::RowPasses(int i) {
  const auto missing = MissingRowPath(Text1(i).Text(), core::JunkChars);
  // The box goes along with the path so that the focus can stay on the row that failed.
  if (missing) core::ReportMissingFile(*missing, &Text1(i));
  return !missing;
}

void ManualSearch::Text1_KeyDown(int Index, int& KeyCode, int /*Shift*/) {
  const int key = KeyCode;
  switch (key) {
    case term::kKeyReturn:
    case term::kKeyDown:
      // Zeroing KeyCode marks the key as used up, and it happens before the test so that this
      // holds for a failing row too.
      KeyCode = 0;
      if (!RowPasses(Index)) return;
      // From the last row, 18, the focus goes on to Accept, as 19 is no longer below kManualRows.
      if (Index + 1 < kManualRows) Text1(Index + 1).SetFocus();
      else Command1().SetFocus();
      return;
    case term::kKeyUp:
      KeyCode = 0;
      if (!RowPasses(Index)) return;
      // Upwards from row 0 there is no row left, so the focus goes to Cancel.
      if (Index > 0) Text1(Index - 1).SetFocus();
      else Command2().SetFocus();
      return;
    // Escape leaves without testing the row, so a wrong path cannot keep the user in the dialog.
    case term::kKeyEscape:
      KeyCode = 0;
      Unload();
      return;
    default:
      return;
  }
}

void ManualSearch::Command1_Click() {
  // Testing and storing are separate passes: a missing file in row 5 returns before row 0 is
  // stored, so the record never takes part of the rows. Only the first failing row is reported.
  for (int i = 0; i < kManualRows; ++i) {
    if (auto missing = MissingRowPath(Text1(i).Text(), " ")) {
      core::ReportMissingFile(*missing, &Text1(i));
      return;
    }
  }
  // The rows change the record in memory first; the save after the loop then writes them in one
  // go.
  for (int i = 0; i < kManualRows; ++i) config::Config().store(ManualRowField(i), Text1(i).Text());
  core::SaveConfigOrReport();
  Unload();
}

void ManualSearch::Command2_Click() { Unload(); }

}  // namespace screens
