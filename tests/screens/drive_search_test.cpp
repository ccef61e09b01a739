// The drive search's walk on small drive trees: which copy of a file is
// taken, where the walk stops, what it skips, and what it stores.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../dos/drive_tree.h"
#include "config/config.h"
#include "platform/dos/tree_search.h"
#include "screens/drive_search.h"

namespace {

using screens::SearchTables;
using screens::WalkEnd;

// Records what the walk reports; stops after a given number of directories.
class Recorder : public screens::SearchObserver {
 public:
  void Entering(std::string_view dir) override { entered.emplace_back(dir); }
  void Found(int slot) override { found.push_back(slot); }
  bool StopRequested() override { return stopAfter >= 0 && static_cast<int>(entered.size()) >= stopAfter; }

  std::vector<std::string> entered;
  std::vector<int> found;
  int stopAfter = -1;
};

constexpr const char* kAllTwelve[] = {"MEGAEM.EXE", "EMUSET.EXE", "ULTRAMID.EXE", "SBOS.BAT",
                                      "DMP.EXE", "P669.EXE", "METAL.EXE", "PLAYMIDI.EXE",
                                      "ULTRINIT.EXE", "GUSDRAM.COM", "FARPLAY.EXE", "GUSMOD.EXE"};

class DriveSearchTest : public DriveTree {
 protected:
  // Found paths by slot, for comparing with a case's expectation.
  std::map<int, std::string> FoundBySlot() const {
    std::map<int, std::string> out;
    for (int g = 1; g <= screens::kSearchSlots; ++g)
      if (tables.FoundFlags[g]) out[g] = tables.FoundPaths[g];
    return out;
  }
  WalkEnd Search() { return screens::SearchAllDrives(tables, recorder); }

  SearchTables tables;
  Recorder recorder;
};

struct FindCase {
  const char* what;
  std::vector<std::string> files;  // below top: c/..., d/...
  std::map<int, std::string> expected;
};

TEST_F(DriveSearchTest, TakesTheFirstCopyInDepthFirstOrder) {
  // C:\AAAAAAAA\...\FFFFFFFF\DMP.EXE is exactly 64 characters; SBOS.BAT there is 65.
  const std::string deep = "c/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/";
  const std::string deepDos = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\";
  // clang-format off
  const std::vector<FindCase> cases = {
      {"root file and one below, reported by slot", {"c/DMP/DMP.EXE", "c/MEGAEM.EXE"},
       {{1, "C:\\MEGAEM.EXE"}, {5, "C:\\DMP\\DMP.EXE"}}},
      {"deeper in an earlier subtree beats a later directory", {"c/A/DMP/DMP.EXE", "c/B/DMP.EXE"},
       {{5, "C:\\A\\DMP\\DMP.EXE"}}},
      {"a directory's files come before its subdirectories", {"c/A/0/DMP.EXE", "c/A/DMP.EXE"},
       {{5, "C:\\A\\DMP.EXE"}}},
      {"C: before D:", {"d/GUSMOD.EXE", "c/Z/GUSMOD.EXE"}, {{12, "C:\\Z\\GUSMOD.EXE"}}},
      {"host case does not matter", {"c/players/Dmp.Exe"}, {{5, "C:\\PLAYERS\\DMP.EXE"}}},
      {"a directory of the name is no file", {"c/A/DMP.EXE/x", "c/B/DMP.EXE"}, {{5, "C:\\B\\DMP.EXE"}}},
      {"a path must fit its field", {deep + "DMP.EXE", deep + "SBOS.BAT", "c/Z/SBOS.BAT"},
       {{4, "C:\\Z\\SBOS.BAT"}, {5, deepDos + "DMP.EXE"}}},
      {"other names are no match", {"c/DMP.COM", "c/XDMP.EXE", "c/GUSMOD.EX"}, {}},
      {"nothing at all", {}, {}},
  };
  // clang-format on
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(top / "c");
    std::filesystem::remove_all(top / "d");
    dir("c");
    dir("d");
    for (const std::string& f : c.files) file(f);
    tables = {};
    EXPECT_EQ(Search(), WalkEnd::Finished);
    EXPECT_EQ(FoundBySlot(), c.expected);
  }
}

TEST_F(DriveSearchTest, MessageListsFoundPathsInSlotOrder) {
  file("c/DMP/DMP.EXE");
  file("c/MEGAEM.EXE");
  Search();
  EXPECT_EQ(screens::FoundPathsMessage(tables), "C:\\MEGAEM.EXE\rC:\\DMP\\DMP.EXE\r");
  EXPECT_EQ(recorder.found, (std::vector<int>{1, 5}));  // discovery order
}

// Once all twelve are found nothing more is read: the directories already
// listed are only passed through (for the status line), and no further
// drive is searched.
TEST_F(DriveSearchTest, StopsAsSoonAsAllTwelveAreFound) {
  for (const char* name : kAllTwelve) file(std::string("c/P/") + name);
  file("c/P/SUB/x");
  file("c/Q/DMP.EXE");
  file("c/R/S/x");
  file("d/DMP.EXE");
  const uint64_t before = dos::hostDirectoryReads();
  EXPECT_EQ(Search(), WalkEnd::AllFound);
  EXPECT_EQ(dos::hostDirectoryReads() - before, 2u);
  EXPECT_EQ(recorder.entered, (std::vector<std::string>{"C:\\", "C:\\P", "C:\\Q", "C:\\R"}));
  EXPECT_EQ(tables.FoundPaths[5], "C:\\P\\DMP.EXE");
  EXPECT_FALSE(tables.AnyLeft);
}

TEST_F(DriveSearchTest, ReadsEachDirectoryOnce) {
  file("c/A/B/C/x.mod");
  file("c/A/D/y.mod");
  file("c/E/z.mod");
  file("d/F/w.mod");
  const uint64_t before = dos::hostDirectoryReads();
  Search();
  const std::vector<std::string> all = {"C:\\", "C:\\A", "C:\\A\\B", "C:\\A\\B\\C", "C:\\A\\D", "C:\\E",
                                        "D:\\", "D:\\F"};
  EXPECT_EQ(recorder.entered, all);
  EXPECT_EQ(dos::hostDirectoryReads() - before, all.size());
}

TEST_F(DriveSearchTest, SkipsWhatItMustNotWalk) {
  // A linked directory (here one outside every drive) is not entered, a
  // drive that is not ready is passed over, and A: and B: are never searched.
  file("outside/DMP.EXE");
  std::filesystem::create_directory_symlink(top / "outside", top / "c" / "LINK");
  file("a/GUSMOD.EXE");
  file("c/LINKED.EXE");
  std::filesystem::create_symlink(top / "c" / "LINKED.EXE", top / "c" / "METAL.EXE");
  mapDrives("A=" + (top / "a").string() + ";C=" + c() + ";E=" + (top / "missing").string());
  Search();
  EXPECT_EQ(recorder.entered, (std::vector<std::string>{"C:\\"}));
  // A linked file is a file like any other.
  EXPECT_EQ(FoundBySlot(), (std::map<int, std::string>{{7, "C:\\METAL.EXE"}}));
}

TEST_F(DriveSearchTest, SkipsADirectoryItCannotRead) {
  file("c/LOCKED/DMP.EXE");
  file("c/OPEN/DMP.EXE");
  const std::string locked = (top / "c/LOCKED").string();
  if (geteuid() == 0) {
    ASSERT_EQ(chown(locked.c_str(), 65534, 65534), 0);
  }
  EXPECT_TRUE(runUnprivileged([&] {
    if (chmod(locked.c_str(), 0) != 0) return check(false, "chmod 0");
    SearchTables t;
    Recorder r;
    screens::SearchAllDrives(t, r);
    return check(t.FoundPaths[5] == "C:\\OPEN\\DMP.EXE", "the readable copy is taken");
  }));
}

TEST_F(DriveSearchTest, ASecondSearchLooksOnlyForWhatIsMissing) {
  file("c/A/DMP.EXE");
  Search();
  std::filesystem::remove(top / "c/A/DMP.EXE");
  file("c/B/DMP.EXE");
  file("c/B/GUSMOD.EXE");
  recorder = {};
  Search();
  EXPECT_EQ(tables.FoundPaths[5], "C:\\A\\DMP.EXE");
  EXPECT_EQ(tables.FoundPaths[12], "C:\\B\\GUSMOD.EXE");
  EXPECT_EQ(recorder.found, (std::vector<int>{12}));
}

TEST_F(DriveSearchTest, AStopKeepsWhatWasFoundSoFar) {
  file("c/MEGAEM.EXE");
  file("c/A/DMP.EXE");
  file("d/GUSMOD.EXE");
  recorder.stopAfter = 1;
  EXPECT_EQ(Search(), WalkEnd::Stopped);
  EXPECT_EQ(FoundBySlot(), (std::map<int, std::string>{{1, "C:\\MEGAEM.EXE"}}));
  EXPECT_EQ(recorder.entered, (std::vector<std::string>{"C:\\"}));
}

TEST_F(DriveSearchTest, TheCurrentDirectoryStaysWhereItWas) {
  dir("d/QORM");
  file("c/A/DMP.EXE");
  ASSERT_TRUE(dos::setCurrentDrive('D').ok());
  ASSERT_TRUE(dos::changeDir("D:\\QORM").ok());
  ASSERT_TRUE(dos::changeDir("C:\\A").ok());
  Search();
  EXPECT_EQ(dos::currentPath(), "D:\\QORM");
  EXPECT_EQ(dos::currentDir('C'), "\\A");
}

// The walk as it always went (every directory read in order on this thread)
// against the walk that hands the subtrees below the top to threads: both
// must take the same copies, on trees where the host's own order of the
// names differs from the DOS order, with links, twins, long paths and a
// directory that cannot be read.
class ThreadedSearchTest : public DriveSearchTest {
 protected:
  struct Outcome {
    WalkEnd end;
    std::map<int, std::string> found;
    bool operator==(const Outcome&) const = default;
    friend void PrintTo(const Outcome& o, std::ostream* out) {
      *out << "end " << static_cast<int>(o.end) << ":";
      for (const auto& [slot, path] : o.found) *out << " " << slot << "=" << path;
    }
  };
  Outcome SearchWith(size_t alone, unsigned threads) {
    screens::WalkAloneFor(alone);
    dos::setTreeSearchThreads(threads);
    tables = {};
    recorder = {};
    WalkEnd end = Search();
    screens::WalkAloneFor(0);
    dos::setTreeSearchThreads(0);
    return {end, FoundBySlot()};
  }
  // The depth-first walk's outcome, which the threaded ones must match.
  Outcome SearchEveryWay() {
    const Outcome alone = SearchWith(SIZE_MAX, 1);
    for (unsigned threads : {1u, 2u, 8u}) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(SearchWith(1, threads), alone);
      EXPECT_EQ(SearchWith(3, threads), alone);
    }
    return alone;
  }
};

TEST_F(ThreadedSearchTest, FindsWhatTheDepthFirstWalkFinds) {
  const std::string deep = "c/Q/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFF/";  // + P669.EXE: 64
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::function<void()> more;
    std::map<int, std::string> expected;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"the first of two copies in DOS order: A_DIR before B, though the host sorts B first",
       {"c/B/DMP.EXE", "c/a_dir/DMP.EXE"}, {}, {{5, "C:\\A_DIR\\DMP.EXE"}}},
      {"in one subtree: B before Z, a directory's files before its subdirectories",
       {"c/A/Z/DMP.EXE", "c/A/b/DMP.EXE", "c/A/b/c/GUSMOD.EXE", "c/A/b/GUSMOD.EXE"}, {},
       {{5, "C:\\A\\B\\DMP.EXE"}, {12, "C:\\A\\B\\GUSMOD.EXE"}}},
      {"a directory under an alias, by its alias's place",
       {"c/zz long name/SBOS.BAT", "c/ZZZ/SBOS.BAT", "c/Y/w/x"}, {}, {{4, "C:\\ZZLONG~1\\SBOS.BAT"}}},
      {"links to directories are not followed, a linked file is a file",
       {"c/Z/DMP.EXE", "c/B/real.exe", "c/A/x"},
       [&] {
         std::filesystem::create_directory_symlink(top / "c/Z", top / "c/A/LINK");
         std::filesystem::create_symlink(top / "c/B/real.exe", top / "c/B/METAL.EXE");
       },
       {{5, "C:\\Z\\DMP.EXE"}, {7, "C:\\B\\METAL.EXE"}}},
      {"a directory of the name takes it from a file that is its case twin",
       {"c/A/dmp.exe", "c/A/DMP.EXE/x", "c/B/DMP.EXE"}, {}, {{5, "C:\\B\\DMP.EXE"}}},
      {"a dangling link is no copy and takes nothing from its twin",
       {"c/A/dmp.exe"}, [&] { std::filesystem::create_symlink(top / "nowhere", top / "c/A/DMP.EXE"); },
       {{5, "C:\\A\\DMP.EXE"}}},
      {"a path must fit its field", {deep + "P669.EXE", deep + "X/P669.EXE", "c/R/P669.EXE"}, {},
       {{6, "C:\\Q\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFF\\P669.EXE"}}},
      {"too long in the first subtree, the next copy then", {deep + "X/DMP.EXE", "c/R/DMP.EXE"}, {},
       {{5, "C:\\R\\DMP.EXE"}}},
      {"C: before D:", {"d/GUSMOD.EXE", "c/Z/Y/GUSMOD.EXE"}, {}, {{12, "C:\\Z\\Y\\GUSMOD.EXE"}}},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (const char* drive : {"c", "d"}) {
      std::filesystem::remove_all(top / drive);
      dir(drive);
    }
    for (const std::string& f : k.files) file(f);
    if (k.more) k.more();
    EXPECT_EQ(SearchEveryWay().found, k.expected);
  }
}

TEST_F(ThreadedSearchTest, AllTwelveFoundEndsTheSearch) {
  for (const char* name : kAllTwelve) file(std::string("c/M/N/") + name);
  for (const char* name : kAllTwelve) file(std::string("c/Z/") + name);
  file("c/A/x");
  file("d/DMP.EXE");
  EXPECT_EQ(SearchEveryWay().end, WalkEnd::AllFound);
  EXPECT_EQ(tables.FoundPaths[5], "C:\\M\\N\\DMP.EXE");
}

// A generated tree of some hundreds of directories, host names in mixed
// case, long names with aliases, and copies of every program scattered.
TEST_F(ThreadedSearchTest, AGeneratedTreeGivesTheSameCopies) {
  const char* dirNames[] = {"a", "B", "c c", "Long Directory", "long directory", "d.x", "E"};
  int serial = 0;
  std::function<void(const std::string&, int)> grow = [&](const std::string& at, int depth) {
    for (const char* n : dirNames) {
      const std::string sub = at + "/" + n;
      dir(sub);
      if (++serial % 5 == 0) file(sub + "/" + kAllTwelve[serial % 12]);
      if (serial % 7 == 0) file(sub + "/" + std::string(kAllTwelve[(serial / 7) % 12]).substr(0, 3) + ".txt");
      if (depth < 2) grow(sub, depth + 1);
    }
  };
  grow("c", 0);
  const auto found = SearchEveryWay().found;
  EXPECT_EQ(found.size(), 12u);
}

// Esc while the threads walk: what was found before stays, nothing after.
TEST_F(ThreadedSearchTest, AStopWhileThreadsWalkKeepsWhatWasFound) {
  file("c/MEGAEM.EXE");
  for (int i = 0; i < 20; ++i) file("c/T" + std::to_string(i) + "/U/DMP.EXE");
  screens::WalkAloneFor(1);
  dos::setTreeSearchThreads(2);
  recorder.stopAfter = 1;  // Esc seen after the top: while the threads walk the trees below
  EXPECT_EQ(Search(), WalkEnd::Stopped);
  screens::WalkAloneFor(0);
  dos::setTreeSearchThreads(0);
  EXPECT_EQ(FoundBySlot(), (std::map<int, std::string>{{1, "C:\\MEGAEM.EXE"}}));
}

TEST_F(ThreadedSearchTest, PassesOverADirectoryItCannotRead) {
  file("c/A/LOCKED/DMP.EXE");
  file("c/A/OPEN/DMP.EXE");
  file("c/B/x");
  const std::string locked = (top / "c/A/LOCKED").string();
  if (geteuid() == 0) {
    ASSERT_EQ(chown(locked.c_str(), 65534, 65534), 0);
  }
  EXPECT_TRUE(runUnprivileged([&] {
    if (chmod(locked.c_str(), 0) != 0) return check(false, "chmod 0");
    const Outcome alone = SearchWith(SIZE_MAX, 1), threads = SearchWith(1, 4);
    return check(alone.found.at(5) == "C:\\A\\OPEN\\DMP.EXE", "the readable copy is taken") &&
           check(threads == alone, "the threads take it too");
  }));
}

// A program not found is stored empty after a whole search, and keeps its
// path after a stopped one (the walk never finished looking for it).
TEST(DriveSearchStore, ProgramSlotsStoredAndTheOthersKept) {
  auto padded = [](std::string s) { return s.append(64 - s.size(), ' '); };
  struct Case {
    WalkEnd end;
    std::string dmpPath;
  };
  for (const Case& k : {Case{WalkEnd::Finished, padded("")}, Case{WalkEnd::Stopped, padded("C:\\OLD\\DMP.EXE")}}) {
    SCOPED_TRACE(static_cast<int>(k.end));
    SearchTables t;
    t.FoundPaths[1] = "C:\\MEGAEM.EXE";
    t.FoundFlags[1] = true;
    config::ConfigRecord r;
    r.store(config::MegaEmPath, "C:\\OLD\\MEGAEM.EXE");
    r.store(config::DmpPath, "C:\\OLD\\DMP.EXE");
    r.store(config::Custom1Path, "C:\\MINE\\PLAY.EXE");
    r.store(config::Spare4, "C:\\SPARE.EXE");
    r.store(config::DmpDefaultDir, "C:\\MODS");
    screens::StoreSearchResults(t, r, k.end);
    auto field = [&](config::Field f) { return r.read(f); };
    EXPECT_EQ(field(config::MegaEmPath), padded("C:\\MEGAEM.EXE"));
    EXPECT_EQ(field(config::DmpPath), k.dmpPath);
    EXPECT_EQ(field(config::Custom1Path), padded("C:\\MINE\\PLAY.EXE"));
    EXPECT_EQ(field(config::Spare4), padded("C:\\SPARE.EXE"));
    EXPECT_EQ(field(config::DmpDefaultDir), padded("C:\\MODS"));
    EXPECT_EQ(field(config::Custom2Path), std::string(64, '\0'));  // never stored into
  }
}

}  // namespace
