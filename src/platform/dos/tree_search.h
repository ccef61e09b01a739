#pragma once
// Looking for files by their DOS names in whole directory trees, on several
// threads where the machine has cores, with the result a depth-first walk in
// DOS name order gives: for each name, the first copy that walk meets.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// What a tree search tells its caller, always on the caller's thread.
class TreeSearchWatcher {
 public:
  virtual ~TreeSearchWatcher() = default;
  // A directory the search is in ("C:\GAMES\GUS"), now and then; and, once
  // every name is found, each tree left unread, so the last one named is
  // the one a walk would end on.
  virtual void entering(std::string_view dosDir) { (void)dosDir; }
  // names[name] is at dosPath: the first copy in walk order whose path
  // fits. Told in walk order, each name once.
  virtual void found(size_t name, const std::string& dosPath) { (void)name, (void)dosPath; }
  // Asked often: true stops the search where it is.
  virtual bool stopRequested() { return false; }
};

enum class TreeSearchEnd { Finished,
                           AllFound,
                           Stopped };

// Searches the trees below dosDirs (full DOS paths of directories, in walk
// order: the trees are taken one after the other) for files whose DOS names
// are names (upper case 8.3 names). A directory's files come before its
// subdirectories, subdirectories in DOS name order; a path longer than
// maxPath is not taken; linked directories are not entered, directories that
// cannot be read are passed over, kernel file systems are not entered.
// What was told found before a stop stays found.
TreeSearchEnd searchTrees(const std::vector<std::string>& dosDirs, const std::vector<std::string>& names,
                          size_t maxPath, TreeSearchWatcher& watcher);

// The threads a search uses (the machine's cores, at most 16); 1 walks the
// trees on one thread, the caller's meanwhile telling where it is and asking
// whether to stop. 0 restores the default.
void setTreeSearchThreads(unsigned threads);

}  // namespace dos
