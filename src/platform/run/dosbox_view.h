#pragma once
// DOSBox gives long host names aliases of its own, numbered in the host's
// directory order, while QORM numbers its aliases in name order; the same
// NAME~N.EXT can name different files in the two. So that a DOS program in
// DOSBox opens exactly what QORM handed it, a drive whose paths of this run
// use such aliases is mounted from a view in the private run directory: each
// directory on the way to an aliased name is a directory of the view holding
// one symbolic link per entry of the host directory, named by QORM's DOS name
// (DOSBox keeps a valid 8.3 name as it is). Everything else stays the host's.
//
// The paths looked at: the program, each drive's current directory, the words
// of the command tail, and the lines of a list file the tail names with "@".
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace run {

// The full DOS paths among those above whose names hold an alias ("~").
std::vector<std::string> aliasedPaths(const std::string& programDosPath, std::string_view tail);

// The views of one run, made under runDir/<letter>.
class DriveViews {
 public:
  // Builds the view directories the paths need; false (errno set) when the
  // run directory cannot take them.
  bool build(const std::filesystem::path& runDir, const std::vector<std::string>& dosPaths);
  bool hasView(char drive) const;
  // Everything made, in the order made (a parent before what it holds).
  const std::vector<std::filesystem::path>& made() const { return made_; }
  // Regular files the program wrote in a view directory (where the view
  // itself would lose them) are written to the host directory it shows, as
  // every write of the DOS layer is: never through a link out of the drives
  // or one that leads nowhere.
  void returnNewFiles() const;

 private:
  struct ViewDir {
    std::string dosDir;  // "C:\" or "C:\MODS"
    std::filesystem::path view;
    std::string host;
  };
  bool fill(const ViewDir& dir, const std::vector<std::string>& viewDirs);
  std::vector<ViewDir> dirs_;
  std::vector<std::filesystem::path> made_;
};

}  // namespace run
