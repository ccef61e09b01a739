#pragma once
// The drive search behind the locate dialog: the search tables that live for
// the whole run, the depth-first walk of one drive, the loop over the drives
// and the storing of the results.
//
// The walk reads each directory once and tests all the names still missing
// against that one read. It keeps, per level of the walk, only the names of
// the subdirectories still to visit, so its memory follows the depth of the
// tree, not its size.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"

namespace screens {

constexpr int kSearchSlots = 19;   // slots 1..19
constexpr int kProgramSlots = 12;  // slots 1..12 have a file name
// A found path must fit its field.
constexpr size_t kMaxFoundPath = config::kFieldLength;

// The file name of a slot (1..19); empty for the slots 13..19.
std::string_view SlotFileName(int slot);
// The record field a slot's result is stored in.
config::Field SlotField(int slot);

// The state of the search, indexed by slot (element 0 unused).
struct SearchTables {
  std::array<std::string, kSearchSlots + 1> SearchNames;
  std::array<std::string, kSearchSlots + 1> FoundPaths;
  std::array<bool, kSearchSlots + 1> FoundFlags{};
  bool AnyLeft = true;

  bool allProgramsFound() const;
};
// The tables of this run of the program (they outlive the dialog).
SearchTables& LocateTables();

// What the walk tells its caller. The walk calls these from its own loop;
// the caller decides how often it actually redraws or polls.
class SearchObserver {
 public:
  virtual ~SearchObserver() = default;
  // The walk is at a directory ("C:\ULTRASND"): about to read it, or, once
  // everything is found, passing through one it had listed without reading it.
  virtual void Entering(std::string_view dosDir) { (void)dosDir; }
  // Slot was found (its FoundPaths entry is set).
  virtual void Found(int slot) { (void)slot; }
  // Asked between directories: true stops the walk where it is.
  virtual bool StopRequested() { return false; }
};

enum class WalkEnd { Finished,
                     AllFound,
                     Stopped };

// Walks dosDir ("C:\" or "C:\SOME\DIR") and everything below it, depth first
// in the DOS layer's directory order, a directory's files before its
// subdirectories. Each name whose slot is not yet found is tested; the first
// file met wins. Directories that cannot be read are skipped, linked
// directories are not entered, and a path longer than its field is not taken.
WalkEnd SearchDirectory(const std::string& dosDir, SearchTables& tables, SearchObserver& observer);

// A walk of a big tree reads its first directories itself and searches the
// rest on several threads. For tests: how many it reads itself (1: hands
// everything below the top to threads; 0: the usual number).
void WalkAloneFor(size_t directories);

// The roots of the ready drives from C: on ("C:\\", "D:\\" ...), in order:
// where a search of the drives walks.
std::vector<std::string> SearchedDriveRoots();

// Sets the slot names, then walks every ready drive from C: on, in order,
// until all twelve programs are found or the observer asks to stop. The
// current drive and directory are the same afterwards.
WalkEnd SearchAllDrives(SearchTables& tables, SearchObserver& observer);

// Stores the program slots' results into the record in memory (the storing
// rule of the record). The slots without a file name keep their fields: the
// search never looks for them, so it must not blank what the user entered.
// After a stopped walk the programs it did not find keep theirs too: it never
// finished looking for them.
void StoreSearchResults(const SearchTables& tables, config::ConfigRecord& record,
                        WalkEnd end = WalkEnd::Finished);

// The found paths in slot order, each followed by a carriage return.
std::string FoundPathsMessage(const SearchTables& tables);

}  // namespace screens
