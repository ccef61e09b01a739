#include "screens/otherpl.h"

#include <vector>

#include "config/config.h"
#include "core/qormbas.h"
#include "screens/player_settings.h"
#include "util/util.h"

namespace screens {
namespace {

using namespace forms::layout;

constexpr int kWidth = 63, kHeight = 10;
constexpr int kMaxText = static_cast<int>(config::kFieldLength);

// F1's help: what Accept does (the engine adds the keys of the box).
// clang-format off
constexpr forms::KeyHelp kKeyHelp[] = {
    {"Alt+A", "Accept: test the module directory, then store it"},
    {nullptr, "The directory is where the browser goes the next time this player is chosen."},
};
// clang-format on

// Label2 comes before Text1, so its hot key (Alt+D) moves the focus there.
// clang-format off
const std::vector<LayoutRow> kLayout = {
    // kind               name        index container col row  w   h  caption                  tab fg  bg  align        options
    {Kind::Label,         "Label1",   -1,   nullptr,    0,  0, 63,  1, "",                        0, 15, 4, Align::Center},
    {Kind::Label,         "Label2",   -1,   nullptr,    2,  3, 20,  1, "&Default Module Path:",   0, 15, 8, Align::Right},
    {Kind::TextBox,       "Text1",    -1,   nullptr,   23,  2, 38,  3, nullptr,                   1, 15, 1, Align::Left, {.maxLength = kMaxText}},
    {Kind::CommandButton, "Command1", -1,   nullptr,   20,  6, 12,  3, "&Accept",                 2,  0, 8, Align::Left, {.click = &Otherpl::Command1_Click}},
    {Kind::CommandButton, "Command2", -1,   nullptr,   34,  6, 12,  3, "&Cancel",                 3,  0, 8, Align::Left, {.cancel = true, .click = &Otherpl::Command2_Click}},
};
// clang-format on

}  // namespace

Otherpl::Otherpl() : SettingsDialog("Otherpl", kWidth, kHeight, kLayout, kKeyHelp) {}

void Otherpl::Form_Load() {
  core::CentreForm(*this);
  const std::optional<OtherPlayer> player = OtherPlayerFor(core::SetPlayerIndex);
  const std::string v = player ? util::TrimBlanks(config::Config().read(player->defaultDir)) : "";
  Label1().SetCaption(player ? player->title : "");
  // The cleaned copy only decides whether there is anything to show; the box gets the
  // blank-trimmed value.
  if (!core::Clean(v).empty()) Text1().SetText(v);
}

void Otherpl::Command1_Click() {
  const std::string p = core::Clean(Text1().Text());
  // An empty box skips the test and is stored as such, after which ApplyPlayerChoice leaves
  // ModuleDirectory alone for this player. A failed test returns before the store, so the dialog
  // stays open with the record unchanged.
  if (!p.empty() && !IsExistingDirectory(p)) {
    core::ReportMissingDirectory(p, &Text1());
    return;
  }
  if (const std::optional<OtherPlayer> player = OtherPlayerFor(core::SetPlayerIndex))
    config::Config().store(player->defaultDir, p);
  core::SaveConfigOrReport();
  Unload();
}

}  // namespace screens
