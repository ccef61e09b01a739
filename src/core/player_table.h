#pragma once
// The nine players, indexed by player number: the number is also the element
// index of the main screen's Option1 and Command1 arrays and ChosenPlayer.
#include <optional>

#include "config/config.h"

namespace core {

constexpr int kPlayerCount = 9;
constexpr int kDmpPlayer = 0;          // DMP, with its own settings dialog
constexpr int kFirstOtherPlayer = 1;   // P669 .. GusMOD: only a module directory
constexpr int kFirstCustomPlayer = 6;  // Custom Player 1 .. 3: name, switches, program, directory
constexpr int kCustomPlayerCount = 3;
static_assert(kFirstCustomPlayer + kCustomPlayerCount == kPlayerCount);

constexpr bool IsCustomPlayer(int player) { return player >= kFirstCustomPlayer && player < kPlayerCount; }
// Player k's custom player number (1 to 3), for a custom player.
constexpr int CustomPlayerNumber(int player) { return player - kFirstCustomPlayer + 1; }
// Custom player n's (1 to 3) player number.
constexpr int CustomPlayerIndex(int number) { return kFirstCustomPlayer + number - 1; }

struct PlayerInfo {
  const char* optionCaption;  // its Option1 caption, "DMP (MOD Player)"
  const char* setCaption;     // its Command1 caption, "Set DMP"
  config::Field pathField;
  config::Field defaultDirField;
  // The switches it gets between its path and the module (DMP's and the
  // custom players'); the others get none.
  std::optional<config::Field> switchesField;
};
const PlayerInfo& PlayerTable(int player);

}  // namespace core
