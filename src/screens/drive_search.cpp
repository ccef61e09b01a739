#include "screens/drive_search.h"

#include <algorithm>
#include <vector>

#include "core/qormbas.h"
#include "platform/dos/dos.h"
#include "platform/dos/tree_search.h"
#include "util/util.h"

namespace screens {
namespace {

struct Slot {
  const char* fileName;
  config::Field field;
};

// Slot g is element g - 1.
// clang-format off
constexpr std::array<Slot, kSearchSlots> kSlots = {{
    {"MEGAEM.EXE", config::MegaEmPath},
    {"EMUSET.EXE", config::EmuSetPath},
    {"ULTRAMID.EXE", config::UltraMidPath},
    {"SBOS.BAT", config::SbosPath},
    {"DMP.EXE", config::DmpPath},
    {"P669.EXE", config::P669Path},
    {"METAL.EXE", config::MetalPath},
    {"PLAYMIDI.EXE", config::PlayMidiPath},
    {"ULTRINIT.EXE", config::UltrinitPath},
    {"GUSDRAM.COM", config::GusDramPath},
    {"FARPLAY.EXE", config::FarPlayPath},
    {"GUSMOD.EXE", config::GusModPath},
    {"", config::Custom1Path},
    {"", config::Custom2Path},
    {"", config::Custom3Path},
    {"", config::Spare1},
    {"", config::Spare2},
    {"", config::Spare3},
    {"", config::Spare4},
}};
// clang-format on

// A walk reads this many directories itself, in order, before it hands the
// rest to threads: a small tree is walked as it always was.
size_t gWalkAloneDirectories = 64;

constexpr uint8_t kEveryEntry = dos::kHidden | dos::kSystem | dos::kDirectory;
constexpr char kFirstSearchedDrive = 'C';

bool IsRoot(const std::string& dosDir) { return dosDir.size() == 3 && dosDir[2] == '\\'; }

std::string Child(const std::string& dosDir, const std::string& name) {
  return IsRoot(dosDir) ? dosDir + name : dosDir + '\\' + name;
}

// The names still to find, each with its slot; the walk drops a name once found.
class PendingNames {
 public:
  explicit PendingNames(const SearchTables& t) {
    for (int g = 1; g <= kSearchSlots; ++g)
      if (!t.FoundFlags[g] && !t.SearchNames[g].empty()) pending_.push_back({t.SearchNames[g], g});
  }
  bool empty() const { return pending_.empty(); }
  // The slot waiting for this file name, or 0.
  int slotOf(std::string_view name) const {
    for (const auto& p : pending_)
      if (p.name == name) return p.slot;
    return 0;
  }
  template <class Visit>
  void each(Visit visit) const {
    for (const auto& p : pending_) visit(p.name, p.slot);
  }
  void drop(int slot) {
    std::erase_if(pending_, [slot](const Pending& p) { return p.slot == slot; });
  }
  size_t shortestName() const {
    size_t n = kMaxFoundPath;
    for (const auto& p : pending_) n = std::min(n, p.name.size());
    return n;
  }

 private:
  struct Pending {
    std::string name;
    int slot;
  };
  std::vector<Pending> pending_;
};

// One directory on the walk's path: its subdirectories still to visit.
struct Level {
  std::string dosDir;
  std::vector<std::string> subdirs;
  size_t next = 0;
};

class Walk {
 public:
  Walk(SearchTables& t, SearchObserver& o) : tables_(t), observer_(o), pending_(t) {}

  WalkEnd Run(const std::string& top) {
    std::vector<Level> path;
    WalkEnd end = WalkEnd::Finished;
    if (!Visit(top, path, end)) return Ended(end, path);
    for (size_t visited = 1; !path.empty(); ++visited) {
      if (visited >= gWalkAloneDirectories) return OnThreads(path);
      Level& level = path.back();
      if (level.next == level.subdirs.size()) {
        path.pop_back();
        continue;
      }
      std::string child = Child(level.dosDir, level.subdirs[level.next++]);
      if (!CouldHoldAFind(child)) continue;
      if (!Visit(child, path, end)) return Ended(end, path);
    }
    return WalkEnd::Finished;
  }

 private:
  // Reads one directory: tests its files, then queues its subdirectories.
  // False when the walk ends here.
  bool Visit(const std::string& dosDir, std::vector<Level>& path, WalkEnd& end) {
    if (observer_.StopRequested()) {
      end = WalkEnd::Stopped;
      return false;
    }
    observer_.Entering(dosDir);
    if (Done()) {
      end = WalkEnd::AllFound;
      return false;
    }
    std::vector<dos::DirEntry> entries;
    const std::string pattern = IsRoot(dosDir) ? dosDir + "*.*" : dosDir + "\\*.*";
    if (!dos::findBrief(pattern, kEveryEntry, entries).ok()) return true;  // skipped

    Level level{dosDir, {}, 0};
    for (dos::DirEntry& e : entries) {
      if (e.attr & dos::kDirectory) {
        if (!e.isLink && e.name[0] != '.') level.subdirs.push_back(std::move(e.name));
      } else if (int slot = pending_.slotOf(e.name)) {
        Take(slot, Child(dosDir, e.name));
      }
    }
    if (Done()) {
      end = WalkEnd::AllFound;
      return false;
    }
    if (!level.subdirs.empty()) path.push_back(std::move(level));
    return true;
  }

  // Once everything is found the walk still passes through the directories
  // it had listed, innermost level first, without reading them: the status
  // line ends on the last of them, as a walk that enters each one and
  // returns at once would leave it.
  WalkEnd Ended(WalkEnd end, std::vector<Level>& path) {
    if (end != WalkEnd::AllFound) return end;
    for (auto level = path.rbegin(); level != path.rend(); ++level)
      for (; level->next < level->subdirs.size(); ++level->next)
        observer_.Entering(Child(level->dosDir, level->subdirs[level->next]));
    return end;
  }

  // The rest of the walk, the subtrees still to visit in walk order, is
  // searched on several threads; their finds come back in the same order.
  WalkEnd OnThreads(std::vector<Level>& path) {
    std::vector<std::string> trees;
    for (auto level = path.rbegin(); level != path.rend(); ++level)
      for (; level->next < level->subdirs.size(); ++level->next) {
        std::string child = Child(level->dosDir, level->subdirs[level->next]);
        if (CouldHoldAFind(child)) trees.push_back(std::move(child));
      }
    std::vector<std::string> names;
    std::vector<int> slots;
    pending_.each([&](const std::string& name, int slot) {
      names.push_back(name);
      slots.push_back(slot);
    });
    class Watcher : public dos::TreeSearchWatcher {
     public:
      Watcher(Walk& w, const std::vector<int>& slots) : walk_(w), slots_(slots) {}
      void entering(std::string_view dosDir) override { walk_.observer_.Entering(dosDir); }
      void found(size_t name, const std::string& dosPath) override { walk_.Take(slots_[name], dosPath); }
      bool stopRequested() override { return walk_.observer_.StopRequested(); }

     private:
      Walk& walk_;
      const std::vector<int>& slots_;
    } watcher(*this, slots);
    switch (dos::searchTrees(trees, names, kMaxFoundPath, watcher)) {
      case dos::TreeSearchEnd::Stopped: return WalkEnd::Stopped;
      case dos::TreeSearchEnd::AllFound: return WalkEnd::AllFound;
      case dos::TreeSearchEnd::Finished: break;
    }
    return WalkEnd::Finished;
  }

  void Take(int slot, std::string dosPath) {
    if (dosPath.size() > kMaxFoundPath) return;  // would be stored cut: not found
    tables_.FoundPaths[slot] = std::move(dosPath);
    tables_.FoundFlags[slot] = true;
    pending_.drop(slot);
    tables_.AnyLeft = !tables_.allProgramsFound();
    observer_.Found(slot);
  }

  bool Done() const { return pending_.empty(); }

  // Below a directory whose path leaves no room for any missing name in its
  // field nothing can be taken, so its subtree need not be read.
  bool CouldHoldAFind(const std::string& dosDir) const {
    return dosDir.size() + 1 + pending_.shortestName() <= kMaxFoundPath;
  }

  SearchTables& tables_;
  SearchObserver& observer_;
  PendingNames pending_;
};

}  // namespace

std::string_view SlotFileName(int slot) { return kSlots.at(static_cast<size_t>(slot - 1)).fileName; }
config::Field SlotField(int slot) { return kSlots.at(static_cast<size_t>(slot - 1)).field; }

bool SearchTables::allProgramsFound() const {
  for (int g = 1; g <= kProgramSlots; ++g)
    if (!FoundFlags[g]) return false;
  return true;
}

void WalkAloneFor(size_t directories) { gWalkAloneDirectories = directories ? directories : 64; }

SearchTables& LocateTables() {
  static SearchTables tables;
  return tables;
}

WalkEnd SearchDirectory(const std::string& dosDir, SearchTables& tables, SearchObserver& observer) {
  return Walk(tables, observer).Run(dosDir);
}

std::vector<std::string> SearchedDriveRoots() {
  std::vector<std::string> roots;
  for (int d = kFirstSearchedDrive - '@'; d <= util::DriveCount(); ++d) {
    const std::string root = {static_cast<char>('@' + d), ':', '\\'};
    if (util::DirExists(root)) roots.push_back(root);
  }
  return roots;
}

WalkEnd SearchAllDrives(SearchTables& tables, SearchObserver& observer) {
  for (int g = 1; g <= kSearchSlots; ++g) tables.SearchNames[g] = SlotFileName(g);
  tables.AnyLeft = !tables.allProgramsFound();
  WalkEnd end = WalkEnd::Finished;
  for (const std::string& root : SearchedDriveRoots()) {
    end = SearchDirectory(root, tables, observer);
    if (end == WalkEnd::Stopped || tables.allProgramsFound()) break;
  }
  return end;
}

void StoreSearchResults(const SearchTables& tables, config::ConfigRecord& record, WalkEnd end) {
  for (int g = 1; g <= kProgramSlots; ++g) {
    if (end == WalkEnd::Stopped && !tables.FoundFlags[g]) continue;
    record.store(SlotField(g), tables.FoundPaths[g]);
  }
}

std::string FoundPathsMessage(const SearchTables& tables) {
  std::string m;
  for (int g = 1; g <= kSearchSlots; ++g) {
    const std::string p = core::Clean(tables.FoundPaths[g]);
    if (!p.empty()) m += p + '\r';
  }
  return m;
}

}  // namespace screens
