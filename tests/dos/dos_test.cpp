/*
 * Checks the DOS file layer against real host files: wildcard matching, 8.3 names and aliases,
 * paths and drives, searches and their cache, and reading, saving and deleting. The DosDrives
 * tests build a tree with file() and dir(), call the dos functions with DOS paths, and compare the
 * answers with what std::filesystem or stat sees on the host. Expected aliases are written out by
 * hand or worked out by namesByRule, apart from the table under test. The drive map, the current
 * directories, the listing cache and its size threshold belong to the whole process, so a test
 * that changes the threshold sets it back at its end.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "drive_tree.h"
#include "naming_rules.h"
#include "platform/dos/dir_cache.h"
#include "platform/dos/dos.h"
#include "platform/dos/names.h"

namespace fs = std::filesystem;

namespace {

// Keeps the order of the entries, so a comparison with a list of names checks the sorting as well
// as the contents.
std::vector<std::string> namesOf(const std::vector<dos::DirEntry>& v) {
  std::vector<std::string> out;
  for (auto& e : v) out.push_back(e.name);
  return out;
}

// Uses EXPECT rather than ASSERT because a fatal gtest assertion returns without a value, which a
// function returning a vector cannot do. After a failed search the caller still gets whatever
// names the vector holds.
std::vector<std::string> found(std::string_view pattern, uint8_t mask) {
  std::vector<dos::DirEntry> v;
  EXPECT_TRUE(dos::find(pattern, mask, v).ok()) << pattern;
  return namesOf(v);
}

using Names = std::vector<std::string>;

}  // namespace

// Base and extension are matched as separate fields, and '?' also matches the blank after a
// field's last character: "A?" takes "A", but "S?NG" fails on "SNG" because '?' uses up the N and
// N then meets G. A pattern without an extension asks for a name without one, so "*" takes README
// and not SONG.MOD.
TEST(Wildcard, FcbStyleMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // clang-format off
  const Case cases[] = {
      {"*.MOD", "SONG.MOD", true},    {"*.MOD", "SONG.MDO", false},
      {"*.MOD", "SONG", false},       {"*.mod", "song.MOD", true},
      {"*.*", "SONG.MOD", true},      {"*.*", "README", true},
      {"*", "README", true},          {"*", "SONG.MOD", false},
      {"*.", "README", true},         {"*.", "SONG.MOD", false},
      {"A?", "A", true},              {"A?", "AB", true},
      {"A?", "ABC", false},           {"S?NG.MOD", "SONG.MOD", true},
      {"S?NG.MOD", "SNG.MOD", false}, {"???.*", "AB.X", true},
      {"*.?", "A.B", true},           {"*.?", "A.BC", false},
      {"SO*G.MOD", "SOXX.MOD", true},  // '*' ends the field: the G is never looked at
      {"SONG.M*", "SONG.MTM", true},  {"SONG.MOD", "SONG.MOD", true},
      {"SONG.MOD", "SONG.MO", false}, {"*.*", ".", true},
      {"*.*", "..", true},            {"?.*", "..", false},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(dos::matchWildcard(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// A valid name has one to eight characters, then optionally one dot with one to three more. Case
// does not matter here, '$' and '~' are allowed, and '*' is refused so that a pattern cannot pass
// for a name.
TEST(Names, Valid83) {
  struct Case {
    const char* name;
    bool valid;
  };
  // clang-format off
  const Case cases[] = {
      {"SONG.MOD", true}, {"song.mod", true},      {"A", true},          {"ABCDEFGH.IJK", true},
      {"ABCDEFGHI", false}, {"A.ABCD", false},     {"A.B.C", false},     {".PROFILE", false},
      {"A.", false},      {"", false},             {"A B", false},       {"Q$$.BAT", true},
      {"QORM$$$$.$$$", true}, {"A;B", false},      {"A+B", false},       {"A\x01", false},
      {"CAF\xc3\xa9", false}, {"~1", true},        {"A*.MOD", false},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(dos::isValid83(c.name), c.valid) << c.name;
}

TEST(Names, AliasesAreValidUniqueAndLinearForManySharedPrefixes) {
  // Names that share six, five and fewer leading characters push N to many
  // digits, which shortens the kept prefix; every result must stay unique.
  std::vector<std::string> host;
  // Spaces are dropped, so all of these begin with LONGNA and end in MOD. From ~10000 on the
  // number with its tilde fills six of the eight places, which leaves two characters of the name.
  for (int i = 0; i < 30000; ++i) host.push_back("long name " + std::to_string(i) + ".module");
  // The 200 names made with 'a' also come to LONGNA and compete with the 30000 above; those of the
  // other letters share only LONGN and meet them once the kept prefix gets shorter.
  for (char c = 'a'; c <= 'z'; ++c)
    for (int i = 0; i < 200; ++i) host.push_back(std::string("longn") + c + " x" + std::to_string(i) + ".mod");
  // The result runs parallel to the input: dosNames[i] belongs to host[i], whatever order the
  // numbers were handed out in.
  auto dosNames = dos::names::assignDosNames(host);
  std::set<std::string> seen;
  for (size_t i = 0; i < host.size(); ++i) {
    EXPECT_TRUE(dos::isValid83(dosNames[i])) << host[i] << " -> " << dosNames[i];
    EXPECT_TRUE(seen.insert(dosNames[i]).second) << dosNames[i];
  }
  // This name is first in the input and also first in byte order, so it must get number 1 by
  // either order. LONGNAME0 is cut to six characters to make room for "~1", and "module" to three.
  EXPECT_EQ(dosNames[0], "LONGNA~1.MOD");
}

// Adds nothing to DriveTree; gtest takes the suite name from the fixture class, so the tests below
// run as DosDrives.
class DosDrives : public DriveTree {};

// The last dot starts the extension, other dots and spaces are dropped, and a character DOS cannot
// show becomes '_'. A name changed in this way gets a number even when it is short: "a.b.c.txt"
// gives ABC~1.TXT. The two bytes of a UTF-8 letter make one '_', while two bytes that are not
// UTF-8 make two.
TEST_F(DosDrives, AliasesForNamesDosCannotShow) {
  struct Case {
    const char* host;
    const char* dosName;
  };
  // clang-format off
  const Case cases[] = {
      {"Long File Name.mod", "LONGFI~1.MOD"},
      {"a.b.c.txt", "ABC~1.TXT"},
      {"README.TXT", "README.TXT"},
      {"readme.txt", "README~1.TXT"},  // case twin of the one above
      {"song.mod", "SONG.MOD"},
      {"caf\xc3\xa9.mod", "CAF_~1.MOD"},
      {"\xff\xfe.mod", "__~1.MOD"},    // not UTF-8
      {"x\x01y", "X_Y~1"},
      {"$(x)", "$_X_~1"},
      {"a;rm b", "A_RMB~1"},
      {"x.modules", "X~1.MOD"},
      {".hidden", "HIDDEN~1"},
  };
  // clang-format on
  for (const auto& k : cases) file(std::string("c/") + k.host);
  std::vector<dos::DirEntry> all;
  // The hidden bit is needed for ".hidden", whose leading dot makes it a hidden file; without it
  // the count below would be one short.
  ASSERT_TRUE(dos::find("C:\\*.*", dos::kHidden, all).ok());
  ASSERT_EQ(all.size(), std::size(cases));
  for (const auto& k : cases) {
    // Entries are looked up by host path because the listing is ordered by DOS name, not in the
    // order of the table.
    auto it = std::find_if(all.begin(), all.end(), [&](auto& e) { return e.hostPath == c() + "/" + k.host; });
    ASSERT_NE(it, all.end()) << k.host;
    EXPECT_EQ(it->name, k.dosName) << k.host;
  }
  for (const auto& e : all) {
    EXPECT_TRUE(dos::isValid83(e.name)) << e.name;
    // These characters split a command line or have a meaning in it, so no alias may carry one
    // over from the host name.
    EXPECT_EQ(e.name.find_first_of("();&'`%\"<>| "), std::string::npos) << e.name;
    // Each name shown must lead back to the file it was shown for, also when the drive letter is
    // typed in lower case.
    EXPECT_EQ(dos::toHost("C:\\" + e.name), e.hostPath) << e.name;
    EXPECT_EQ(dos::toHost("c:\\" + dos::names::upper(e.name)), e.hostPath) << e.name;
  }
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](auto& a, auto& b) { return a.name < b.name; }));
}

// The mask adds kinds of entries and never takes ordinary files away: hidden files and directories
// come only when their bit is set. The dot entries count as directories and must match the pattern
// too, so "*.*" shows them and "*.MOD" does not.
TEST_F(DosDrives, AttributeMasksAndDotEntries) {
  file("c/sub/song.mod");
  file("c/sub/.secret.mod");
  dir("c/sub/inner.mod");
  file("c/top.mod");
  EXPECT_EQ(found("C:\\SUB\\*.MOD", 0), (Names{"SONG.MOD"}));
  EXPECT_EQ(found("C:\\SUB\\*.MOD", dos::kHidden), (Names{"SECRET~1.MOD", "SONG.MOD"}));
  EXPECT_EQ(found("C:\\SUB\\*.MOD", dos::kDirectory), (Names{"INNER.MOD", "SONG.MOD"}));
  EXPECT_EQ(found("C:\\SUB\\*.*", dos::kDirectory),
            (Names{".", "..", "INNER.MOD", "SONG.MOD"}));
  EXPECT_EQ(found("C:\\*.*", dos::kDirectory), (Names{"SUB", "TOP.MOD"}));  // no dots at a root

  std::vector<dos::DirEntry> v;
  // SECRET~1.MOD is allowed by the mask but not by "SO*", and neither dot entry matches, so one
  // entry is left. Its size is 1 because file() without contents writes a single byte.
  ASSERT_TRUE(dos::find("C:\\SUB\\SO*.*", dos::kHidden | dos::kDirectory, v).ok());
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].attr, dos::kArchive);
  EXPECT_EQ(v[0].size, 1u);
  chmod(file("c/ro.mod").c_str(), 0444);
  ASSERT_TRUE(dos::find("C:\\RO.MOD", 0, v).ok());
  // The vector still held SONG.MOD from the search before; a count of one shows that find replaces
  // the contents and does not add to them.
  ASSERT_EQ(v.size(), 1u);
  if (geteuid() != 0) {
    EXPECT_EQ(v[0].attr, dos::kArchive | dos::kReadOnly);
  }
}

TEST_F(DosDrives, SearchErrorsAndFindFirstNext) {
  file("c/a.mod");
  file("c/b.mod");
  std::vector<dos::DirEntry> v;
  // Three failures are told apart: a directory that is missing or is really a file, a letter that
  // is not in the map (Q), and a letter that is mapped but not ready (F).
  EXPECT_EQ(dos::find("C:\\NOPE\\*.*", 0, v).code, dos::kPathNotFound);
  EXPECT_EQ(dos::find("Q:\\*.*", 0, v).code, dos::kInvalidDrive);
  EXPECT_EQ(dos::find("F:\\*.*", 0, v).code, dos::kNotReady);
  EXPECT_EQ(dos::find("C:\\A.MOD\\*.*", 0, v).code, dos::kPathNotFound);
  // No match is a success with an empty list for find, whereas findFirst below reports the same
  // case as kNoMoreFiles.
  EXPECT_TRUE(dos::find("C:\\*.XM", 0, v).ok());
  EXPECT_TRUE(v.empty());

  dos::FindData data;
  // The FindData carries the search from call to call: findFirst fills it with the first match,
  // and each findNext moves it on until the matches run out.
  ASSERT_TRUE(dos::findFirst("C:\\*.MOD", 0, data).ok());
  EXPECT_EQ(data.entry.name, "A.MOD");
  ASSERT_TRUE(dos::findNext(data).ok());
  EXPECT_EQ(data.entry.name, "B.MOD");
  EXPECT_EQ(dos::findNext(data).code, dos::kNoMoreFiles);
  EXPECT_EQ(dos::findFirst("C:\\*.XM", 0, data).code, dos::kNoMoreFiles);
}

TEST_F(DosDrives, OneHostReadServesManyPatternsAndChangesAreSeen) {
  for (const char* n : {"a.mod", "b.669", "c.s3m", "d.zip", "long module name.mod"}) file(std::string("c/mods/") + n);
  const char* patterns[] = {"*.MOD", "*.669", "*.MTM", "*.NST", "*.STM", "*.S3M",
                            "*.ZIP", "*.ARJ", "*.ARC", "*.LZH", "*.PAK", "*.SQZ"};
  ASSERT_TRUE(dos::changeDir("C:\\MODS").ok());
  size_t total = 0;
  // The counter runs on for the whole process, so only its difference over the loop says anything
  // about this test.
  uint64_t before = dos::hostDirectoryReads();
  for (const char* p : patterns) {
    size_t n = 0;
    ASSERT_TRUE(dos::count(p, 0, n).ok());
    total += n;
  }
  // Each of the five files matches exactly one pattern: two under *.MOD and one each under *.669,
  // *.S3M and *.ZIP. Twelve searches in the same directory must cost one read of it.
  EXPECT_EQ(total, 5u);
  EXPECT_EQ(dos::hostDirectoryReads() - before, 1u);

  file("c/mods/e.mod");
  // Adding, removing and renaming must each show in the next search although the listing was
  // cached a moment ago, and the long name keeps its alias throughout.
  EXPECT_EQ(found("C:\\MODS\\*.MOD", 0), (Names{"A.MOD", "E.MOD", "LONGMO~1.MOD"}));
  fs::remove(top / "c/mods/a.mod");
  EXPECT_EQ(found("C:\\MODS\\*.MOD", 0), (Names{"E.MOD", "LONGMO~1.MOD"}));
  fs::rename(top / "c/mods/e.mod", top / "c/mods/f.mod");
  EXPECT_EQ(found("C:\\MODS\\*.MOD", 0), (Names{"F.MOD", "LONGMO~1.MOD"}));

  // A directory not changed lately is kept on its stat alone.
  fs::create_directory(top / "c/old");
  // A fresh time stamp could be shared by a second change made right after the first, so the
  // directory is dated an hour back to bring about the case where the stamp alone is enough.
  fs::last_write_time(top / "c/old", fs::file_time_type::clock::now() - std::chrono::hours(1));
  EXPECT_TRUE(found("C:\\OLD\\*.*", 0).empty());
  // Taken after the first search, which may read the host; the second must leave the counter where
  // it is. The file added next moves the directory's time stamp, and that makes the listing stale.
  before = dos::hostDirectoryReads();
  EXPECT_TRUE(found("C:\\OLD\\*.*", 0).empty());
  EXPECT_EQ(dos::hostDirectoryReads(), before);
  file("c/old/new.mod");
  EXPECT_EQ(found("C:\\OLD\\*.*", 0), (Names{"NEW.MOD"}));
}

// A name the user has seen (or queued) goes on naming the same file while
// other long names come into the directory or leave it; only a plain name
// that takes an alias's form makes that entry move to a free number.
// Also when an alias is resolved before the changed directory is listed
// again, and (in a big directory) from the names of its stem alone.
TEST_F(DosDrives, AliasesStayWithTheirFilesWhileOthersComeAndGo) {
  // With a threshold of 1 GiB the directory counts as small, with 0 as big, so the same steps go
  // through both ways of resolving a name. Each round has a directory of its own, so no names
  // carry over.
  for (int64_t small : {int64_t(1) << 30, int64_t(0)}) {
    SCOPED_TRACE(small ? "small directory" : "big directory");
    dos::cache::setSmallDirectoryBytes(small);
    const std::string sub = small ? "mods" : "big";
    const std::string mods = c() + "/" + sub + "/";
    auto add = [&](const std::string& name) { file("c/" + sub + "/" + name); };
    // Steps build on one another, and want is the whole directory after each. When B goes, ~1
    // becomes free and the case twin takes it, not ~4. When a file really called LONGSO~2.MOD
    // comes, the plain name wins: "Long Song C.mod" has to give up ~2 and moves to ~4, the lowest
    // number left.
    struct Step {
      const char* what;
      std::function<void()> change;
      std::map<std::string, std::string> want;  // DOS name -> host name
    };
    // clang-format off
    const Step steps[] = {
        {"two long names", [&] { add("Long Song B.mod"), add("Long Song C.mod"); },
         {{"LONGSO~1.MOD", "Long Song B.mod"}, {"LONGSO~2.MOD", "Long Song C.mod"}}},
        {"one that sorts first comes", [&] { add("Long Song A.mod"); },
         {{"LONGSO~1.MOD", "Long Song B.mod"}, {"LONGSO~2.MOD", "Long Song C.mod"},
          {"LONGSO~3.MOD", "Long Song A.mod"}}},
        {"the first numbered goes", [&] { fs::remove(mods + "Long Song B.mod"); },
         {{"LONGSO~2.MOD", "Long Song C.mod"}, {"LONGSO~3.MOD", "Long Song A.mod"}}},
        {"a case twin comes", [&] { add("long song c.MOD"); },
         {{"LONGSO~1.MOD", "long song c.MOD"}, {"LONGSO~2.MOD", "Long Song C.mod"},
          {"LONGSO~3.MOD", "Long Song A.mod"}}},
        {"a plain name takes an alias's form", [&] { add("LONGSO~2.MOD"); },
         {{"LONGSO~1.MOD", "long song c.MOD"}, {"LONGSO~2.MOD", "LONGSO~2.MOD"},
          {"LONGSO~3.MOD", "Long Song A.mod"}, {"LONGSO~4.MOD", "Long Song C.mod"}}},
    };
    // clang-format on
    const std::string dosDir = "C:\\" + dos::names::upper(sub) + "\\";
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.change();
      std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the change is seen by its time stamp
      // Names given by an earlier listing must resolve before the next one is read. The first step
      // has no earlier listing, so this check starts with the second.
      if (&step != &steps[0]) {
        for (const auto& [dosName, host] : step.want)
          EXPECT_EQ(dos::toHost(dosDir + dosName), mods + host) << dosName << " before the listing";
      }
      std::vector<dos::DirEntry> all;
      ASSERT_TRUE(dos::find(dosDir + "*.*", 0, all).ok());
      std::map<std::string, std::string> got;
      for (const auto& e : all) got[e.name] = fs::path(e.hostPath).filename().string();
      // Comparing whole maps also catches an entry too many, which looking up the wanted names one
      // by one would miss.
      EXPECT_EQ(got, step.want);
      for (const auto& [dosName, host] : step.want) EXPECT_EQ(dos::toHost(dosDir + dosName), mods + host);
    }
  }
  // The last round leaves the threshold at 0; it goes back to 256 KiB for the tests that follow in
  // this process.
  dos::cache::setSmallDirectoryBytes(256 * 1024);
}

// A path without a leading backslash starts at the current directory of its drive: "mods" goes
// below C:\QORM, while "d:music" starts at D's root because D was not moved. Parts are put in
// upper case, '/' counts as '\', and ".." at the root stays there.
TEST_F(DosDrives, PathForms) {
  dir("c/qorm/mods");
  dir("d/music");
  ASSERT_TRUE(dos::changeDir("C:\\QORM").ok());
  struct Case {
    const char* in;
    const char* out;
  };
  // clang-format off
  const Case cases[] = {
      {"c:mods\\..\\x", "C:\\QORM\\X"}, {"mods", "C:\\QORM\\MODS"},   {"\\", "C:\\"},
      {"C:\\", "C:\\"},                 {"..\\..\\..", "C:\\"},         {"d:music\\", "D:\\MUSIC"},
      {"C:/qorm/./mods", "C:\\QORM\\MODS"}, {"*.mod", "C:\\QORM\\*.MOD"}, {"D:", "D:\\"},
      // A trailing dot only says "no extension".
      {"mods.", "C:\\QORM\\MODS"},  {"\\qorm.\\mods.\\x.", "C:\\QORM\\MODS\\X"}, {"*.", "C:\\QORM\\*"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(dos::fullPath(c.in).value_or("<none>"), c.out) << c.in;
  // Refused are an empty path, an unmapped or impossible drive, characters DOS forbids, a wildcard
  // anywhere but in the last part, and parts that are not 8.3 names.
  for (const char* bad : {"", "Q:\\X", "1:\\X", "C:\\A|B", "C:\\A<B", "C:\\*\\X", "C:\\...", "C:\\A.B.C"})
    EXPECT_FALSE(dos::fullPath(bad).has_value()) << bad;

  EXPECT_EQ(dos::toHost("C:\\QORM\\MODS"), c() + "/qorm/mods");
  EXPECT_EQ(dos::toHost("mods"), c() + "/qorm/mods");
  EXPECT_EQ(dos::toHost("C:\\"), c());
  // toHost needs the entry to exist. toHostForCreate also accepts a missing last part and keeps
  // its spelling, NEW.TXT, but gives an existing entry as the host spells it, "mods". The
  // directory above must exist, and a name too long for 8.3 is refused rather than shortened.
  EXPECT_FALSE(dos::toHost("C:\\QORM\\NOPE").has_value());
  EXPECT_EQ(dos::toHostForCreate("NEW.TXT"), c() + "/qorm/NEW.TXT");
  EXPECT_EQ(dos::toHostForCreate("mods"), c() + "/qorm/mods");
  EXPECT_FALSE(dos::toHostForCreate("NOPE\\NEW.TXT").has_value());
  EXPECT_FALSE(dos::toHostForCreate("LONGFILENAME.TXT").has_value());
  EXPECT_EQ(dos::toHostForCreate("NEW."), c() + "/qorm/NEW");
  EXPECT_EQ(dos::toHost("MODS."), c() + "/qorm/mods");
  EXPECT_EQ(dos::fromHost(d() + "/music"), "D:\\MUSIC");
  EXPECT_EQ(dos::fromHost(c()), "C:\\");
  // The top directory lies above the roots of the drives, so no drive contains it.
  EXPECT_FALSE(dos::fromHost(top.string()).has_value());
}

// Each drive remembers its own directory, and the host's working directory follows that of the
// current drive alone. Going to D and back must therefore bring C:\ONE\TWO back without another
// changeDir.
TEST_F(DosDrives, CurrentDirectoryPerDriveAndHostFollows) {
  dir("c/one/two");
  dir("d/music");
  EXPECT_EQ(dos::currentDrive(), 'C');
  ASSERT_TRUE(dos::setCurrentDrive('c').ok());
  ASSERT_TRUE(dos::changeDir("\\one\\two").ok());
  EXPECT_EQ(fs::current_path(), top / "c/one/two");
  ASSERT_TRUE(dos::changeDir("D:\\MUSIC").ok());  // another drive: current drive stays
  EXPECT_EQ(dos::currentDrive(), 'C');
  EXPECT_EQ(fs::current_path(), top / "c/one/two");
  EXPECT_EQ(dos::currentDir('D'), "\\MUSIC");
  EXPECT_EQ(dos::currentDir(), "\\ONE\\TWO");
  EXPECT_EQ(dos::currentPath(), "C:\\ONE\\TWO");

  ASSERT_TRUE(dos::setCurrentDrive('D').ok());
  EXPECT_EQ(fs::current_path(), top / "d/music");
  EXPECT_EQ(dos::currentPath(), "D:\\MUSIC");
  ASSERT_TRUE(dos::setCurrentDrive('C').ok());
  EXPECT_EQ(dos::currentPath(), "C:\\ONE\\TWO");

  // A failed change, whether to a missing directory, a file or a drive that cannot be used, leaves
  // both the current drive and its directory as they were.
  EXPECT_EQ(dos::changeDir("\\nope").code, dos::kPathNotFound);
  file("c/afile");
  EXPECT_EQ(dos::changeDir("\\afile").code, dos::kPathNotFound);
  EXPECT_EQ(dos::currentPath(), "C:\\ONE\\TWO");
  EXPECT_EQ(dos::setCurrentDrive('F').code, dos::kNotReady);
  EXPECT_EQ(dos::setCurrentDrive('Q').code, dos::kInvalidDrive);
  EXPECT_EQ(dos::currentDrive(), 'C');
  EXPECT_FALSE(dos::currentDir('Q').has_value());

  // Here the flow is reversed: the host directory is set first and the DOS drive and path are
  // taken from it. The top directory is on no drive, so the second attempt fails.
  fs::current_path(top / "d/music");
  ASSERT_TRUE(dos::startAtHostCwd().ok());
  EXPECT_EQ(dos::currentPath(), "D:\\MUSIC");
  fs::current_path(top);
  EXPECT_EQ(dos::startAtHostCwd().code, dos::kPathNotFound);
}

TEST_F(DosDrives, DriveMap) {
  EXPECT_EQ(dos::mappedDrives(), (std::vector<char>{'C', 'D', 'F'}));
  // Drives are counted from A as 1, so F gives 6 although A, B and E are not mapped.
  EXPECT_EQ(dos::lastDrive(), 6);
  EXPECT_TRUE(dos::isReady('c'));
  EXPECT_TRUE(dos::isMapped('F'));
  EXPECT_FALSE(dos::isReady('F'));
  EXPECT_FALSE(dos::isMapped('E'));
  EXPECT_EQ(dos::driveRoot('D'), d());
  // The letter must be a single one, the directory absolute, and no letter may come twice;
  // "D=/;c=/;C=/" shows that case does not hide a repeat.
  for (const char* bad : {"C", "C=relative", "1=/", "CC=/", "C=/a;C=/", "D=/;c=/;C=/"})
    EXPECT_FALSE(dos::configureDrives(bad).ok()) << bad;
  EXPECT_EQ(dos::mappedDrives().size(), 3u);  // a bad map changed nothing
  // A lower-case letter, a slash after the directory and a closing semicolon are all accepted, and
  // the root is kept without that slash. C is gone from the map, so D becomes the current drive.
  mapDrives("d=" + d() + "/;");
  EXPECT_EQ(dos::currentDrive(), 'D');
  EXPECT_EQ(dos::driveRoot('D'), d());
}

// A row with an empty fault must start and end up at path; in the other rows path is not looked
// at, only the text of the fault.
TEST_F(DosDrives, StartFromEnvironmentSaysWhatIsWrong) {
  struct Case {
    std::string map;
    fs::path cwd;
    std::string fault;
    std::string path;
  };
  // clang-format off
  const Case cases[] = {
      {"C=" + c(), top / "c", "", "C:\\"},
      {"C=" + c() + ";D=" + d(), top / "d", "", "D:\\"},
      {"C=" + c(), top, "the current directory " + top.string() + " lies outside every drive (QORM_DRIVES)", ""},
      {"C=relative", top / "c", "the drive map (QORM_DRIVES) is not usable: \"C=relative\" names no absolute directory (one beginning with /)", ""},
      {"C=" + c() + ";music", top / "c", "the drive map (QORM_DRIVES) is not usable: \"music\" is not a drive letter, = and a directory (C=/home/ann/music)", ""},
      {"C=" + c() + ";D=" + d() + ";d=/", top / "c", "the drive map (QORM_DRIVES) names drive D: twice", ""},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.map);
    // The variable and the host's working directory are both input to startFromEnvironment, so
    // they have to be in place before each call.
    setenv("QORM_DRIVES", k.map.c_str(), 1);
    fs::current_path(k.cwd);
    std::optional<std::string> fault = dos::startFromEnvironment();
    if (k.fault.empty()) {
      EXPECT_FALSE(fault.has_value()) << *fault;
      EXPECT_EQ(dos::currentPath(), k.path);
    } else {
      ASSERT_TRUE(fault.has_value());
      // Only the beginning is compared, as long as the expected text, so the message may go on
      // after it.
      EXPECT_EQ(fault->substr(0, k.fault.size()), k.fault);
    }
  }
  // The last row leaves a faulty map in the environment, which must not reach later tests.
  unsetenv("QORM_DRIVES");
}

// The start directory lies on the drive whose root is its longest prefix,
// counted in whole path parts: with nested roots the inner drive wins (in
// whichever letter order), and a neighbour whose name only begins like a root
// ("musicbox" beside "music") belongs to the outer drive, or to none. Each
// row checks the DOS path and the way back to the host directory.
TEST_F(DosDrives, TheStartDirectoryIsOnTheDriveWithTheLongestRoot) {
  const std::string t = top.string();
  // music/box and home/r are where a root taken by characters would lead musicbox and homer.
  for (const char* rel : {"home/ann/music/jazz", "home/ann/music/box", "home/ann/musicbox", "homer", "home/r"})
    dir(rel);
  struct Case {
    std::string map, start, dos;  // dos "": outside every drive
  };
  // clang-format off
  const Case cases[] = {
      {"C=" + t + ";D=" + t + "/home/ann/music", "home/ann/music", "D:\\"},
      {"C=" + t + ";D=" + t + "/home/ann/music", "home/ann/music/jazz", "D:\\JAZZ"},
      {"C=" + t + ";D=" + t + "/home/ann/music", "home/ann/musicbox", "C:\\HOME\\ANN\\MUSICBOX"},
      {"C=" + t + ";D=" + t + "/home/ann/music", "home/ann", "C:\\HOME\\ANN"},
      {"C=" + t + "/home/ann/music;D=" + t, "home/ann/music", "C:\\"},
      {"C=" + t + "/home/ann/music;D=" + t, "home/ann/musicbox", "D:\\HOME\\ANN\\MUSICBOX"},
      {"C=" + t + ";D=" + t + "/home;E=" + t + "/home/ann/music", "home/ann", "D:\\ANN"},
      {"C=" + t + ";D=" + t + "/home;E=" + t + "/home/ann/music", "home/ann/music/jazz", "E:\\JAZZ"},
      {"C=" + t + ";D=" + t + "/home;E=" + t + "/home/ann/music", "homer", "C:\\HOMER"},
      {"E=" + t + "/home/ann/music/;D=" + t + "/home/", "home/ann/music", "E:\\"},
      {"D=" + t + "/home/ann/music", "home/ann/musicbox", ""},
      {"D=" + t + "/home", "homer", ""},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.map + " from " + k.start);
    // Every row starts from a new map, so the drive and directory found for one row cannot help
    // the next.
    mapDrives(k.map);
    const fs::path host = top / k.start;
    fs::current_path(host);
    // With no drive above the directory, the start fails and fromHost gives nothing, rather than a
    // path on the drive whose root merely looks alike.
    if (k.dos.empty()) {
      EXPECT_EQ(dos::startAtHostCwd().code, dos::kPathNotFound);
      EXPECT_EQ(dos::fromHost(host.string()), std::nullopt);
      continue;
    }
    EXPECT_TRUE(dos::startAtHostCwd().ok());
    EXPECT_EQ(dos::currentPath(), k.dos);
    EXPECT_EQ(dos::fromHost(host.string()), k.dos);
    // For a root this also checks the spelling: the map with "music/" must give back the host path
    // without the closing slash.
    EXPECT_EQ(dos::toHost(k.dos), host.string());
    // Relative host paths land where the DOS directory is.
    EXPECT_EQ(fs::current_path(), host);
  }
}

TEST_F(DosDrives, SymlinksAreFollowedAndFlagged) {
  file("c/real/x.mod");
  fs::create_directory_symlink(top / "c/real", top / "c/linked");
  fs::create_symlink(top / "c/real/x.mod", top / "c/y.mod");
  fs::create_symlink(top / "nowhere", top / "c/dangling.mod");
  std::vector<dos::DirEntry> v;
  ASSERT_TRUE(dos::find("C:\\*.*", dos::kDirectory, v).ok());
  // The count has to be right before v[0] to v[2] are used below. The link to nowhere is missing
  // from the listing, while the other two appear among the ordinary entries.
  ASSERT_EQ(namesOf(v), (Names{"LINKED", "REAL", "Y.MOD"}));
  EXPECT_TRUE(v[0].isLink);
  // The attribute is that of the target, a directory, and only isLink tells that the entry is a
  // link.
  EXPECT_EQ(v[0].attr, dos::kDirectory);
  EXPECT_FALSE(v[1].isLink);
  EXPECT_TRUE(v[2].isLink);
  EXPECT_EQ(found("C:\\LINKED\\*.MOD", 0), (Names{"X.MOD"}));
}

TEST_F(DosDrives, KernelFileSystemsAreNotShown) {
  struct stat st {};
  if (stat("/proc/self", &st) != 0) GTEST_SKIP() << "no /proc here";
  mapDrives("C=/");
  // Hidden entries and directories are asked for, so PROC and SYS cannot be missing merely because
  // the mask left them out.
  auto names = found("C:\\*.*", dos::kDirectory | dos::kHidden);
  EXPECT_EQ(std::count(names.begin(), names.end(), "PROC"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "SYS"), 0);
  // Leaving the entry out of listings is not enough: the path must not resolve when it is typed
  // either.
  EXPECT_FALSE(dos::toHost("C:\\PROC").has_value());
}

// The type the mount table gives the file system at a host path ("" when
// none): read here with the test's own plain parsing.
std::string MountTypeAt(const std::string& point) {
  std::ifstream table("/proc/self/mountinfo");
  std::string type;
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string id, parent, dev, root, at, word;
    fields >> id >> parent >> dev >> root >> at;
    // The fields after the mount point vary in number and end at a lone "-"; the type is the word
    // that follows, so the words are skipped up to there instead of being counted.
    while (fields >> word && word != "-") {
    }
    if (at == point) fields >> type;  // the last mount at a point wins
  }
  return type;
}

// devtmpfs and tmpfs share one file system magic: only the mount table tells
// the kernel's /dev (not shown) from a tmpfs of files (shown).
TEST_F(DosDrives, DevtmpfsIsNotShownButATmpfsIs) {
  if (MountTypeAt("/dev") != "devtmpfs" || MountTypeAt("/dev/shm") != "tmpfs")
    GTEST_SKIP() << "needs /dev on devtmpfs and /dev/shm on tmpfs";
  char tmpl[] = "/dev/shm/qorm-devtmpfs-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path shm = tmpl;
  std::ofstream(shm / "SONG.MOD") << "x";
  // One map holds both cases: the host root, where DEV must be missing, and a directory on tmpfs,
  // whose song must be found.
  mapDrives("C=/;D=" + shm.string());
  const Names root = found("C:\\*.*", dos::kDirectory | dos::kHidden);
  EXPECT_EQ(std::count(root.begin(), root.end(), "DEV"), 0);
  EXPECT_EQ(found("D:\\*.MOD", 0), (Names{"SONG.MOD"}));
  fs::remove_all(shm);
}

TEST_F(DosDrives, Files) {
  // The names below carry no drive or directory, so the files land in c() only if C is current and
  // stands at its root.
  ASSERT_TRUE(dos::changeDir("C:\\").ok());
  ASSERT_TRUE(dos::setCurrentDrive('C').ok());
  {
    dos::TextFile t;
    ASSERT_TRUE(t.create("Q$$.BAT").ok());
    ASSERT_TRUE(t.writeLine("@ECHO OFF").ok());
    ASSERT_TRUE(t.writeLine("").ok());
    ASSERT_TRUE(t.close().ok());
  }
  // Every line ends in CR LF, and an empty line is written as those two bytes alone.
  EXPECT_EQ(slurp(c() + "/Q$$.BAT"), "@ECHO OFF\r\n\r\n");
  std::string bytes;
  ASSERT_TRUE(dos::readFile("q$$.bat", bytes).ok());
  EXPECT_EQ(bytes, "@ECHO OFF\r\n\r\n");

  {
    dos::RecordFile r;
    ASSERT_TRUE(r.open("REC.DAT", 4).ok());
    // Left unset on purpose: the zeros expected below must come from read, which succeeds on a
    // record beyond the end of the file and fills the buffer.
    uint8_t buf[4];
    ASSERT_TRUE(r.read(2, buf).ok());
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), std::vector<uint8_t>(4, 0));
    const uint8_t rec[4] = {1, 2, 3, 4};
    ASSERT_TRUE(r.write(2, rec).ok());
    // Records are numbered from 1, so 0 is refused. Record 2 with 4 bytes each starts at byte (2 -
    // 1) * 4 = 4, and the four bytes before it read as zeros.
    EXPECT_FALSE(r.write(0, rec).ok());
    ASSERT_TRUE(r.close().ok());
  }
  EXPECT_EQ(slurp(c() + "/REC.DAT"), std::string("\0\0\0\0\1\2\3\4", 8));

  file("c/keep.dat", "old");
  chmod((top / "c/keep.dat").c_str(), 0640);
  ASSERT_TRUE(dos::replaceFile("KEEP.DAT", "new").ok());
  EXPECT_EQ(slurp(c() + "/keep.dat"), "new");
  EXPECT_EQ(fs::status(top / "c/keep.dat").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Q$$.BAT, REC.DAT and keep.dat make three; a fourth entry would be a temporary file left behind
  // by replaceFile.
  EXPECT_EQ(std::distance(fs::directory_iterator(top / "c"), fs::directory_iterator()), 3);

  ASSERT_TRUE(dos::deleteFile("KEEP.DAT").ok());
  EXPECT_FALSE(fs::exists(top / "c/keep.dat"));
  // A missing file, a directory in place of a file and a missing directory on the way each give a
  // code of their own.
  EXPECT_EQ(dos::deleteFile("KEEP.DAT").code, dos::kFileNotFound);
  dir("c/adir");
  EXPECT_EQ(dos::deleteFile("ADIR").code, dos::kAccessDenied);
  EXPECT_EQ(dos::readFile("NOPE\\X", bytes).code, dos::kPathNotFound);
}

TEST_F(DosDrives, UnwritableFilesGiveAReason) {
  file("c/ro.dat", "old");
  chmod((top / "c/ro.dat").c_str(), 0444);
  dir("c/locked");
  // Root is not held back by permission bits, so the checks run without its rights. They come back
  // as one bool, and && stops at the first that fails.
  EXPECT_TRUE(runUnprivileged([&] {
    chmod((top / "c/locked").c_str(), 0555);
    dos::Status st = dos::replaceFile("C:\\RO.DAT", "new");
    dos::TextFile t;
    dos::RecordFile r;
    // reason() joins the DOS wording with the host's own text for the error, and a refused save
    // must leave the old contents whole.
    return check(st.code == dos::kAccessDenied, "replaceFile on a read-only file") &&
           check(st.reason() == "Access denied (Permission denied)", st.reason().c_str()) &&
           check(slurp(c() + "/ro.dat") == "old", "read-only file kept") &&
           check(dos::deleteFile("C:\\RO.DAT").code == dos::kAccessDenied, "deleteFile read-only") &&
           check(!dos::replaceFile("C:\\LOCKED\\NEW.DAT", "x").ok(), "replaceFile in a locked dir") &&
           check(t.create("C:\\LOCKED\\NEW.BAT").code == dos::kAccessDenied, "TextFile in a locked dir") &&
           check(!t.writeLine("x").ok(), "writeLine after a failed create") &&
           check(r.open("C:\\LOCKED\\NEW.DAT", 8).code == dos::kAccessDenied, "RecordFile in a locked dir");
  }));
}

// --- What a save keeps of the file it replaces --------------------------------

struct stat StatOf(const std::string& host) {
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link would be described and not its target. If
  // the call fails, the fields stay zero.
  lstat(host.c_str(), &st);
  return st;
}

std::vector<std::string> EntriesOf(const fs::path& dir) {
  std::vector<std::string> names;
  // Names with a leading dot are included, so a forgotten temporary file shows up; the sort is
  // needed because the iterator promises no order.
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(DosDrives, SaveKeepsOwnerGroupAndModeOfAnotherUsersFile) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const std::string host = file("c/QORM.DAT", "old");
  // The test runs as root, so a file newly made by the save would belong to root. Finding the
  // other owner and group afterwards shows that the save kept them or set them again.
  ASSERT_EQ(chown(host.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(host.c_str(), 0640), 0);
  ASSERT_TRUE(dos::replaceFile("C:\\QORM.DAT", "new").ok());
  EXPECT_EQ(slurp(host), "new");
  struct stat st = StatOf(host);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(EntriesOf(top / "c"), std::vector<std::string>{"QORM.DAT"});
}

TEST_F(DosDrives, SaveWritesThroughSymbolicLinksAndKeepsHardLinks) {
  file("d/real.dat", "old");
  // A relative target is resolved from the directory of the link, c, and not from the working
  // directory, so the save has to work out the path in the same way.
  fs::create_symlink("../d/real.dat", top / "c/QORM.DAT");
  fs::create_symlink("../d/made.dat", top / "c/NEW.DAT");  // leads nowhere yet
  const std::string first = file("c/A.DAT", "old");
  ASSERT_EQ(link(first.c_str(), (top / "c/B.DAT").c_str()), 0);
  // Noted before any save: if A.DAT still has this inode afterwards, its contents were written in
  // place. Putting a new file under the name would cut the tie to B.DAT.
  const ino_t inode = StatOf(first).st_ino;

  ASSERT_TRUE(dos::replaceFile("C:\\QORM.DAT", "new").ok());
  EXPECT_TRUE(fs::is_symlink(top / "c/QORM.DAT"));
  EXPECT_EQ(slurp(d() + "/real.dat"), "new");
  ASSERT_TRUE(dos::replaceFile("C:\\NEW.DAT", "made").ok());
  EXPECT_TRUE(fs::is_symlink(top / "c/NEW.DAT"));
  EXPECT_EQ(slurp(d() + "/made.dat"), "made");
  ASSERT_TRUE(dos::replaceFile("C:\\A.DAT", "newer and longer").ok());
  EXPECT_EQ(slurp(c() + "/B.DAT"), "newer and longer");
  EXPECT_EQ(StatOf(first).st_ino, inode);
  // Five bytes go over sixteen. Without cutting the file to length, the last eleven of the older
  // contents would stay behind "short".
  ASSERT_TRUE(dos::replaceFile("C:\\A.DAT", "short").ok());
  EXPECT_EQ(slurp(c() + "/B.DAT"), "short");
  // Both directories are listed because the linked files live in d, where a temporary file could
  // stay behind as well.
  EXPECT_EQ(EntriesOf(top / "c"), (std::vector<std::string>{"A.DAT", "B.DAT", "NEW.DAT", "QORM.DAT"}));
  EXPECT_EQ(EntriesOf(top / "d"), (std::vector<std::string>{"made.dat", "real.dat"}));
}

// DOS never writes a file with the read-only attribute: on the host, a file
// without any write bit, which root could write but must not.
TEST_F(DosDrives, ReadOnlyFileIsRefusedEvenForRoot) {
  const std::string host = file("c/QORM.DAT", "old");
  chmod(host.c_str(), 0444);
  dos::Status saved = dos::replaceFile("C:\\QORM.DAT", "new");
  EXPECT_EQ(saved.code, dos::kAccessDenied);
  EXPECT_EQ(saved.reason(), "Access denied (Permission denied)");
  dos::TextFile text;
  EXPECT_EQ(text.create("C:\\QORM.DAT").code, dos::kAccessDenied);
  dos::RecordFile record;
  // A record file that cannot be written still opens, for reading alone; the refusal comes with
  // the write and not with the open.
  ASSERT_TRUE(record.open("C:\\QORM.DAT", 3).ok()) << "it can still be read";
  const uint8_t bytes[3] = {'n', 'e', 'w'};
  EXPECT_EQ(record.write(1, bytes).code, dos::kAccessDenied);
  record.close();
  EXPECT_EQ(dos::deleteFile("C:\\QORM.DAT").code, dos::kAccessDenied);
  EXPECT_EQ(slurp(host), "old");
  std::vector<dos::DirEntry> found;
  // The mask does not ask for read-only files, yet the file is found: that attribute is reported
  // but never hides an entry.
  ASSERT_TRUE(dos::find("C:\\QORM.DAT", dos::kArchive, found).ok());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].attr & dos::kReadOnly);
}

TEST_F(DosDrives, WritableFileInAReadOnlyDirectoryIsSavedInPlace) {
  const std::string host = file("c/qorm/QORM.DAT", "old contents");
  // Anyone may write the file itself, but with the directory at 0555 nobody without root's rights
  // can create or rename an entry in it. The save has to write into the existing file, which the
  // unchanged inode confirms.
  chmod(host.c_str(), 0666);
  const ino_t inode = StatOf(host).st_ino;
  EXPECT_TRUE(runUnprivileged([&] {
    chmod((top / "c/qorm").c_str(), 0555);
    dos::Status st = dos::replaceFile("C:\\QORM\\QORM.DAT", "new");
    return check(st.ok(), st.reason().c_str()) && check(slurp(host) == "new", "the new bytes, and nothing after them");
  }));
  EXPECT_EQ(StatOf(host).st_ino, inode);
  EXPECT_EQ(EntriesOf(top / "c/qorm"), std::vector<std::string>{"QORM.DAT"});
}

TEST_F(DosDrives, LeftoversOfKilledSavesAreRemovedAndNothingElse) {
  file("c/QORM.DAT", "record");
  // Carries the number of this very process, which is alive, so it stands for a save still under
  // way and must stay.
  const std::string running = ".qorm-" + std::to_string(getpid()) + "-Ab12Cd";
  // Leftovers are ".qorm-" with six letters or digits, or with a process number before those six.
  // No Linux process number reaches 999999999, so that save is dead. "toolong" has seven
  // characters and "notes" five, so neither is taken for a leftover.
  for (const char* name : {".qorm-999999999-Ab12Cd", ".qorm-xY12z9", ".qorm-12-toolong", ".qorm-notes",
                           "KEEP.TMP"})
    file(std::string("c/") + name);
  file("c/" + running);
  dos::removeSaveLeftovers("C:\\QORM.DAT");
  // Sorted as EntriesOf sorts them: where the running one stands depends on the pid.
  std::vector<std::string> kept{".qorm-12-toolong", running, ".qorm-notes", "KEEP.TMP", "QORM.DAT"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(EntriesOf(top / "c"), kept);
}

// An immutable file refuses writing with EPERM rather than EACCES; its record
// must still be readable, or QORM.DAT's settings are lost at start.
TEST_F(DosDrives, ImmutableRecordFileStillReads) {
  file("c/fixed.dat", "ABCD");
  const std::string host = c() + "/fixed.dat";
  // This descriptor stays open to the end because the flag has to be taken off again through it.
  int fd = ::open(host.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  // Reads the flags, adds the immutable one and writes them back. If the first call fails, &&
  // skips the second and the test is left out.
  bool immutable = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                   (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (!immutable) {
    ::close(fd);
    GTEST_SKIP() << "the file system or the user cannot make a file immutable";
  }
  dos::RecordFile r;
  dos::Status opened = r.open("C:\\FIXED.DAT", 4);
  uint8_t buf[4] = {};
  // Results are only noted here and checked after the flag is cleared; a fatal check at this point
  // would return early and leave a file that cannot be deleted.
  bool read = opened.ok() && r.read(1, buf).ok();
  r.close();
  flags &= ~FS_IMMUTABLE_FL;
  ioctl(fd, FS_IOC_SETFLAGS, &flags);
  ::close(fd);
  EXPECT_TRUE(opened.ok()) << opened.reason();
  EXPECT_TRUE(read);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "ABCD");
}

TEST_F(DosDrives, DirectoryThatCanBeEnteredButNotReadLeadsToItsEntries) {
  file("c/locked/sub/f.txt");
  file("c/locked/Long Name/g.txt");
  std::string locked = (top / "c/locked").string();
  // Only its owner or root may change a directory's mode, so root gives it away first to let the
  // chmod in the unprivileged part succeed.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(locked.c_str(), 65534, 65534), 0);
  }
  EXPECT_TRUE(runUnprivileged([&] {
    // 0311 lets everyone pass through the directory to a name they know, but lets nobody without
    // root's rights list it.
    if (chmod(locked.c_str(), 0311) != 0) return check(false, "chmod 311");
    std::vector<dos::DirEntry> v;
    bool listedInside = dos::find("C:\\LOCKED\\SUB\\*.TXT", 0, v).ok() && namesOf(v) == Names{"F.TXT"};
    bool lockedItself = dos::find("C:\\LOCKED\\*.*", dos::kDirectory, v).code == dos::kAccessDenied;
    // Moves the host's working directory as well, and the start check on the next lines reads it
    // from there, so the order matters.
    bool cd = dos::changeDir("C:\\LOCKED\\SUB").ok() && dos::setCurrentDrive('C').ok() &&
              fs::current_path() == top / "c/locked/sub";
    bool started = dos::startAtHostCwd().ok() && dos::currentPath() == "C:\\LOCKED\\SUB";
    // "sub" is a plain name and can be tried on the host directly. "Long Name" would need a number
    // that depends on its neighbours, and these cannot be read, so fromHost gives nothing rather
    // than a guess.
    return check(listedInside, "search below the unreadable directory") &&
           check(lockedItself, "the unreadable directory itself is not listed") &&
           check(cd, "CD into its subdirectory") &&
           check(started, "start in its subdirectory") &&
           check(dos::fromHost(c() + "/locked/sub") == "C:\\LOCKED\\SUB", "fromHost") &&
           check(dos::toHost("C:\\LOCKED\\SUB\\F.TXT") == c() + "/locked/sub/f.txt", "toHost") &&
           check(!dos::fromHost(c() + "/locked/Long Name").has_value(), "no alias without a listing");
  }));
}

TEST(Names, CompactTableGivesTheNamesTheRulesGiveInDosNameOrder) {
  std::vector<std::string> host = trickyHostNames();
  std::map<std::string, std::string> want = namesByRule(host);
  std::vector<std::string> got = dos::names::assignDosNames(host);
  for (size_t i = 0; i < host.size(); ++i) EXPECT_EQ(got[i], want[host[i]]) << host[i];

  dos::names::NameTable table;
  for (const std::string& h : host) table.add(h, 0, false);
  // Names are added first and finish() comes after the last of them; only then are the order, the
  // DOS names and the lookups below used.
  table.finish();
  ASSERT_EQ(table.size(), host.size());
  for (size_t i = 0; i < table.size(); ++i) {
    std::string dosName(dos::names::NameTable::dosName(table[i]));
    std::string hostName = table.hostName(table[i]);
    EXPECT_EQ(want[hostName], dosName);
    // Names are compared as whole strings with the dot in them. '-' (45) comes before '.' (46), an
    // order that comparing base and extension separately would turn round.
    if (i > 0) {
      EXPECT_LT(std::string(dos::names::NameTable::dosName(table[i - 1])), dosName);  // "A-B" before "A.B"
    }
    // Both lookups must lead to the same entry as its place in the table, and a name that is
    // absent gives a null pointer.
    ASSERT_NE(table.byDosName(dosName), nullptr) << dosName;
    EXPECT_EQ(table.hostName(*table.byDosName(dosName)), hostName);
    ASSERT_NE(table.byHostName(hostName), nullptr) << hostName;
    EXPECT_EQ(dos::names::NameTable::dosName(*table.byHostName(hostName)), dosName);
  }
  EXPECT_EQ(table.byDosName("MISSING.TXT"), nullptr);
  EXPECT_EQ(table.byHostName("missing.txt"), nullptr);
}

// Resolving one name must find what the listing shows under that name, also
// when the name is looked up on the host without reading the directory.
TEST_F(DosDrives, OneNameResolvesAsTheListingShowsIt) {
  std::vector<std::string> host = trickyHostNames();
  for (const std::string& h : host) file("c/mods/" + h);
  fs::create_symlink(top / "nowhere", top / "c/mods/DANGLE.MOD");  // a dangling link DOS does not show
  file("c/mods/dangle.mod");
  // The lambda adds "dangle.mod" to host before the rules are applied. The dangling DANGLE.MOD is
  // left out, so the file may have that plain name and needs no alias.
  std::map<std::string, std::string> want = namesByRule([&] {
    host.push_back("dangle.mod");
    return host;
  }());

  for (int64_t small : {int64_t(1) << 30, int64_t(0)}) {  // listing read, then names asked for one by one
    SCOPED_TRACE(small ? "small directory" : "big directory");
    dos::cache::setSmallDirectoryBytes(small);
    for (const auto& [h, dosName] : want) {
      // Mapping again for each name empties the cache, so no name profits from the listing read
      // for the one before.
      mapDrives("C=" + c());  // nothing cached
      EXPECT_EQ(dos::toHost("C:\\MODS\\" + dosName), c() + "/mods/" + h) << dosName;
      // Taken after toHost, so the difference checked below covers the reads made by find alone.
      uint64_t reads = dos::hostDirectoryReads();
      std::vector<dos::DirEntry> one;
      ASSERT_TRUE(dos::find("C:\\MODS\\" + dosName, dos::kHidden, one).ok());
      ASSERT_EQ(namesOf(one), Names{dosName});
      EXPECT_EQ(one[0].hostPath, c() + "/mods/" + h);
      if (!small) {
        // A name looks like an alias when digits alone follow the last '~' of its base: LONGFI~1
        // does, A~B does not. Such a name can only be settled by reading the directory once, also
        // when a host file really bears it; other names are tried on the host without a read.
        const std::string base = dosName.substr(0, dosName.find('.'));
        const size_t tilde = base.rfind('~');
        const bool alias = tilde != std::string::npos && tilde + 1 < base.size() &&
                           base.find_first_not_of("0123456789", tilde + 1) == std::string::npos;
        EXPECT_EQ(dos::hostDirectoryReads(), reads + (alias ? 1 : 0))
            << dosName << (alias ? " needed one read" : " needed no listing");
      }
    }
    mapDrives("C=" + c());
    // A plain name and one shaped like an alias take different ways, so both have to fail cleanly
    // when nothing has that name. The two after them are not 8.3 names at all.
    EXPECT_FALSE(dos::toHost("C:\\MODS\\NOSUCH.MOD").has_value());
    EXPECT_FALSE(dos::toHost("C:\\MODS\\NOSUCH~1.MOD").has_value());
    EXPECT_EQ(dos::toHost("C:\\MODS\\CAF\xc3\xa9.MOD"), std::nullopt);
    EXPECT_EQ(dos::toHost("C:\\MODS\\LONGFILENAME.MOD"), std::nullopt);
  }
  dos::cache::setSmallDirectoryBytes(256 * 1024);
}

TEST_F(DosDrives, SeveralPatternsInOnePassMatchOneSearchEach) {
  // A closing slash marks an entry to be made as a directory. With ".hid.mod" the list has
  // something for each of the two mask bits used below.
  for (const char* n : {"a.mod", "b.669", "Long module name.mod", "c.txt", "sub.mod/", ".hid.mod"}) {
    std::string rel = std::string("c/mods/") + n;
    if (rel.back() == '/') dir(rel);
    else file(rel);
  }
  const std::string_view patterns[] = {"*.MOD", "*.669", "*.*", "NONE.*", "A.MOD"};
  for (uint8_t mask : {uint8_t(0), uint8_t(dos::kHidden | dos::kDirectory)}) {
    std::vector<std::vector<std::string>> each(std::size(patterns));
    // The index may stay or rise but never fall: all matches of one pattern come before those of
    // the next. A.MOD is reported three times, for "*.MOD", "*.*" and its own name.
    size_t last = 0;
    ASSERT_TRUE(dos::findNamesEach("C:\\MODS\\", patterns, mask, [&](size_t i, std::string_view name) {
                  EXPECT_GE(i, last) << "pattern by pattern";
                  last = i;
                  each[i].emplace_back(name);
                }).ok());
    for (size_t i = 0; i < each.size(); ++i) {
      std::vector<std::string> alone;
      ASSERT_TRUE(dos::findNames("C:\\MODS\\" + std::string(patterns[i]), mask, alone).ok());
      EXPECT_EQ(each[i], alone) << patterns[i] << " mask " << int(mask);
    }
  }
  // A missing directory is an error of the whole call, unlike a pattern that matches nothing, such
  // as "NONE.*" above.
  EXPECT_EQ(dos::findNamesEach("C:\\NOWHERE\\", patterns, 0, [](size_t, std::string_view) {}).code,
            dos::kPathNotFound);
}
