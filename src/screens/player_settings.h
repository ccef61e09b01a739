#pragma once
// What the three player settings dialogs (Dmppl, Otherpl, Customp) know
// besides their layouts: DMP's options and how they are kept in DmpSwitches,
// which record fields each Set button edits, and the path tests of Accept.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config.h"
#include "platform/forms/forms.h"

namespace screens {

// --- DMP's options ------------------------------------------------------------
// Each ticked option adds its switch text (a blank and the switch) to
// DmpSwitches, always in table order.
struct DmpOption {
  const char* caption;     // the check box, with its hot key
  const char* switchText;  // written: a blank and the switch
  const char* searchText;  // looked for when reading
};

constexpr int kDmpOptionCount = 4;
// clang-format off
constexpr std::array<DmpOption, kDmpOptionCount> kDmpOptions = {{
    {"&No looping", " -L", "-L"},
    {"Disable &EMS usage", " -B", "-B"},
    {"Disable e&xtended tempos", " -E", "-E"},
    {"&Scramble module order", " -O", "-O"},
}};
// clang-format on

// Check box values (1 ticked, 0 clear), one per row of the table.
using DmpOptionValues = std::array<int, kDmpOptionCount>;

// The options a stored switch string selects: with NUL, backspace, blank and
// 255 removed, an option counts when its switch appears anywhere (upper case
// only, so a hand-written "-l" selects nothing).
DmpOptionValues DmpOptionsFrom(std::string_view stored);

// The switch string for the ticked options, in table order; "" for none.
std::string DmpSwitchString(const DmpOptionValues& values);

// --- The other players (Set buttons 1 to 5) ----------------------------------
struct OtherPlayer {
  const char* title;         // the dialog's title line
  config::Field defaultDir;  // the one setting it edits
};
// The player of Set button setPlayerIndex; none outside 1 to 5.
std::optional<OtherPlayer> OtherPlayerFor(int setPlayerIndex);

// --- The custom players (Set buttons 6 to 8) ---------------------------------
struct CustomPlayer {
  int number;  // 1 to 3
  config::Field path, name, switches, defaultDir;
};
// The custom player of Set button setPlayerIndex; none outside 6 to 8.
std::optional<CustomPlayer> CustomPlayerFor(int setPlayerIndex);
// How much of a name typed in a custom player's box its title shows; the
// title is what Accept stores as the name.
constexpr size_t kCustomTitleLength = 17;

// --- The dialogs' common look ------------------------------------------------
// No border or title bar, bright white on dark grey; the title line is a
// label of their own.
forms::FormDesign SettingsDialogDesign(std::string name, int width, int height,
                                       std::span<const forms::KeyHelp> keyHelp = {});

// The base of the three dialogs: that look, and Cancel (Command2), which
// closes the dialog and stores nothing.
class SettingsDialog : public forms::Form {
 public:
  SettingsDialog(std::string name, int width, int height, const std::vector<forms::LayoutRow>& layout,
                 std::span<const forms::KeyHelp> keyHelp = {})
      : Form(SettingsDialogDesign(std::move(name), width, height, keyHelp), layout) {}
  void Command2_Click() { Unload(); }  // Cancel
};

// --- The tests of Accept -------------------------------------------------------
// A typed path, cleaned, names an existing directory or drive root. A
// wildcard names no one directory, so it never passes, although the file
// search behind the test would match it.
bool IsExistingDirectory(const std::string& cleanPath);
// The same for a program file.
bool IsExistingFile(const std::string& cleanPath);

}  // namespace screens
