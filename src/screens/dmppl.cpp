/*
 * Lays out and runs the settings dialog for the DMP player: a default module directory and a group
 * of switch check boxes. The configuration record in memory is the state its handlers share:
 * loading fills the controls from it, and accepting writes them back to it before saving. The
 * switches are held there as one string, converted to check box values and back.
 */
#include "screens/dmppl.h"

#include <vector>

#include "config/config.h"
#include "core/qormbas.h"
#include "screens/player_settings.h"

namespace screens {
namespace {

using namespace forms::layout;

constexpr int kWidth = 65, kHeight = 16;
constexpr int kMaxText = static_cast<int>(config::kFieldLength);

// Copies the captions in the order of kDmpOptions; the loops below pair check box i with
// values[i], so these orders have to agree.
constexpr auto kCheckCaptions = [] {
  std::array<const char*, kDmpOptionCount> out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = kDmpOptions[i].caption;
  return out;
}();

// clang-format off
const std::vector<LayoutRow> kLayout = {
    // kind               name        index                container col row  w   h  caption                 tab fg  bg  align        options
    {Kind::Label,         "Label1",   -1,                  nullptr,    0,  0, 65,  1, "DMP Player",             0, 15, 4, Align::Center},
    {Kind::Label,         "Label2",   -1,                  nullptr,    2,  3, 20,  1, "Default Module Path:",   0, 15, 8, Align::Right},
    {Kind::TextBox,       "Text1",    -1,                  nullptr,   23,  2, 40,  3, nullptr,                  1, 15, 1, Align::Left, {.maxLength = kMaxText}},
    {Kind::Frame,         "Frame1",   -1,                  nullptr,    2,  6, 31,  6, nullptr,                  0, 15, 8},
    {Kind::CheckBox,      "Check1",   Array(kDmpOptionCount), "Frame1", 1, 0, 28,  1, kCheckCaptions,           2,  7, 8},
    {Kind::CommandButton, "Command1", -1,                  nullptr,   12, 13, 12,  3, "&Accept",                6,  0, 8, Align::Left, {.click = &Dmppl::Command1_Click}},
    {Kind::CommandButton, "Command2", -1,                  nullptr,   26, 13, 12,  3, "&Cancel",                7,  0, 8, Align::Left, {.cancel = true, .click = &Dmppl::Command2_Click}},
    {Kind::CommandButton, "Command3", -1,                  nullptr,   40, 13, 12,  3, "&Default",               8,  0, 8, Align::Left, {.click = &Dmppl::Command3_Click}},
};
// clang-format on

// F1's help: what the buttons do (the engine adds the keys of the boxes).
// clang-format off
constexpr forms::KeyHelp kKeyHelp[] = {
    {"Alt+A", "Accept: test the module directory, then store it and the switches"},
    {"Alt+D", "Default: clear every switch"},
    {nullptr, "The switches ticked go to DMP on its command line, before the module."},
};
// clang-format on

}  // namespace

Dmppl::Dmppl() : SettingsDialog("Dmppl", kWidth, kHeight, kLayout, kKeyHelp) {}

void Dmppl::Form_Load() {
  core::CentreForm(*this);
  const std::string p = core::CleanField(config::DmpDefaultDir);
  if (!p.empty()) Text1().SetText(p);
  ShowDmpSwitches();
}

// Works from the record, not from arguments, so a caller that changes the switches has to store
// them first.
void Dmppl::ShowDmpSwitches() {
  const DmpOptionValues values = DmpOptionsFrom(config::Config().read(config::DmpSwitches));
  for (int i = 0; i < kDmpOptionCount; ++i) Check1(i).SetValue(values[size_t(i)]);
}

void Dmppl::Command1_Click() {
  const std::string p = core::Clean(Text1().Text());
  // An empty path skips the test and is stored as it is. A failed test returns before either
  // store, so the record keeps its former values and the dialog stays open.
  if (!p.empty() && !IsExistingDirectory(p)) {
    core::ReportMissingDirectory(p, &Text1());
    return;
  }
  config::Config().store(config::DmpDefaultDir, p);
  DmpOptionValues values{};
  for (int i = 0; i < kDmpOptionCount; ++i) values[size_t(i)] = Check1(i).Value();
  config::Config().store(config::DmpSwitches, DmpSwitchString(values));
  // Takes no values, so both fields have to be in the record by now.
  core::SaveConfigOrReport();
  Unload();
}

// The cleared switches stay in the record in memory, whatever the dialog's
// end: the next write of the record takes them to QORM.DAT.
void Dmppl::Command3_Click() {
  // Stored before the redraw, which reads the record: the other way round the old ticks would show
  // again. The directory box keeps its text.
  config::Config().store(config::DmpSwitches, "");
  ShowDmpSwitches();
}

}  // namespace screens
