/*
 * Turns a fixed table of programs into finds, and finds into stored custom player settings.
 * LookOnPath tries each table program in each PATH directory, while LookOnDrives has a tree walk
 * pass candidate files to LookAt. Both end in Take, which decides whether a find is added,
 * replaces an earlier one or is dropped, so the lookup that runs first wins where both reach a
 * usable copy. The remaining functions work on a ConfigRecord alone: they tell which custom
 * players are free or already run a path, and write picked finds into the free ones.
 */
#include "screens/native_players.h"

#include <algorithm>
#include <array>

#include "core/player_table.h"
#include "core/qormbas.h"
#include "platform/dos/names.h"
#include "platform/dos/tree_search.h"
#include "screens/player_settings.h"

namespace screens {
namespace {

// The module players first, so that with a MIDI player beside one the module
// player becomes custom player 1.
// clang-format off
constexpr std::array<NativePlayer, kNativePlayerCount> kNativePlayers = {{
    // program     name                 switches            kind            plays                                        sound font
    {"xmp",        "XMP",               "",                 Plays::Modules, "MOD, S3M, XM, IT, 669, MTM, STM, FAR, MED", false},
    {"openmpt123", "OpenMPT",           "",                 Plays::Modules, "MOD, S3M, XM, IT, MPTM, 669, MTM, STM",     false},
    {"mikmod",     "MikMod",            "-p 0",             Plays::Modules, "MOD, S3M, XM, IT, 669, MTM, STM, FAR",      false},
    {"ocp",        "Open Cubic Player", "-fl0 -p -dcurses", Plays::Modules, "MOD, S3M, XM, IT, 669, MTM, MID, WAV",      false},
    {"timidity",   "TiMidity (MIDI)",   "-in",              Plays::Midi,    "MID",                                       false},
    {"fluidsynth", "FluidSynth (MIDI)", "-i -q",            Plays::Midi,    "MID",                                       true},
}};
// clang-format on
static_assert(std::ranges::all_of(kNativePlayers,
                                  [](const NativePlayer& p) { return std::string_view(p.name).size() <= kCustomTitleLength; }));

// Debian's and Fedora's General MIDI sound fonts, the packages' defaults first.
// clang-format off
constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/soundfonts/default.sf2",
    "/usr/share/soundfonts/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
};
// clang-format on

constexpr size_t kFieldLength = config::kFieldLength;
// The aliases looked for of a player whose name is no 8.3 name: the first of
// the long names sharing its stem in a directory (a program directory holds few).
constexpr int kAliasesTried = 4;

// The result is a view into hostPath, so the caller's string must outlive it. A path without a
// slash comes back whole.
std::string_view BaseName(std::string_view hostPath) {
  const size_t slash = hostPath.rfind('/');
  return slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
}

// Why a find reached by this DOS path cannot be used, or "".
std::string WhyNot(const std::optional<std::string>& dosPath) {
  if (!dosPath) return kNoDriveMapsIt;
  // A path of exactly kFieldLength characters still fits the config field.
  if (dosPath->size() > kFieldLength) return kPathTooLong;
  return "";
}

}  // namespace

std::span<const char* const> SoundFontPlaces() { return kSoundFonts; }

void NativeFinds::LookOnPath() {
  for (const std::string& dir : dos::hostProgramPath())
    for (const NativePlayer& player : kNativePlayers) {
      const std::string host = dir + "/" + player.program;
      if (!dos::isHostProgram(host)) continue;
      // A program without a DOS path is still recorded, with an empty path and the reason, so the
      // offer can list it as not usable.
      const std::optional<std::string> dosPath = dos::dosPathOfHostFile(host);
      Take(player, host, dosPath.value_or(""), WhyNot(dosPath));
    }
}

std::vector<std::string> NativeDosNames() {
  std::vector<std::string> names;
  for (const NativePlayer& player : kNativePlayers) {
    const std::string own = dos::names::upper(player.program);
    if (dos::isValid83(own)) {
      names.push_back(own);
      continue;
    }
    // FLUIDSYNTH has ten letters, so it gives FLUIDS~1 to FLUIDS~4. Such an alias may belong to
    // another file with the same stem, which is why LookAt checks the host name again.
    for (int n = 1; n <= kAliasesTried; ++n) names.push_back(own.substr(0, 6) + "~" + std::to_string(n));
  }
  return names;
}

void NativeFinds::LookOnDrives(SearchObserver& status) {
  // The walk's own watcher: it reports on the caller's thread, in walk order.
  class Watcher : public dos::TreeSearchWatcher {
   public:
    Watcher(NativeFinds& finds, SearchObserver& status) : finds_(finds), status_(status) {}
    void entering(std::string_view dosDir) override { status_.Entering(dosDir); }
    void found(size_t, const std::string& dosPath) override { finds_.LookAt(dosPath); }
    bool stopRequested() override { return status_.StopRequested(); }

   private:
    NativeFinds& finds_;
    SearchObserver& status_;
  } watcher(*this, status);
  dos::searchTrees(SearchedDriveRoots(), NativeDosNames(), kFieldLength, watcher);
}

void NativeFinds::LookAt(const std::string& dosPath) {
  // The name the walk matched may be an alias, so the comparison needs the real host name.
  const std::optional<std::string> host = dos::toHost(dosPath);
  if (!host) return;
  // The demo's links are named as DOS shows them (XMP), so any case counts.
  for (const NativePlayer& player : kNativePlayers)
    if (dos::names::equalsNoCase(BaseName(*host), player.program) && dos::isHostProgram(*host))
      Take(player, *host, dosPath, WhyNot(dosPath));
}

// player must be an element of kNativePlayers, not a copy: its address identifies the find and
// gives its place in the order.
void NativeFinds::Take(const NativePlayer& player, std::string hostPath, std::string dosPath, std::string whyNot) {
  auto same = std::ranges::find(finds_, &player, &NativeFind::player);
  // An unusable find gives way only to a usable one, so of several unusable copies the first keeps
  // its path and reason.
  if (same != finds_.end() && (same->usable() || !whyNot.empty())) return;  // the first usable one stays
  NativeFind find{&player, std::move(hostPath), std::move(dosPath), player.switches, std::move(whyNot)};
  if (player.takesSoundFont) {
    // The flag is set even when no font turns up, so a failed lookup is not repeated for a later
    // find.
    if (!soundFontLooked_) {
      soundFontLooked_ = true;
      for (const char* place : kSoundFonts)
        if (std::optional<std::string> font = dos::dosPathOfHostFile(place)) {
          soundFont_ = *font;
          break;
        }
    }
    // With "-i -q" and the space taking 6 of 64 characters, a font path of up to 58 fits. A longer
    // one is left out whole rather than cut, and the player keeps its plain switches.
    const std::string withFont = find.switches + " " + soundFont_;
    if (!soundFont_.empty() && withFont.size() <= kFieldLength) find.switches = withFont;
  }
  if (same != finds_.end()) {
    *same = std::move(find);
    return;
  }
  // Kept in table order, whichever was found first.
  auto at = std::ranges::find_if(finds_, [&](const NativeFind& f) { return f.player > &player; });
  // Inserting before the first find that stands later in the table keeps the order: with XMP and
  // TiMidity present, MikMod goes between them.
  finds_.insert(at, std::move(find));
}

std::vector<int> FreeCustomPlayers(const config::ConfigRecord& record) {
  std::vector<int> free;
  for (int n = 1; n <= core::kCustomPlayerCount; ++n) {
    const std::optional<CustomPlayer> p = CustomPlayerFor(core::CustomPlayerIndex(n));
    // Both fields must be empty: a name without a program, or a program without a name, keeps the
    // player from being overwritten.
    if (core::Clean(record.read(p->name)).empty() && core::Clean(record.read(p->path)).empty()) free.push_back(n);
  }
  return free;
}

// Looks at names only, so a player with a program but no name makes this false although
// FreeCustomPlayers does not list it either.
bool AllCustomPlayersNamed(const config::ConfigRecord& record) {
  for (int n = 1; n <= core::kCustomPlayerCount; ++n)
    if (core::Clean(record.read(CustomPlayerFor(core::CustomPlayerIndex(n))->name)).empty()) return false;
  return true;
}

std::optional<int> CustomPlayerRunning(const config::ConfigRecord& record, const std::string& dosPath) {
  for (int n = 1; n <= core::kCustomPlayerCount; ++n) {
    const std::string path = core::Clean(record.read(CustomPlayerFor(core::CustomPlayerIndex(n))->path));
    // Unset paths are skipped, so an empty dosPath matches no player. With duplicates the lowest
    // number is returned.
    if (!path.empty() && dos::names::equalsNoCase(path, dosPath)) return n;
  }
  return std::nullopt;
}

// Picks are stored without a check of usable(), so the caller passes usable finds only. Only the
// record changes here; saving it is left to the caller.
std::vector<int> FillCustomPlayers(config::ConfigRecord& record, std::span<const NativeFind* const> picked) {
  const std::vector<int> free = FreeCustomPlayers(record);
  std::vector<int> filled;
  // With players 2 and 3 free and three picks, the first goes to 2, the second to 3 and the third
  // is dropped. filled[i] therefore always belongs to picked[i], which callers rely on to pair
  // numbers with names.
  for (size_t i = 0; i < picked.size() && i < free.size(); ++i) {
    const CustomPlayer p = *CustomPlayerFor(core::CustomPlayerIndex(free[i]));
    record.store(p.path, picked[i]->dosPath);
    record.store(p.name, picked[i]->player->name);
    record.store(p.switches, picked[i]->switches);
    // A free player may still hold an old directory, since only name and path are tested, so it is
    // cleared for the new program.
    record.store(p.defaultDir, "");
    filled.push_back(free[i]);
  }
  return filled;
}

}  // namespace screens
