// The module browser and the play queue: what the file list holds for each
// player, the space bar, the queue list, drives and directories, and the
// player choice that moves the browser.
#include <functional>

#include "players_fixture.h"

namespace players_test {
namespace {

using config::Field;

std::vector<std::string> Items(const forms::ListBox& list) { return list.items(); }

std::string PadName(std::string name) {
  name.resize(12, ' ');
  return name;
}

class BrowserTest : public PlayersTest {
 protected:
  // Starts with the browser in C:\MODS for the given player.
  void StartIn(int16_t player, const std::vector<const char*>& files) {
    fs::create_directories(C("MODS"));
    for (const char* f : files) Touch(C("MODS") / f);
    StartWithDirectory(player);
    ASSERT_EQ(players.Dir1().Path(), "C:\\MODS");
  }
  // The player's own default directory is C:\MODS (and so is ModuleDirectory).
  // A stored number outside the table chooses no player: the start directory
  // is ModuleDirectory then.
  void StartWithDirectory(int16_t player) {
    const bool chosen = player >= 0 && player < screens::kPlayerCount;
    WriteConfig({{Field::ModuleDirectory, "C:\\MODS"},
                 {chosen ? screens::PlayerTable(player).defaultDirField : Field::ModuleDirectory, "C:\\MODS"}},
                player);
    Start();
  }
  void PressSpace(int times) {
    players.List1().SetFocus();
    for (int i = 0; i < times; ++i) session.console.key(term::kKeySpace, 0, ' ');
    session.runScript();
  }
};

TEST_F(BrowserTest, FileListByPlayer) {
  struct Case {
    const char* name;
    int16_t player;
    std::vector<const char*> files;
    std::vector<std::string> listed;
    const char* count;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"DMP groups by pattern order", 0, {"C.ZIP", "B.669", "A.MOD", "NOTES.TXT"},
       {"A.MOD       ", "B.669       ", "C.ZIP       "}, " 3 Files"},
      {"PlayMIDI on .MOD files", 3, {"A.MOD", "B.MOD"}, {}, " 0 Files"},
      {"GusMOD", 5, {"Z.MOD", "Y.S3M", "X.MOD"}, {"X.MOD       ", "Z.MOD       "}, " 2 Files"},
      {"custom player lists everything", 6, {"B.TXT", "A"}, {"A           ", "B.TXT       "}, " 2 Files"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(C("MODS"));
    fs::create_directories(C("MODS/SUB"));  // a directory is never listed
    for (const char* f : c.files) Touch(C("MODS") / f);
    players.Unload();
    StartWithDirectory(c.player);
    EXPECT_EQ(Items(players.List1()), c.listed);
    EXPECT_EQ(players.Label1().Caption(), c.count);
  }
}

// One file of every kind any player lists, named so that the alphabetical
// order of the directory is not the order of DMP's patterns.
TEST_F(BrowserTest, EachPlayerListsItsOwnKindsInPatternOrder) {
  const std::vector<const char*> files = {"A.SQZ", "B.PAK", "C.LZH", "D.ARC", "E.ARJ", "F.ZIP", "G.S3M", "H.STM",
                                          "I.NST", "J.MTM", "K.669", "L.MOD", "M.MID", "N.FAR", "O.TXT"};
  std::vector<std::string> all;
  for (const char* f : files) all.push_back(PadName(f));
  const std::vector<std::string> dmp = {PadName("L.MOD"), PadName("K.669"), PadName("J.MTM"), PadName("I.NST"),
                                        PadName("H.STM"), PadName("G.S3M"), PadName("F.ZIP"), PadName("E.ARJ"),
                                        PadName("D.ARC"), PadName("C.LZH"), PadName("B.PAK"), PadName("A.SQZ")};
  struct Case {
    int16_t player;
    std::vector<std::string> listed;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {0, dmp},
      {1, {PadName("K.669")}},
      {2, {PadName("L.MOD")}},
      {3, {PadName("M.MID")}},
      {4, {PadName("N.FAR")}},
      {5, {PadName("L.MOD")}},
      {6, all}, {7, all}, {8, all},
      {9, all}, {-1, all},  // no player chosen
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    players.Unload();
    StartIn(c.player, files);
    EXPECT_EQ(Items(players.List1()), c.listed);
    EXPECT_EQ(players.Label1().Caption(), " " + std::to_string(c.listed.size()) + " Files");
  }
}

TEST_F(BrowserTest, HiddenFilesAreListed) {
  StartIn(0, {"A.MOD"});
  Touch(C("MODS/.x.mod"));  // hidden on the host: a leading dot
  players.FillFileList();
  ASSERT_EQ(players.List1().ListCount(), 2);
  EXPECT_EQ(players.Label1().Caption(), " 2 Files");
  EXPECT_EQ(players.List1().List(1).substr(0, 1), "X");
  EXPECT_NE(players.List1().List(1).find(".MOD"), std::string::npos);
}

// The shown directory goes away under the browser: every pattern's search
// fails and says so, and the count covers none of them.
TEST_F(BrowserTest, FailedSearchIsReportedPerPattern) {
  StartIn(1, {"A.669"});
  ASSERT_EQ(players.Label1().Caption(), " 1 Files");
  fs::remove_all(C("MODS"));
  int messages = 0;
  auto count = [&] { messages += session.contains("Error while locating files") ? 1 : 0; };
  session.console.then(count).key(term::kKeyReturn);
  players.FillFileList();
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(players.List1().ListCount(), 0);
  EXPECT_EQ(players.Label1().Caption(), " 0 Files");
  EXPECT_EQ(session.console.pending(), 0u);
}

TEST_F(BrowserTest, OneDirectoryReadForAllTwelvePatterns) {
  StartIn(0, {"A.MOD", "B.S3M"});
  Touch(C("MODS/C.ARJ"));  // the directory changed: the next fill reads it again, once
  uint64_t before = dos::hostDirectoryReads();
  players.FillFileList();
  EXPECT_EQ(dos::hostDirectoryReads() - before, 1u);
  EXPECT_EQ(players.List1().ListCount(), 3);
}

TEST_F(BrowserTest, SpaceBarQueuesConsecutiveFilesAndStaysOnTheLast) {
  StartIn(2, {"F1.MOD", "F2.MOD", "F3.MOD", "F4.MOD", "F5.MOD"});
  players.List1().SetListIndex(2);
  PressSpace(3);
  EXPECT_EQ(core::QueueCount, 3);
  EXPECT_EQ(core::PlayQueue[1], "C:\\MODS\\F3.MOD      ");
  EXPECT_EQ(core::PlayQueue[2], "C:\\MODS\\F4.MOD      ");
  EXPECT_EQ(core::PlayQueue[3], "C:\\MODS\\F5.MOD      ");
  EXPECT_EQ(players.List1().ListIndex(), 4);
  PressSpace(1);
  EXPECT_EQ(core::QueueCount, 4);
  EXPECT_EQ(core::PlayQueue[4], "C:\\MODS\\F5.MOD      ");
  EXPECT_EQ(Items(players.List2()),
            (std::vector<std::string>{"F3.MOD      ", "F4.MOD      ", "F5.MOD      ", "F5.MOD      "}));
}

// The space bar queues whatever shift keys are held with it.
TEST_F(BrowserTest, SpaceBarQueuesInAnyShiftState) {
  struct Case {
    const char* name;
    int shift;
    uint8_t ch;
  };
  const Case cases[] = {{"Shift", term::kShift, ' '}, {"Ctrl", term::kCtrl, 0}, {"Ctrl+Shift", term::kCtrl | term::kShift, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::QueueCount = 0;
    players.Unload();
    StartIn(2, {"A.MOD", "B.MOD"});
    players.List1().SetFocus();
    players.List1().SetListIndex(0);
    session.console.key(term::kKeySpace, c.shift, c.ch);
    session.runScript();
    EXPECT_EQ(core::QueueCount, 1);
    EXPECT_EQ(core::PlayQueue[1], "C:\\MODS\\A.MOD       ");
    EXPECT_EQ(Items(players.List2()), (std::vector<std::string>{"A.MOD       "}));
    EXPECT_EQ(players.List1().ListIndex(), 1);
  }
}

TEST_F(BrowserTest, SpaceBarWithNothingHighlightedQueuesNothing) {
  StartIn(0, {});
  PressSpace(1);
  EXPECT_EQ(core::QueueCount, 0);
  EXPECT_EQ(players.List2().ListCount(), 0);
}

TEST_F(BrowserTest, QueuedFilesKeepTheirDirectories) {
  StartIn(2, {"A.MOD"});
  Touch(C("MODS/SUB/B.MOD"));
  players.List1().SetListIndex(0);
  PressSpace(1);
  players.Dir1().SetPath("C:\\MODS\\SUB");
  players.List1().SetListIndex(0);
  PressSpace(1);
  EXPECT_EQ(core::PlayQueue[1], "C:\\MODS\\A.MOD       ");
  EXPECT_EQ(core::PlayQueue[2], "C:\\MODS\\SUB\\B.MOD       ");
  EXPECT_EQ(Items(players.List2()), (std::vector<std::string>{"A.MOD       ", "B.MOD       "}));
}

TEST_F(BrowserTest, FullQueueReplacesTheLastEntryAndItsLine) {
  StartIn(2, {"A.MOD", "B.MOD"});
  players.List1().SetListIndex(1);
  for (int i = 0; i < core::kQueueSize; ++i) {
    int key = term::kKeySpace;
    players.List1_KeyDown(key, 0);
  }
  ASSERT_EQ(core::QueueCount, 100);
  players.List1().SetListIndex(0);
  int key = term::kKeySpace;
  players.List1_KeyDown(key, 0);
  EXPECT_EQ(core::QueueCount, 100);
  EXPECT_EQ(core::PlayQueue[100], "C:\\MODS\\A.MOD       ");
  EXPECT_EQ(core::PlayQueue[99], "C:\\MODS\\B.MOD       ");
  ASSERT_EQ(players.List2().ListCount(), 100);
  EXPECT_EQ(players.List2().List(99), "A.MOD       ");
  EXPECT_EQ(players.List2().List(98), "B.MOD       ");
}

TEST_F(BrowserTest, DoubleClickOnTheQueueTakesOffTheFirstEntry) {
  StartIn(2, {"A.MOD", "B.MOD", "C.MOD"});
  players.List1().SetListIndex(0);
  PressSpace(3);
  players.List2_DblClick();
  EXPECT_EQ(core::QueueCount, 2);
  EXPECT_EQ(core::PlayQueue[1], "C:\\MODS\\B.MOD       ");
  EXPECT_EQ(core::PlayQueue[2], "C:\\MODS\\C.MOD       ");
  EXPECT_EQ(Items(players.List2()), (std::vector<std::string>{"B.MOD       ", "C.MOD       "}));
  players.List2_DblClick();
  players.List2_DblClick();
  players.List2_DblClick();  // empty: nothing happens
  EXPECT_EQ(core::QueueCount, 0);
  EXPECT_EQ(players.List2().ListCount(), 0);
}

// Without a mouse: Enter on a highlighted line does what a double click does,
// so a keyboard user can take a file off the queue and play one file while
// a queue waits; with nothing highlighted Enter does nothing.
TEST_F(BrowserTest, EnterOnAHighlightedLineActsAsADoubleClick) {
  config::Config().store(Field::MetalPath, "C:\\GUS\\METAL.EXE");
  Program(C("GUS/METAL.EXE"));
  StartIn(2, {"A.MOD", "B.MOD", "C.MOD"});
  core::PlayerPath = "C:\\GUS\\METAL.EXE";
  players.List1().SetListIndex(0);
  PressSpace(2);  // A and B queued, C highlighted
  players.List2().SetFocus();
  session.console.key(term::kKeyReturn, 0, 13);  // nothing highlighted in the queue
  session.runScript();
  EXPECT_EQ(core::QueueCount, 2);
  session.console.key(term::kKeyDown).key(term::kKeyReturn, 0, 13);
  session.runScript();
  EXPECT_EQ(Items(players.List2()), (std::vector<std::string>{"B.MOD       "}));
  EXPECT_EQ(core::QueueCount, 1);
  EXPECT_EQ(core::PlayQueue[1], "C:\\MODS\\B.MOD       ");

  players.List1().SetFocus();
  session.console.key(term::kKeyReturn, 0, 13);
  session.runScript();
  EXPECT_EQ(Commands(), (std::vector<std::string>{"C:\\GUS\\METAL.EXE C:\\MODS\\C.MOD       "}));
  EXPECT_EQ(core::QueueCount, 1) << "the queue waits";
}

TEST_F(BrowserTest, DriveChoice) {
  fs::create_directories(D("SONGS"));
  Touch(D("X.MOD"));
  struct Case {
    const char* drive;
    const char* dCurrent;
    bool dCurrentRemoved;  // by another program, after it became current
    const char* dir;
    const char* shownDrive;
    size_t files;
  };
  // clang-format off
  const Case cases[] = {
      {"e:", "D:\\", false, "C:\\MODS", "c:", 1},  // mapped, but its host directory is missing: not ready
      {"d:", "D:\\", false, "D:\\", "d:", 1},
      {"d:", "D:\\SONGS", false, "D:\\SONGS", "d:", 1},  // the drive's own current directory
      {"d:", "D:\\SONGS", true, "C:\\MODS", "c:", 1},   // cannot be shown: as for a drive not ready
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.drive) + " with " + c.dCurrent + (c.dCurrentRemoved ? " gone" : "") +
                 " current there");
    players.Unload();
    Touch(D("SONGS/Y.MOD"));
    StartIn(0, {"A.MOD"});
    ASSERT_TRUE(dos::changeDir(c.dCurrent).ok());
    if (c.dCurrentRemoved) fs::remove_all(D("SONGS"));
    std::vector<std::string> before = Items(players.List1());
    players.Drive1().SetDrive(c.drive);
    players.Drive1_Change();
    EXPECT_EQ(players.Drive1().Drive(), c.shownDrive);
    EXPECT_EQ(players.Dir1().Path(), c.dir);
    EXPECT_EQ(players.List1().items().size(), c.files);
    if (std::string(c.drive) == "e:") {
      EXPECT_EQ(Items(players.List1()), before);
    }
  }
}

TEST_F(BrowserTest, EveryDirectoryChangeIsStored) {
  StartIn(0, {});
  fs::create_directories(C("MODS/ONE"));
  fs::create_directories(D("TWO"));
  for (const char* dir : {"C:\\MODS\\ONE", "D:\\TWO", "C:\\"}) {
    players.Dir1().SetPath(dir);
    EXPECT_EQ(StoredField(Field::ModuleDirectory), Padded(dir));
  }
}

// A read-only QORM.DAT: the browser's own saves (a directory change, a player
// choice) show the failure once, not at every step; after a save that
// succeeds a new failure shows again, and a dialog's Accept always reports.
TEST_F(BrowserTest, AFailedSaveOfTheBrowsersOwnIsShownOnceUntilASaveSucceeds) {
  StartIn(0, {});
  fs::create_directories(C("MODS/ONE"));
  const fs::path record = C("QORM/QORM.DAT");
  const auto readOnly = [&](bool on) {
    fs::permissions(record, on ? fs::perms::owner_read : fs::perms::owner_read | fs::perms::owner_write);
  };
  int shown = 0;
  const auto expectBox = [&] {
    session.console.then([&] { shown += session.contains("Could not write QORM.DAT") ? 1 : 100; })
        .key(term::kKeyReturn);
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    bool writable, boxShown;
    bool inDialog = false;  // the keys go to a settings dialog first: Alt+A
  };
  // clang-format off
  const Step steps[] = {
      {"a directory change", [&] { players.Dir1().SetPath("C:\\MODS\\ONE"); }, false, true},
      {"another one", [&] { players.Dir1().SetPath("C:\\"); }, false, false},
      {"a player choice", [&] { players.Option1_Click(1); }, false, false},
      {"a save that succeeds", [&] { players.Dir1().SetPath("C:\\MODS"); }, true, false},
      {"a new failure", [&] { players.Dir1().SetPath("C:\\MODS\\ONE"); }, false, true},
      {"Accept in a settings dialog", [&] { players.Command1_Click(2); }, false, true, true},
  };
  // clang-format on
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    readOnly(!s.writable);
    shown = 0;
    if (s.inDialog) session.console.alt('a');
    if (s.boxShown) expectBox();
    s.act();
    EXPECT_EQ(shown, s.boxShown ? 1 : 0);
    EXPECT_EQ(session.console.pending(), 0u) << "no box came";
    session.console.clearScript();
  }
  EXPECT_EQ(StoredField(Field::ModuleDirectory), Padded("C:\\MODS"));
}

TEST_F(BrowserTest, ChoosingAPlayer) {
  fs::create_directories(D("MODS"));
  Touch(D("MODS/M.MOD"));
  StartIn(0, {"A.MOD", "B.669", "C.669"});

  // P669 has no default directory: the browser stays, *.669 only, player 1 stored.
  players.Option1_Click(1);
  EXPECT_EQ(players.Dir1().Path(), "C:\\MODS");
  EXPECT_EQ(Items(players.List1()), (std::vector<std::string>{"B.669       ", "C.669       "}));
  EXPECT_EQ(StoredPlayer(), 1);

  // Metal with D:\MODS moves there and stores it.
  config::Config().store(Field::MetalDefaultDir, "D:\\MODS");
  config::Config().store(Field::MetalPath, "C:\\GUS\\METAL.EXE");
  players.Option1_Click(2);
  EXPECT_EQ(players.Dir1().Path(), "D:\\MODS");
  EXPECT_EQ(players.Drive1().Drive(), "d:");
  EXPECT_EQ(Items(players.List1()), (std::vector<std::string>{"M.MOD       "}));
  EXPECT_EQ(StoredField(Field::ModuleDirectory), Padded("D:\\MODS"));
  EXPECT_EQ(StoredPlayer(), 2);
  EXPECT_EQ(core::PlayerPath, "C:\\GUS\\METAL.EXE");
}

// A player choice lists the directory it shows once: where it moves the
// browser (to another directory, another drive or the same one) the move
// fills the list, and the choice searches no more than the same move made in
// the directory list; where it leaves the browser, it fills the list itself.
TEST_F(BrowserTest, APlayerChoiceSearchesItsDirectoryOnce) {
  fs::create_directories(C("OTHER"));
  Touch(C("OTHER/O.MOD"));
  fs::create_directories(D("MODS"));
  Touch(D("MODS/M.MOD"));
  StartIn(0, {"A.MOD", "B.669"});
  players.FillFileList();
  uint64_t before = dos::wildcardSearches();
  players.FillFileList();
  const uint64_t oneFill = dos::wildcardSearches() - before;
  ASSERT_GE(oneFill, 1u);

  struct Case {
    const char* what;
    int16_t player;
    const char* directory;  // the player's own; "" for none
    std::vector<std::string> listed;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"another directory", 2, "C:\\OTHER", {"O.MOD       "}},
      {"another drive", 2, "D:\\MODS", {"M.MOD       "}},
      {"the browser's own directory", 2, "C:\\MODS", {"A.MOD       "}},
      {"no directory of its own", 1, "", {"B.669       "}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    players.Dir1().SetPath("C:\\MODS");
    before = dos::wildcardSearches();
    if (*c.directory) players.Dir1().SetPath(c.directory);
    else players.FillFileList();
    const uint64_t expected = dos::wildcardSearches() - before;
    players.Dir1().SetPath("C:\\MODS");
    config::Config().store(Field::MetalDefaultDir, c.directory);

    before = dos::wildcardSearches();
    players.Option1_Click(c.player);
    EXPECT_EQ(dos::wildcardSearches() - before, expected);
    EXPECT_EQ(players.Dir1().Path(), *c.directory ? c.directory : "C:\\MODS");
    EXPECT_EQ(Items(players.List1()), c.listed);
  }
}

TEST_F(BrowserTest, ChoosingAPlayerWithAMissingDirectory) {
  StartIn(0, {});
  config::Config().store(Field::GusModDefaultDir, "C:\\GONE");
  bool shown = false;
  session.console.then([&] { shown = session.contains("Directory C:\\GONE does not exist! Setting Default."); })
      .key(term::kKeyReturn);
  players.Option1_Click(5);
  EXPECT_TRUE(shown);
  EXPECT_EQ(players.Dir1().Path(), "C:\\QORM");
  EXPECT_EQ(StoredField(Field::GusModDefaultDir), Padded("C:\\GONE"));  // left as it was
  EXPECT_EQ(StoredPlayer(), 5);
}

TEST_F(BrowserTest, ArrowKeysInThePlayerFrameChooseAndStore) {
  StartIn(0, {"A.MOD", "B.669"});
  session.console.alt('c').key(term::kKeyDown);
  session.runScript();
  EXPECT_EQ(players.Option1(1).Value(), -1);
  EXPECT_EQ(StoredPlayer(), 1);
  EXPECT_EQ(Items(players.List1()), (std::vector<std::string>{"B.669       "}));
}

TEST_F(BrowserTest, SetButtonsRecordThePlayerOnly) {
  StartIn(3, {});
  struct Case {
    int button;
    int index;
    const char* dialog;
  };
  const Case cases[] = {{7, 7, "Customp"}, {1, 1, "Otherpl"}, {5, 5, "Otherpl"}, {6, 6, "Customp"}, {8, 8, "Customp"}, {0, 8, "Dmppl"} /* DMP's dialog leaves it as it was */};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    std::string shown;
    session.console.then([&] { shown = session.engine().activeForm()->Name(); })
        .key(term::kKeyEscape);  // closes the button's dialog
    players.Command1_Click(c.button);
    EXPECT_EQ(shown, c.dialog);
    EXPECT_EQ(core::SetPlayerIndex, c.index) << "button " << c.button;
    EXPECT_EQ(config::Config().chosenPlayer(), 3);
    EXPECT_EQ(players.Option1(3).Value(), -1);
  }
}

}  // namespace
}  // namespace players_test
