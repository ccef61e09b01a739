#include "screens/customp.h"

#include <vector>

#include "config/config.h"
#include "core/qormbas.h"
#include "screens/player_settings.h"
#include "screens/players.h"
#include "util/util.h"

namespace screens {
namespace {

using namespace forms::layout;

constexpr int kWidth = 63, kHeight = 21;
constexpr int kMaxText = static_cast<int>(config::kFieldLength);

// 69 characters filling Label4's three rows of 23 in turn.
constexpr const char* kFullPathLabel = "             Full Path:            For example, C:\\PLAYERS\\PLAYER.EXE";

// Each label comes right before the box its hot key moves the focus to.
// clang-format off
const std::vector<LayoutRow> kLayout = {
    // kind               name        index container col row  w   h  caption                    tab fg  bg  align        options
    {Kind::Label,         "Label1",   -1,   nullptr,    0,  0, 63,  1, "",                          0, 15, 4, Align::Center},
    {Kind::Label,         "Label2",   -1,   nullptr,    2,  3, 23,  1, "&Name of Custom Player:",   0, 15, 8, Align::Right},
    {Kind::TextBox,       "Text1",    -1,   nullptr,   26,  2, 20,  3, nullptr,                     1, 15, 1, Align::Left, {.maxLength = kMaxText, .lostFocus = &Customp::Text1_LostFocus}},
    {Kind::Label,         "Label3",   -1,   nullptr,    2,  7, 23,  1, "Command Line &Switches:",   0, 15, 8, Align::Right},
    {Kind::TextBox,       "Text2",    -1,   nullptr,   26,  6, 34,  3, nullptr,                     2, 15, 1, Align::Left, {.maxLength = kMaxText}},
    {Kind::Label,         "Label4",   -1,   nullptr,    2, 10, 23,  3, kFullPathLabel,              0, 15, 8, Align::Left, {.wrap = Wrap::Chars}},
    {Kind::TextBox,       "Text3",    -1,   nullptr,   26, 10, 34,  3, nullptr,                     3, 15, 1, Align::Left, {.maxLength = kMaxText}},
    {Kind::Label,         "Label5",   -1,   nullptr,    5, 15, 20,  1, "Default Module Path:",      0, 15, 8, Align::Right},
    {Kind::TextBox,       "Text4",    -1,   nullptr,   26, 14, 34,  3, nullptr,                     4, 15, 1, Align::Left, {.maxLength = kMaxText}},
    {Kind::CommandButton, "Command1", -1,   nullptr,   19, 18, 12,  3, "&Accept",                   5,  0, 8, Align::Left, {.click = &Customp::Command1_Click}},
    {Kind::CommandButton, "Command2", -1,   nullptr,   33, 18, 12,  3, "&Cancel",                   6,  0, 8, Align::Left, {.cancel = true, .click = &Customp::Command2_Click}},
};
// clang-format on

// A stored value goes into its box only when it holds more than the fill.
void ShowStored(forms::TextBox& box, config::Field f) {
  const std::string v = util::TrimBlanks(config::Config().read(f));
  if (!core::Clean(v).empty()) box.SetText(v);
}

// F1's help: what Accept does (the engine adds the keys of the boxes).
// clang-format off
constexpr forms::KeyHelp kKeyHelp[] = {
    {"Alt+A", "Accept: test the program and the module directory, then store all four"},
    {nullptr, "The switches come after the program on its command line, before the module."},
};
// clang-format on

}  // namespace

Customp::Customp() : SettingsDialog("Customp", kWidth, kHeight, kLayout, kKeyHelp) {}

void Customp::Form_Load() {
  const std::optional<CustomPlayer> player = CustomPlayerFor(core::SetPlayerIndex);
  if (!player) {
    Unload();  // only Set buttons 6 to 8 edit a custom player
    return;
  }
  core::CentreForm(*this);
  const std::string name = util::TrimBlanks(config::Config().read(player->name));
  if (!core::Clean(name).empty()) {
    Label1().SetCaption(forms::LiteralCaption(name));
    Text1().SetText(name);
  } else {
    Label1().SetCaption("Custom Player " + std::to_string(player->number));
  }
  ShowStored(Text2(), player->switches);
  ShowStored(Text3(), player->path);
  ShowStored(Text4(), player->defaultDir);
}

void Customp::Text1_LostFocus() {
  const std::string name = util::TrimBlanks(Text1().Text());
  if (core::Clean(name).empty()) return;
  // A name is shown as typed: an "&" in it marks no hot key.
  Label1().SetCaption(forms::LiteralCaption(name.substr(0, kCustomTitleLength)));
  if (forms::Form* main = forms::Built<Players>()) {
    main->ControlNamed("OPTION1", core::SetPlayerIndex).SetCaption(forms::LiteralCaption(name));
    main->ControlNamed("COMMAND1", core::SetPlayerIndex).SetCaption(forms::LiteralCaption(name));
  }
}

void Customp::Command1_Click() {
  const std::optional<CustomPlayer> player = CustomPlayerFor(core::SetPlayerIndex);
  if (!player) return;
  // The values go into the record first: a failing test below leaves them
  // there (the main screen takes them at the next choice of this player),
  // only QORM.DAT is not written.
  config::ConfigRecord& record = config::Config();
  record.store(player->name, forms::CaptionText(Label1().Caption()));
  record.store(player->switches, Text2().Text());
  record.store(player->path, Text3().Text());
  record.store(player->defaultDir, Text4().Text());
  const std::string p = core::CleanField(player->path);
  const std::string m = core::CleanField(player->defaultDir);
  if (!IsExistingFile(p)) {
    core::ReportMissingFile(p);
    return;
  }
  if (!m.empty() && !IsExistingDirectory(m)) {
    core::ReportMissingDirectory(m, &Text4());
    return;
  }
  core::SaveConfigOrReport();
  Unload();
}

}  // namespace screens
