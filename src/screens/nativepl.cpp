#include "screens/nativepl.h"

#include <algorithm>
#include <string>

#include "config/config.h"
#include "core/player_table.h"
#include "core/qormbas.h"
#include "screens/drive_search.h"
#include "screens/players.h"
#include "screens/search_status.h"

namespace screens {
namespace {

using namespace forms::layout;

constexpr int kWidth = 76, kHeight = 22;
constexpr int kRows = kNativePlayerCount;

// One player per two rows: its check box (name and what it plays), then its
// DOS path and switches, or its host path and why it cannot be used.
// clang-format off
const std::vector<LayoutRow> kLayout = {
    // kind               name        index            container col row  w   h  caption           tab fg  bg  align        options
    {Kind::Label,         "Label1",   -1,              nullptr,    0,  0, 76,  1, "Native Players",   0, 15, 4, Align::Center},
    {Kind::Label,         "Label2",   -1,              nullptr,    2,  2, 72,  1, "",                 0, 15, 8},
    {Kind::CheckBox,      "Check1",   Array(kRows, 2), nullptr,    2,  4, 72,  1, "",                 1, 15, 8, Align::Left, {.click = &Nativepl::Check1_Click}},
    {Kind::Label,         "Label3",   Array(kRows, 2), nullptr,    6,  5, 68,  1, "",                 0,  7, 8},
    {Kind::Label,         "Label4",   -1,              nullptr,    2, 17, 72,  1, "",                 0, 15, 8},
    {Kind::CommandButton, "Command1", -1,              nullptr,   24, 19, 12,  3, "&Accept",         10,  0, 8, Align::Left, {.click = &Nativepl::Command1_Click}},
    {Kind::CommandButton, "Command2", -1,              nullptr,   40, 19, 12,  3, "&Cancel",         11,  0, 8, Align::Left, {.cancel = true, .click = &Nativepl::Command2_Click}},
};
// clang-format on

// F1's help: what Accept does with the ticks (the engine adds the keys of the
// check boxes and buttons).
// clang-format off
constexpr forms::KeyHelp kKeyHelp[] = {
    {"Alt+A", "Accept: the ticked players become the free custom players"},
    {nullptr, "No more players can be ticked than custom players are free."},
};
// clang-format on

// The status dialog: borderless like the settings dialogs, a title line,
// what it does, and the directory being read.
// clang-format off
const std::vector<LayoutRow> kSearchLayout = {
    // kind        name      index container col row  w   h  caption                                                   tab fg  bg  align
    {Kind::Label, "Label1", -1,    nullptr,    0,  0, 63,  1, "Locate Native Players",                                     0, 15, 4, Align::Center},
    {Kind::Label, "Label2", -1,    nullptr,    2,  2, 59,  1, "QORM is looking for module and MIDI players on the drives.", 0, 15, 8},
    {Kind::Label, "Label3", -1,    nullptr,    2,  4,  8,  1, "Status:",                                                   0, 15, 8},
    {Kind::Label, "Label4", -1,    nullptr,   10,  4, 51,  1, "",                                                          0, 15, 8},
    {Kind::Label, "Label5", -1,    nullptr,    2,  6, 59,  1, "Esc stops the search and offers what was found.",          0,  7, 8},
};
// clang-format on

// "1", "1 and 2", "1, 2 and 3".
std::string NumberList(const std::vector<int>& numbers) {
  std::string s;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) s += i + 1 == numbers.size() ? " and " : ", ";
    s += std::to_string(numbers[i]);
  }
  return s;
}

std::string WhereTicksGo(const std::vector<int>& free, const config::ConfigRecord& record, bool anyUsable,
                         bool anyNew) {
  if (!anyUsable) return "No drive reaches these players: map one on their directory (QORM_DRIVES).";
  if (!anyNew) return "The players a drive reaches are custom players already.";
  if (free.empty())
    return AllCustomPlayersNamed(record) ? "All three custom players are named: QORM changes none of them."
                                         : "No custom player is free (each has a name or a program): QORM "
                                           "changes none of them.";
  return std::string(free.size() == 1 ? "The ticked player becomes custom player " : "Ticked players become custom players ") +
         NumberList(free) + (free.size() == 1 ? "." : ", in this order.");
}

std::string DetailLine(const NativeFind& f) {
  // The reason first: a long host path may not fit the row.
  if (!f.usable()) return std::string("Not usable, ") + f.whyNot + ": " + f.hostPath;
  return f.switches.empty() ? f.dosPath : f.dosPath + "  " + f.switches;
}

// The main screen shows a custom player's new name at once.
void ShowNameOnMainScreen(int customPlayer, const std::string& name) {
  forms::Form* main = forms::Built<Players>();
  if (main == nullptr || !main->loaded()) return;
  const int index = core::CustomPlayerIndex(customPlayer);
  main->ControlNamed("OPTION1", index).SetCaption(forms::LiteralCaption(name));
  main->ControlNamed("COMMAND1", index).SetCaption(forms::LiteralCaption(name));
}

bool ChosenPlayerHasAProgram(const config::ConfigRecord& record) {
  const int k = record.chosenPlayer();
  return k >= 0 && k < core::kPlayerCount && !core::Clean(record.read(core::PlayerTable(k).pathField)).empty();
}

}  // namespace

NativeFinds LocateNativePlayers() {
  NativeFinds finds;
  finds.LookOnPath();
  Nativesr& status = forms::Get<Nativesr>();
  status.Show();
  SearchStatus line(status.Label4(), {});
  finds.LookOnDrives(line);
  status.Unload();
  return finds;
}

void OfferNativePlayers(const NativeFinds& finds, bool firstStart) {
  if (finds.Empty()) {
    forms::MsgBox(kNoNativePlayers);
    return;
  }
  Nativepl& dialog = forms::Get<Nativepl>();
  dialog.offered = &finds;
  dialog.firstStart = firstStart;
  dialog.Show(true);
  dialog.offered = nullptr;
  dialog.firstStart = false;
}

Nativepl::Nativepl() : SettingsDialog("Nativepl", kWidth, kHeight, kLayout, kKeyHelp) {}

void Nativepl::Form_Load() {
  core::CentreForm(*this);
  const config::ConfigRecord& record = config::Config();
  free_ = FreeCustomPlayers(record);
  static const std::vector<NativeFind> kNothing;
  const std::vector<NativeFind>& finds = offered ? offered->Finds() : kNothing;
  Label2().SetCaption("QORM found these players on this system:");
  size_t ticks = 0;
  bool kindTicked[2] = {false, false};  // a module player, a MIDI player
  // A player that is a custom player already is not offered again, and its
  // kind needs no other player ticked.
  auto customPlayerAlready = [&](const NativeFind& f) {
    return f.usable() ? CustomPlayerRunning(record, f.dosPath) : std::nullopt;
  };
  for (const NativeFind& f : finds)
    if (customPlayerAlready(f)) kindTicked[f.player->kind == Plays::Midi ? 1 : 0] = true;
  for (int i = 0; i < kRows; ++i) {
    const bool shown = static_cast<size_t>(i) < finds.size();
    Check1(i).SetVisible(shown);
    Label3(i).SetVisible(shown);
    if (!shown) continue;
    const NativeFind& f = finds[static_cast<size_t>(i)];
    const std::optional<int> already = customPlayerAlready(f);
    Check1(i).SetCaption(forms::LiteralCaption(std::string(f.player->name) + "  (" + f.player->plays + ")"));
    Label3(i).SetCaption(forms::LiteralCaption(
        already ? "Custom player " + std::to_string(*already) + " already: " + DetailLine(f) : DetailLine(f)));
    const bool offer = f.usable() && !already && !free_.empty();
    Check1(i).SetEnabled(offer);
    // The first player of each kind comes ticked, while custom players are free.
    bool& kind = kindTicked[f.player->kind == Plays::Midi ? 1 : 0];
    Check1(i).SetValue(offer && !kind && ticks < free_.size() ? 1 : 0);
    if (Check1(i).Value()) {
      ++ticks;
      kind = true;
    }
  }
  const bool anyUsable = std::ranges::any_of(finds, &NativeFind::usable);
  const bool anyNew = std::ranges::any_of(finds, [&](const NativeFind& f) { return f.usable() && !customPlayerAlready(f); });
  Label4().SetCaption(WhereTicksGo(free_, record, anyUsable, anyNew));
  Command1().SetVisible(!free_.empty() && anyNew);
}

int Nativepl::TickedCount() const {
  int n = 0;
  for (int i = 0; i < kRows; ++i) n += Check1(i).Value();
  return n;
}

void Nativepl::Check1_Click(int Index) {
  if (TickedCount() <= static_cast<int>(free_.size())) return;
  Check1(Index).SetValue(0);
  forms::MsgBox(free_.size() == 1 ? std::string("Only one custom player is free: untick another player first.")
                                  : "Only " + std::to_string(free_.size()) +
                                        " custom players are free: untick another player first.");
}

void Nativepl::Command1_Click() {
  std::vector<const NativeFind*> picked;
  if (offered)
    for (int i = 0; i < kRows && static_cast<size_t>(i) < offered->Finds().size(); ++i)
      if (Check1(i).Value()) picked.push_back(&offered->Finds()[static_cast<size_t>(i)]);
  config::ConfigRecord& record = config::Config();
  const std::vector<int> filled = FillCustomPlayers(record, picked);
  for (size_t i = 0; i < filled.size(); ++i) ShowNameOnMainScreen(filled[i], picked[i]->player->name);
  // A first start plays with what the user just took (a DOS player the search
  // found stays set up); otherwise only a chosen player without a program gives way.
  if (!filled.empty() && (firstStart || !ChosenPlayerHasAProgram(record)))
    record.setChosenPlayer(static_cast<int16_t>(core::CustomPlayerIndex(filled[0])));
  core::SaveConfigOrReport();
  Unload();
}

Nativesr::Nativesr() : Form(SettingsDialogDesign("Nativesr", 63, 8), kSearchLayout) {}

void Nativesr::Form_Load() { core::CentreForm(*this); }

}  // namespace screens
