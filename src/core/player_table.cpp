/*
 * Keeps one constant row per player and hands rows out by player number. A row's position is its
 * number, so the order must agree with the header's constants: row 0 is DMP and row 6 is Custom
 * Player 1. The rows hold configuration fields rather than paths, so a caller reads the present
 * setting through the field.
 */
#include "core/player_table.h"

#include <array>

namespace core {
namespace {

// clang-format off
constexpr std::array<PlayerInfo, kPlayerCount> kPlayers = {{
    // option caption        set caption            program path          default module directory   switches
    {"DMP (MOD Player)",   "Set DMP",             config::DmpPath,      config::DmpDefaultDir,      config::DmpSwitches},
    {"P669 (669 Player)",  "Set P669",            config::P669Path,     config::P669DefaultDir,     std::nullopt},
    {"Metal (MOD Player)", "Set Metal",           config::MetalPath,    config::MetalDefaultDir,    std::nullopt},
    {"PlayMIDI",           "Set PlayMIDI",        config::PlayMidiPath, config::PlayMidiDefaultDir, std::nullopt},
    {"FarPlay",            "Set FarPlay",         config::FarPlayPath,  config::FarPlayDefaultDir,  std::nullopt},
    {"GusMOD",             "Set GusMOD",          config::GusModPath,   config::GusModDefaultDir,   std::nullopt},
    {"Custom Player 1",    "Set Custom Player 1", config::Custom1Path,  config::Custom1DefaultDir,  config::Custom1Switches},
    {"Custom Player 2",    "Set Custom Player 2", config::Custom2Path,  config::Custom2DefaultDir,  config::Custom2Switches},
    {"Custom Player 3",    "Set Custom Player 3", config::Custom3Path,  config::Custom3DefaultDir,  config::Custom3Switches},
}};
// clang-format on

}  // namespace

// A number outside 0 to 8 makes at() throw std::out_of_range; -1 does too, because the cast turns
// it into a huge index.
const PlayerInfo& PlayerTable(int player) { return kPlayers.at(static_cast<size_t>(player)); }

}  // namespace core
