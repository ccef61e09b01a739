/*
 * Converts between what the configuration record stores and what the settings dialogs edit. DMP's
 * switches are read and written through one option table, so a string built here reads back to the
 * same ticks. A Set button index becomes record fields through a switch for 1 to 5 and through
 * field arithmetic for custom players.
 */
#include "screens/player_settings.h"

#include "core/player_table.h"
#include "core/qormbas.h"
#include "util/util.h"

namespace screens {

DmpOptionValues DmpOptionsFrom(std::string_view stored) {
  const std::string s = core::Clean(stored);
  DmpOptionValues values{};
  // A plain substring search: order and repeats in the stored text don't matter, so "-O -L" gives
  // {1, 0, 0, 1}.
  for (size_t row = 0; row < kDmpOptionCount; ++row)
    values[row] = s.find(kDmpOptions[row].searchText) != std::string::npos ? 1 : 0;
  return values;
}

std::string DmpSwitchString(const DmpOptionValues& values) {
  std::string s;
  // Only the value 1 counts as ticked; {1, 0, 0, 1} gives " -L -O".
  for (size_t row = 0; row < kDmpOptionCount; ++row)
    if (values[row] == 1) s += kDmpOptions[row].switchText;
  return s;
}

std::optional<OtherPlayer> OtherPlayerFor(int setPlayerIndex) {
  switch (setPlayerIndex) {
    case 1: return OtherPlayer{"P669 Player", config::P669DefaultDir};
    case 2: return OtherPlayer{"METAL Player", config::MetalDefaultDir};
    case 3: return OtherPlayer{"PLAYMIDI Player", config::PlayMidiDefaultDir};
    case 4: return OtherPlayer{"FarPlay Player", config::FarPlayDefaultDir};
    case 5: return OtherPlayer{"GusMOD Player", config::GusModDefaultDir};
    default: return std::nullopt;
  }
}

std::optional<CustomPlayer> CustomPlayerFor(int setPlayerIndex) {
  if (!core::IsCustomPlayer(setPlayerIndex)) return std::nullopt;
  const int number = core::CustomPlayerNumber(setPlayerIndex);
  // Each custom player owns four fields in a row: path, name, switches, directory.
  constexpr int kFieldsEach = config::Custom2Path - config::Custom1Path;
  // Stops the build if the twelve custom fields no longer span exactly three equal blocks, which
  // the arithmetic below relies on.
  static_assert(config::Custom3DefaultDir == config::Custom1Path + 3 * kFieldsEach - 1);
  // Custom player 2 starts at Custom1Path + 4, its path field.
  const int first = config::Custom1Path + (number - 1) * kFieldsEach;
  return CustomPlayer{number, config::Field(first), config::Field(first + 1), config::Field(first + 2),
                      config::Field(first + 3)};
}

forms::FormDesign SettingsDialogDesign(std::string name, int width, int height,
                                       std::span<const forms::KeyHelp> keyHelp) {
  return {.name = std::move(name), .width = width, .height = height, .fg = 15, .bg = 8, .border = forms::Border::None, .keyHelp = keyHelp};
}

namespace {
bool HasWildcard(const std::string& path) { return path.find_first_of("*?") != std::string::npos; }
}  // namespace

bool IsExistingDirectory(const std::string& cleanPath) {
  return !HasWildcard(cleanPath) && util::DirExists(cleanPath);
}

bool IsExistingFile(const std::string& cleanPath) {
  return !HasWildcard(cleanPath) && util::FileExists(cleanPath);
}

}  // namespace screens
