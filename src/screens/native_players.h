#pragma once
// The Linux players QORM knows, how it finds them (on the host's PATH through
// the drive map, and on the drives by the drive search's tree walk), and how
// the ones the user picks fill the free custom players.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "platform/dos/dos.h"
#include "screens/drive_search.h"

namespace screens {

enum class Plays { Modules,
                   Midi };

struct NativePlayer {
  const char* program;   // the host file name, "xmp"
  const char* name;      // shown, and stored as the custom player's name (at most 17 characters)
  const char* switches;  // what it needs to play one file from a terminal and end
  Plays kind;            // the offer ticks the first player of each kind
  const char* plays;     // the kinds of file it plays
  bool takesSoundFont;   // a sound font the system has goes after the switches
};
constexpr int kNativePlayerCount = 6;

// The DOS names a player's file may be listed under: its own, upper-cased,
// when that is a valid 8.3 name; otherwise the first aliases of its stem
// ("openmpt123" as OPENMP~1 to OPENMP~4).
std::vector<std::string> NativeDosNames();

// Where the system keeps its General MIDI sound fonts, the first one found
// being given to a player that takes one.
std::span<const char* const> SoundFontPlaces();

// One player found on the host.
struct NativeFind {
  const NativePlayer* player = nullptr;
  std::string hostPath;
  std::string dosPath;   // how a drive reaches it; "" when none does
  std::string switches;  // the table's, with the sound font where the player takes one
  std::string whyNot;    // why it cannot be used; "" when it can
  bool usable() const { return whyNot.empty(); }
};

constexpr const char* kNoDriveMapsIt = "no drive maps it";
constexpr const char* kPathTooLong = "its DOS path is longer than 64 characters";

// What was found, one find per player in table order: a usable find replaces
// one that is not, the first usable one stays.
class NativeFinds {
 public:
  // The players in the directories of the host's PATH, the first directory first.
  void LookOnPath();
  // The players on every ready drive from C: on, found by the drive search's
  // walk (status is told where it is and may stop it).
  void LookOnDrives(SearchObserver& status);
  // A file the walk found under a name a player may have: taken when its
  // host name is the player's, in any case, and it is a program.
  void LookAt(const std::string& dosPath);
  const std::vector<NativeFind>& Finds() const { return finds_; }
  bool Empty() const { return finds_.empty(); }

 private:
  void Take(const NativePlayer& player, std::string hostPath, std::string dosPath, std::string whyNot);
  std::vector<NativeFind> finds_;
  std::string soundFont_;  // the DOS path of the system's sound font, looked for once
  bool soundFontLooked_ = false;
};

// --- Filling the custom players ------------------------------------------------
// The custom players (1 to 3) free for a find: neither named nor given a
// program, so filling them loses nothing the user set.
std::vector<int> FreeCustomPlayers(const config::ConfigRecord& record);
// True when all three custom players carry a name.
bool AllCustomPlayersNamed(const config::ConfigRecord& record);
// The custom player (1 to 3) whose program is dosPath already, if one is.
std::optional<int> CustomPlayerRunning(const config::ConfigRecord& record, const std::string& dosPath);
// Stores the finds, in order, into the free custom players, in order: program
// path, name, switches, an empty module directory. Returns the numbers of the
// custom players filled (as many as there are finds and free players).
std::vector<int> FillCustomPlayers(config::ConfigRecord& record, std::span<const NativeFind* const> picked);

}  // namespace screens
