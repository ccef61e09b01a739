#include "screens/dmppl.h"

#include <vector>

#include "config/config.h"
#include "screens/player_settings.h"
#include "screens/settings_common.h"

namespace screens {
namespace {

using forms::Align;
using forms::Kind;
using forms::LayoutRow;

constexpr int kWidth = 65, kHeight = 16;

std::vector<LayoutRow> Layout() {
  // kind                 name        idx container  col row  w   h  caption                  tab fg  bg  align
  std::vector<LayoutRow> rows = {
      {Kind::Label,         "Label1",   -1, nullptr,    0,  0, 65,  1, "DMP Player",              0, 15, 4, Align::Center},
      {Kind::Label,         "Label2",   -1, nullptr,    2,  3, 20,  1, "Default Module Path:",    0, 15, 8, Align::Right},
      {Kind::TextBox,       "Text1",    -1, nullptr,   23,  2, 40,  3, nullptr,                   1, 15, 1},
      {Kind::Frame,         "Frame1",   -1, nullptr,    2,  6, 31,  6, nullptr,                   0, 15, 8},
  };
  for (int i = 0; i < kDmpOptionCount; ++i)
    rows.push_back({Kind::CheckBox, "Check1", i, "Frame1", 1, i, 28, 1, kDmpOptions[size_t(i)].caption, 2 + i, 7, 8});
  rows.insert(rows.end(), {
      {Kind::CommandButton, "Command1", -1, nullptr,   12, 13, 12,  3, "&Accept",                 6,  0, 8},
      {Kind::CommandButton, "Command2", -1, nullptr,   26, 13, 12,  3, "&Cancel",                 7,  0, 8, Align::Left, true},
      {Kind::CommandButton, "Command3", -1, nullptr,   40, 13, 12,  3, "&Default",                8,  0, 8},
  });
  return rows;
}

}  // namespace

Dmppl::Dmppl() : forms::Form("Dmppl", "") {
  DesignSettingsDialog(*this, kWidth, kHeight);
  declare(Layout());
  Text1().MaxLength = static_cast<int>(config::kFieldLength);
  onClick("Command1", [this](int) { Command1_Click(); });
  onClick("Command2", [this](int) { Command2_Click(); });
  onClick("Command3", [this](int) { Command3_Click(); });
}

void Dmppl::Form_Load() {
  CentreForm(*this);
  const std::string p = CleanField(config::DmpDefaultDir);
  if (!p.empty()) Text1().Text = p;
  ShowDmpSwitches();
}

void Dmppl::ShowDmpSwitches() {
  const DmpOptionValues values = DmpOptionsFrom(config::Config().read(config::DmpSwitches));
  for (int i = 0; i < kDmpOptionCount; ++i) Check1(i).Value = values[size_t(i)];
}

void Dmppl::Command1_Click() {
  const std::string p = Clean(Text1().Text);
  if (!p.empty() && !IsExistingDirectory(p)) {
    ReportMissingDirectory(p, Text1());
    return;
  }
  config::Config().store(config::DmpDefaultDir, p);
  DmpOptionValues values{};
  for (int i = 0; i < kDmpOptionCount; ++i) values[size_t(i)] = Check1(i).Value;
  config::Config().store(config::DmpSwitches, DmpSwitchString(values));
  SaveConfigOrReport();
  Unload();
}

void Dmppl::Command2_Click() { Unload(); }

// The cleared switches stay in the record in memory, whatever the dialog's
// end: the next write of the record takes them to QORM.DAT.
void Dmppl::Command3_Click() {
  config::Config().store(config::DmpSwitches, "");
  ShowDmpSwitches();
}

}  // namespace screens
