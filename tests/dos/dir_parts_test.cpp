// A directory read by several threads, and the sorts and searches shared
// out among them, must give exactly what one thread gives.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "drive_tree.h"
#include "naming_rules.h"
#include "platform/dos/dir_cache.h"
#include "platform/dos/dos.h"
#include "platform/dos/names.h"
#include "platform/dos/parallel.h"
#include "platform/dos/tree_search.h"

namespace fs = std::filesystem;

namespace {

// Puts the sort threshold back however the test ends (an ASSERT returns early).
struct SortFromRestored {
  const size_t before = dos::parallelSortFrom();
  ~SortFromRestored() { dos::setParallelSortFrom(before); }
};

// Values a sort on several threads has to deal evenly or can deal badly.
TEST(ParallelSort, SortsAsOneThreadDoes) {
  SortFromRestored restored;
  const size_t n = 100'000;
  std::mt19937_64 random(25);
  struct Case {
    const char* what;
    std::function<uint64_t(size_t)> value;
  };
  const Case cases[] = {
      {"random", [&](size_t) { return random(); }},
      {"all equal", [](size_t) { return uint64_t(7); }},
      {"sorted already", [](size_t i) { return uint64_t(i); }},
      {"reversed", [n](size_t i) { return uint64_t(n - i); }},
      {"few values", [&](size_t) { return random() % 5; }},
      {"one value far off", [n](size_t i) { return i == n / 2 ? ~uint64_t(0) : uint64_t(1); }},
  };
  for (size_t from : {size_t(1000), size_t(2)}) {
    dos::setParallelSortFrom(from);
    for (size_t size : {n, size_t(2), from + 1}) {
      for (const Case& c : cases) {
        std::vector<uint64_t> values(size);
        for (size_t i = 0; i < size; ++i) values[i] = c.value(i);
        std::vector<uint64_t> want = values;
        std::sort(want.begin(), want.end());
        dos::sortInParallel(values.data(), values.size(), std::less<uint64_t>(),
                            [](uint64_t* a, size_t count) { std::sort(a, a + count); });
        ASSERT_EQ(values, want) << c.what << ", " << size << " values";
      }
    }
  }
}

TEST(ParallelWork, EveryTaskRunsOnceAndAFailureComesBack) {
  std::vector<std::atomic<int>> runs(1000);
  dos::inParallel(runs.size(), 8, [&](size_t i) { ++runs[i]; });
  for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << i;
  EXPECT_THROW(dos::inParallel(100, 4,
                               [](size_t i) {
                                 if (i == 37) throw std::runtime_error("task 37");
                               }),
               std::runtime_error);
}

// A signal sent to the process while helpers work goes to the thread that
// started them, as with no helpers: the handlers of the terminal and the
// session are written for that.
std::atomic<int> gSignalsTaken{0};
std::atomic<bool> gSignalOnOtherThread{false};
pthread_t gStarter;

void noteSignal(int) {
  if (!pthread_equal(pthread_self(), gStarter)) gSignalOnOtherThread = true;
  ++gSignalsTaken;
}

// SIGUSR1 goes to noteSignal while one lives, the thread that made it the starter.
class NotingSignals {
 public:
  NotingSignals() {
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &before_);
    gStarter = pthread_self();
    gSignalsTaken = 0;
    gSignalOnOtherThread = false;
  }
  ~NotingSignals() { sigaction(SIGUSR1, &before_, nullptr); }

 private:
  struct sigaction before_ {};
};

TEST(ParallelWork, SignalsToTheProcessGoToTheThreadThatStartedTheHelpers) {
  {
    NotingSignals noting;
    dos::inParallel(16, 8, [](size_t) {
      const int seen = gSignalsTaken;
      kill(getpid(), SIGUSR1);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (gSignalsTaken == seen && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    });
  }
  EXPECT_GE(gSignalsTaken, 1);
  EXPECT_FALSE(gSignalOnOtherThread) << "a helper took a signal sent to the process";
}

// The drive search's threads likewise: a handler that passes its signal on to
// the whole process (kill(0, ...)) holds it off itself meanwhile, and none of
// the search's threads may take it and run the handler a second time.
class TreeSearchSignals : public DriveTree, public dos::TreeSearchWatcher {
 protected:
  bool stopRequested() override {
    if (probes == 40) return false;  // well into the walk by then
    sigset_t one, before;
    sigemptyset(&one);
    sigaddset(&one, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &one, &before);
    const int seen = gSignalsTaken;
    kill(getpid(), SIGUSR1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    while (gSignalsTaken == seen && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);  // taken here now, if it is still pending
    ++probes;
    return false;
  }
  int probes = 0;
};

TEST_F(TreeSearchSignals, ASignalTheCallerHoldsOffIsNotTakenByTheSearchThreads) {
  for (int t = 0; t < 8; ++t)
    for (int d = 0; d < 150; ++d) dir("c/T" + std::to_string(t) + "/D" + std::to_string(d) + "/E");
  {
    NotingSignals noting;
    dos::setTreeSearchThreads(4);
    dos::searchTrees({"C:\\"}, {"NONE.EXE"}, 64, *this);
    dos::setTreeSearchThreads(0);
  }
  EXPECT_GT(probes, 0);
  EXPECT_FALSE(gSignalOnOtherThread) << "a search thread took a signal the caller held off";
}

// The listing's sorts on several threads and on one give the names the rules
// give, worked out one name at a time (stems kept apart, which the slow rules
// need to stay quick).
TEST(Names, BigTableGivesTheNamesTheRulesGiveSortedOnAnyThreads) {
  SortFromRestored restored;
  std::vector<std::string> host = trickyHostNames();
  for (size_t i = 0; i < 20'000; ++i) {
    char name[64];
    const unsigned stem = unsigned(i * 2654435761u % 1000000);
    switch (i % 4) {
      case 0: std::snprintf(name, sizeof name, "%06u long name.mod", stem); break;
      case 1: std::snprintf(name, sizeof name, "S%07zu.MOD", i); break;
      case 2: std::snprintf(name, sizeof name, "s%07zu.mod", i - 1); break;  // a case twin of the one before
      default: std::snprintf(name, sizeof name, "%06u.module", stem); break;
    }
    host.emplace_back(name);
  }
  std::map<std::string, std::string> want = namesByRule(host);
  for (size_t from : {size_t(250'000), size_t(1000)}) {
    SCOPED_TRACE(from);
    dos::setParallelSortFrom(from);
    dos::names::NameTable table;
    for (const std::string& h : host) table.add(h, 0, false);
    table.finish();
    ASSERT_EQ(table.size(), host.size());
    for (size_t i = 0; i < table.size(); ++i) {
      const std::string_view dosName = dos::names::NameTable::dosName(table[i]);
      ASSERT_EQ(want[table.hostName(table[i])], dosName) << table.hostName(table[i]);
      if (i > 0) {
        ASSERT_LT(dos::names::NameTable::dosName(table[i - 1]), dosName);
      }
    }
  }
}

// Tables filled on their own and taken in one after the other give what one
// table given all their names gives: parts empty, of one name and of many
// pieces of pages.
TEST(Names, PartsTakenInGiveWhatOneTableGives) {
  const size_t sizes[] = {0, 1, 30'000, 0, 70'000, 7};
  std::vector<dos::names::NameTable> parts(std::size(sizes));
  dos::names::NameTable whole;
  size_t made = 0;
  for (size_t k = 0; k < std::size(sizes); ++k) {
    for (size_t i = 0; i < sizes[k]; ++i, ++made) {
      const std::string name = made % 3 ? "Module number " + std::to_string(made) + ".mod"
                                        : (made % 2 ? "M" : "m") + std::to_string(made) + ".MOD";
      parts[k].add(name, uint8_t(made % 2 ? dos::kDirectory : 0), made % 5 == 0);
      whole.add(name, uint8_t(made % 2 ? dos::kDirectory : 0), made % 5 == 0);
    }
  }
  dos::names::NameTable taken;
  taken.add("dropped.txt", 0, false);  // what was there before is replaced
  taken.takeParts(parts);
  for (const auto& part : parts) EXPECT_EQ(part.size(), 0u);
  taken.finish();
  whole.finish();
  ASSERT_EQ(taken.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) {
    ASSERT_EQ(dos::names::NameTable::dosName(taken[i]), dos::names::NameTable::dosName(whole[i])) << i;
    ASSERT_EQ(taken.hostName(taken[i]), whole.hostName(whole[i])) << i;
    ASSERT_EQ(taken[i].attr, whole[i].attr) << i;
    ASSERT_EQ(taken[i].flags, whole[i].flags) << i;
  }
}

// What a listing holds, entry by entry, in its order.
using Shown = std::vector<std::tuple<std::string, std::string, int, int>>;

Shown listed(const std::string& hostDir) {
  dos::cache::clear();
  dos::Status status;
  auto listing = dos::cache::get(hostDir, status);
  EXPECT_TRUE(listing && status.ok()) << hostDir;
  Shown shown;
  if (!listing) return shown;
  for (const auto& e : listing->entries)
    shown.emplace_back(dos::names::NameTable::dosName(e), listing->entries.hostName(e), e.attr, e.flags);
  return shown;
}

bool isHashIndexedExt4(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct statfs fsInfo {};
  int flags = 0;
  const bool indexed = fd >= 0 && fstatfs(fd, &fsInfo) == 0 && fsInfo.f_type == 0xEF53 &&
                       ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_INDEX_FL);
  if (fd >= 0) close(fd);
  return indexed;
}

class ListingInParts : public DriveTree {
 protected:
  void TearDown() override {
    dos::cache::setPartsFromBytes(1024 * 1024);
    dos::cache::clear();
    DriveTree::TearDown();
  }

  // The listing read by one reader, then in as many parts as the machine
  // takes: the same entries in the same order with the same names.
  void expectSameInParts(const std::string& hostDir, const char* what) {
    SCOPED_TRACE(what);
    dos::cache::setPartsFromBytes(INT64_MAX);
    const Shown whole = listed(hostDir);
    dos::cache::setPartsFromBytes(0, 1);
    const size_t before = dos::cache::partReads();
    const Shown inParts = listed(hostDir);
    const bool readInParts = dos::cache::partReads() > before;
    EXPECT_EQ(readInParts, isHashIndexedExt4(hostDir)) << "read in parts exactly where ext4 lists by hash";
    if (readInParts) ++partReads;
    ASSERT_EQ(whole.size(), inParts.size());
    for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(whole[i], inParts[i]) << "entry " << i;
  }

  void fill(const fs::path& dir, const std::vector<std::string>& names) {
    fs::create_directories(dir);
    for (const std::string& n : names) {
      int fd = open((dir / n).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0) << n;
      close(fd);
    }
  }

  int partReads = 0;
};

std::vector<std::string> aliasClashes() {
  std::vector<std::string> names = trickyHostNames();
  for (int i = 0; i < 3000; ++i) names.push_back("Long module name " + std::to_string(i) + ".mod");
  for (int i = 0; i < 500; ++i) {
    names.push_back("TRACK" + std::to_string(i) + ".MOD");
    names.push_back("track" + std::to_string(i) + ".mod");       // a case twin: an alias
    names.push_back("TRACK~" + std::to_string(i + 1) + ".MOD");  // a plain name an alias would take
  }
  return names;
}

std::vector<std::string> oddNames() {
  std::vector<std::string> names = {" lead blank", "trail blank ", "new\nline", "tab\there", "...", "..x", ".x.",
                                    "\xff\xfe bytes", "caf\xc3\xa9 \xe2\x99\xab.mod", std::string(255, 'n'),
                                    std::string(250, 'e') + ".mod", "*?<>|\"'.mod", "$%&.()"};
  for (int i = 0; i < 1500; ++i) names.push_back("odd\x01name " + std::to_string(i) + ". mod");
  return names;
}

TEST_F(ListingInParts, GivesWhatOneReaderGives) {
  fill(top / "small", {"a.mod", "Long name.mod", "B.MOD"});
  fill(top / "clashes", aliasClashes());
  fill(top / "odd", oddNames());
  // Entries of other kinds: directories, links to files and to nothing, a pipe.
  fs::create_directories(top / "odd" / "sub dir");
  fs::create_directories(top / "odd" / "SUB");
  fs::create_symlink(top / "odd" / "...", top / "odd" / "link to file");
  fs::create_symlink(top / "nowhere", top / "odd" / "dangling");
  ASSERT_EQ(mkfifo((top / "odd" / "pipe").c_str(), 0644), 0);
  expectSameInParts((top / "small").string(), "a small directory");
  expectSameInParts((top / "clashes").string(), "aliases that clash");
  expectSameInParts((top / "odd").string(), "odd names and kinds");
  if (fs::is_directory("/dev/shm")) {
    const std::string tmpl = "/dev/shm/qorm-parts-XXXXXX";
    std::string shm = tmpl;
    ASSERT_NE(mkdtemp(shm.data()), nullptr);
    fill(shm, aliasClashes());
    expectSameInParts(shm, "a file system that lists in its own order (tmpfs)");
    fs::remove_all(shm);
  }
  if (partReads == 0) GTEST_SKIP() << "no ext4 directory with a hash index here: only the one reader was compared";
}

// A listing of several shares, matched share by share on several threads,
// gives each pattern what it gives alone, entry by entry.
TEST_F(ListingInParts, SharesOfABigListingMatchAsEachPatternAlone) {
  std::vector<std::string> names = aliasClashes();
  for (int i = 0; i < 6000; ++i) names.push_back("s" + std::to_string(i) + (i % 3 ? ".669" : ".s3m"));
  fill(top / "c" / "mods", names);
  const std::string_view patterns[] = {"*.MOD", "*.669", "*.*", "L*.MOD", "TRACK~?.MOD", "*.S3M", "NONE.*"};
  std::vector<std::vector<std::string>> each(std::size(patterns));
  ASSERT_TRUE(dos::findNamesEach("C:\\MODS\\", patterns, 0, [&](size_t i, std::string_view name) {
                each[i].emplace_back(name);
              }).ok());
  for (size_t i = 0; i < each.size(); ++i) {
    std::vector<std::string> alone;
    ASSERT_TRUE(dos::findNames("C:\\MODS\\" + std::string(patterns[i]), 0, alone).ok());
    EXPECT_EQ(each[i], alone) << patterns[i];
    EXPECT_EQ(each[i].empty(), i + 1 == each.size()) << patterns[i];
  }
}

// Names come and go while the directory is read in parts: every listing
// still holds each name that stayed, once, and no name twice.
TEST_F(ListingInParts, NamesComingAndGoingMeanwhileLoseNothing) {
  const fs::path dir = top / "busy";
  std::vector<std::string> stay;
  for (int i = 0; i < 3000; ++i) stay.push_back("stays " + std::to_string(i) + ".mod");
  fill(dir, stay);
  if (!isHashIndexedExt4(dir.string())) GTEST_SKIP() << "no ext4 directory with a hash index here";
  std::atomic<bool> done{false};
  std::thread churn([&] {
    for (int i = 0; !done; ++i) {
      const fs::path p = dir / ("comes and goes " + std::to_string(i % 200) + ".mod");
      if (i % 400 < 200) close(open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
      else unlink(p.c_str());
    }
  });
  dos::cache::setPartsFromBytes(0, 1);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  int listings = 0;
  while (std::chrono::steady_clock::now() < until || listings < 5) {
    const Shown shown = listed(dir.string());
    std::set<std::string> hosts;
    for (const auto& e : shown) EXPECT_TRUE(hosts.insert(std::get<1>(e)).second) << std::get<1>(e) << " twice";
    for (const std::string& s : stay) ASSERT_TRUE(hosts.count(s)) << s << " lost";
    ++listings;
  }
  done = true;
  churn.join();
}

}  // namespace
