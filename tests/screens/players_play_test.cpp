// What the main screen hands to the launcher (the command lines recorded at the
// swap kernel), the menu commands, and the ways out of the program.
#include "players_fixture.h"

#include "app/run_program.h"

namespace players_test {
namespace {

using config::Field;

std::vector<std::string> Items(const forms::ListBox& list) { return list.items(); }

// One row of a play test: what to put on disk, what the user does, and which command lines must
// come out. Tests that build a PlayCase only for Arrange leave act and commands empty. An empty
// act must not be called, because an empty std::function throws.
struct PlayCase {
  const char* name;
  int16_t player;
  std::vector<std::pair<Field, std::string>> fields;
  std::vector<const char*> programs;  // host paths under C: that must exist
  const char* dir;                    // the browser's directory (under C:)
  std::vector<const char*> files;     // in that directory
  std::function<void(screens::Players&, forms::HeadlessConsole&)> act;
  std::vector<std::string> commands;  // expected, in order
  // Expected pauseAfter of every run in the row, so a row cannot mix runs with and without the
  // pause.
  bool pause = false;
};

// Calls the key handler directly, so neither focus nor a key script is needed. Each press queues
// the highlighted file and moves the highlight one line down, but on the last line it stays. With
// files A, B and C, from 0 and count 2 queue A and B and leave C highlighted, while a count past
// the end queues the last file again.
void Queue(screens::Players& p, int from, int count) {
  p.List1().SetListIndex(from);
  for (int i = 0; i < count; ++i) {
    int key = term::kKeySpace;
    p.List1_KeyDown(key, 0);
  }
}

// Has the signature of PlayCase::act, so a table row can name it without a lambda. The console
// goes unused because the click handler is called directly.
void Play(screens::Players& p, forms::HeadlessConsole&) { p.Command2_Click(); }

// Scripts the keys of a main-screen command named as the tests name it.
void PressCommand(const std::string& command, forms::HeadlessConsole& k) {
  // The keys are only added to the script here. Nothing happens until the caller runs it, which
  // lets a test append its own steps behind the command first. An unknown name is a fatal failure,
  // but FAIL leaves only this function and the calling test goes on.
  if (command == "Play") k.alt('p');
  else if (command == "Ctrl+I") k.ctrl('i');
  else if (command == "Ctrl+C") k.ctrl('c');
  else if (command == "File, DOS Command Prompt") k.alt('f').type("d");
  else FAIL() << "no keys for " << command;
}

class PlayTest : public PlayersTest {
 protected:
  // Has to run before Start, because the screen's start-up takes the player and the directory from
  // the QORM.DAT written here. It only adds files: those of an earlier case in the same test stay
  // in the tree, so a case that needs an empty directory must use another name or remove the old
  // one first.
  void Arrange(const PlayCase& c) {
    for (const char* p : c.programs) Program(C(p));
    fs::create_directories(C(c.dir));
    for (const char* f : c.files) Touch(C(c.dir) / f);
    // Turns the host form of the directory into the DOS form the record holds: "MODS/SUB" becomes
    // C:\MODS\SUB.
    std::string dosDir = std::string("C:\\") + c.dir;
    for (char& ch : dosDir)
      if (ch == '/') ch = '\\';
    // A new record for every call, so no path or switch of an earlier case carries over.
    config::ConfigRecord r;
    for (const auto& [f, v] : c.fields) r.store(f, v);
    // Stored after the case's own fields, so it wins over a default directory given there. A
    // player number outside the table has no such field, and the case must then name the directory
    // itself through ModuleDirectory.
    if (c.player >= 0 && c.player < screens::kPlayerCount)
      r.store(screens::PlayerTable(c.player).defaultDirField, dosDir);
    r.setChosenPlayer(c.player);
    WriteHost(C("QORM/QORM.DAT"), std::string(reinterpret_cast<const char*>(r.bytes), config::kRecordLength));
  }
};

// A command line is the program path, the switches if the player takes any, and the file with its
// name padded to twelve characters, so TUNE.MID is followed by four blanks. DMP's stored " -L  "
// still leaves one blank before the file. The empty-list row uses its own directory, EMPTY,
// because MODS already holds files from the rows above it.
TEST_F(PlayTest, CommandLinesHandedToTheLauncher) {
  // clang-format off
  const std::vector<PlayCase> cases = {
      {"PlayMIDI plays the highlighted file, padded name kept", 3,
       {{Field::PlayMidiPath, "C:\\GUS\\PLAYMIDI.EXE"}}, {"GUS/PLAYMIDI.EXE"}, "MIDI",
       {"A.MID", "TUNE.MID"},
       [](screens::Players& p, forms::HeadlessConsole&) { p.List1().SetListIndex(1); p.List1_DblClick(); },
       {"C:\\GUS\\PLAYMIDI.EXE C:\\MIDI\\TUNE.MID    "}},
      {"Play with nothing highlighted plays the first file", 3,
       {{Field::PlayMidiPath, "C:\\GUS\\PLAYMIDI.EXE"}}, {"GUS/PLAYMIDI.EXE"}, "MIDI",
       {"A.MID", "TUNE.MID"},
       [](screens::Players& p, forms::HeadlessConsole& con) {
         // Takes the highlight off, so that Play has to fall back on the first line, A.MID, and
         // cannot be playing a highlighted one.
         p.List1().SetListIndex(-1);
         Play(p, con);
       },
       {"C:\\GUS\\PLAYMIDI.EXE C:\\MIDI\\A.MID       "}},
      {"GusMOD runs once per queued file, in queue order", 5,
       {{Field::GusModPath, "C:\\GUS\\GUSMOD.EXE"}}, {"GUS/GUSMOD.EXE"}, "MODS",
       {"A.MOD", "B.MOD", "C.MOD"},
       [](screens::Players& p, forms::HeadlessConsole& con) { Queue(p, 0, 3); Play(p, con); },
       {"C:\\GUS\\GUSMOD.EXE C:\\MODS\\A.MOD       ", "C:\\GUS\\GUSMOD.EXE C:\\MODS\\B.MOD       ",
        "C:\\GUS\\GUSMOD.EXE C:\\MODS\\C.MOD       "}},
      {"DMP plays a queue in one run from the list file", 0,
       {{Field::DmpPath, "C:\\DMP\\DMP.EXE"}, {Field::DmpSwitches, " -L"}}, {"DMP/DMP.EXE"}, "MODS",
       {"A.MOD", "B.MOD", "C.MOD"},
       [](screens::Players& p, forms::HeadlessConsole& con) { Queue(p, 1, 2); Play(p, con); },
       {"C:\\DMP\\DMP.EXE -L @C:\\QORM\\QORM$$$$.$$$"}},
      {"two DMP plays of one file in a row get the same command line", 0,
       {{Field::DmpPath, "C:\\DMP\\DMP.EXE"}, {Field::DmpSwitches, " -L  "}}, {"DMP/DMP.EXE"}, "MODS", {"A.MOD"},
       [](screens::Players& p, forms::HeadlessConsole& con) { Play(p, con); Play(p, con); },
       {"C:\\DMP\\DMP.EXE -L C:\\MODS\\A.MOD       ", "C:\\DMP\\DMP.EXE -L C:\\MODS\\A.MOD       "}},
      {"Metal gets no switches, DMP's set or not", 2,
       {{Field::MetalPath, "C:\\GUS\\METAL.EXE"}, {Field::DmpSwitches, "-L"}}, {"GUS/METAL.EXE"}, "MODS", {"A.MOD"},
       Play, {"C:\\GUS\\METAL.EXE C:\\MODS\\A.MOD       "}},
      {"Play on an empty list runs nothing", 2,
       {{Field::MetalPath, "C:\\GUS\\METAL.EXE"}}, {"GUS/METAL.EXE"}, "EMPTY", {}, Play, {}},
      {"Ctrl+I runs ULTRINIT with its switches and the pause", 0,
       {{Field::UltrinitPath, "C:\\ULTRASND\\ULTRINIT.EXE"}}, {"ULTRASND/ULTRINIT.EXE"}, "MODS", {},
       [](screens::Players&, forms::HeadlessConsole& con) { con.ctrl('i'); },
       {"C:\\ULTRASND\\ULTRINIT.EXE -l -o -m"}, true},
      {"Other, Check UltraSound DRAM by its hot key", 0,
       {{Field::GusDramPath, "C:\\ULTRASND\\GUSDRAM.COM"}}, {"ULTRASND/GUSDRAM.COM"}, "MODS", {},
       [](screens::Players&, forms::HeadlessConsole& con) { con.alt('o').type("c"); },
       {"C:\\ULTRASND\\GUSDRAM.COM"}, true},
      {"Ctrl+C runs GUSDRAM alone with the pause", 0,
       {{Field::GusDramPath, "C:\\ULTRASND\\GUSDRAM.COM"}}, {"ULTRASND/GUSDRAM.COM"}, "MODS", {},
       [](screens::Players&, forms::HeadlessConsole& con) { con.ctrl('c'); },
       {"C:\\ULTRASND\\GUSDRAM.COM"}, true},
      {"DOS prompt from the File menu: the empty line", 0, {}, {}, "MODS", {},
       [](screens::Players&, forms::HeadlessConsole& con) { con.alt('f').type("d"); }, {""}},
  };
  // clang-format on
  for (const PlayCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one fixture object and the global queue, so the recorded runs and the count
    // are reset by hand for each row.
    runs.clear();
    core::QueueCount = 0;
    Arrange(c);
    // There is one main screen for the whole test run. Unloading it makes Start go through the
    // start-up again and read the record that Arrange has just written.
    players.Unload();
    Start();
    c.act(players, session.console);
    // Rows that call handlers directly have finished by now; rows that only scripted keys do their
    // work here.
    session.runScript();
    EXPECT_EQ(Commands(), c.commands);
    // Passes without checking anything when there were no runs; the comparison of the command
    // lines above is what fixes their number.
    for (const auto& r : runs) EXPECT_EQ(r.pauseAfter, c.pause);
    EXPECT_EQ(core::QueueCount, 0);
    EXPECT_EQ(players.List2().ListCount(), 0);
    EXPECT_TRUE(players.shown()) << "the main screen comes back after the run";
  }
}

// Play ends with the focus on the file list, whatever it played or not.
TEST_F(PlayTest, PlayLeavesTheFocusOnTheFileList) {
  struct Case {
    const char* name;
    int16_t player;
    std::vector<const char*> files;
    // Files queued before Play; with 0, Play takes its file from the file list.
    int queued;
  };
  // clang-format off
  const Case cases[] = {
      {"one file", 2, {"A.MOD"}, 0},
      {"nothing to play", 2, {}, 0},
      {"a queue, one run per file", 5, {"A.MOD", "B.MOD"}, 2},
      {"a queue for DMP", 0, {"A.MOD", "B.MOD"}, 2},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three path fields name the same program, so one setup serves every player in the table.
    PlayCase pc{"", c.player, {{Field::DmpPath, "C:\\P.EXE"}, {Field::MetalPath, "C:\\P.EXE"}, {Field::GusModPath, "C:\\P.EXE"}}, {"P.EXE"}, "MODS", c.files, {}, {}};
    // Arrange never deletes, so without this the "nothing to play" case would still find A.MOD
    // from the case before it.
    fs::remove_all(C("MODS"));
    Arrange(pc);
    players.Unload();
    Start();
    if (c.queued) Queue(players, 0, c.queued);
    // Puts the focus on another control first; otherwise the check could pass without Play having
    // moved it.
    players.Command1(0).SetFocus();
    players.Command2_Click();
    EXPECT_EQ(players.focused(), &players.List1());
  }
}

// Between two runs of a queue the main screen shows again, one line shorter
// each time; DMP's one run finds the queue list already empty.
TEST_F(PlayTest, QueueListLosesItsFirstLineAfterEachRun) {
  struct Case {
    const char* name;
    int16_t player;
    Field path;
    // Lines in the queue list as seen from inside each run, one entry per run. GusMOD with three
    // files gives 3, 2, 1, because a line goes only after its file has played. DMP gives a single
    // 0.
    std::vector<int> linesAtEachRun;
  };
  // clang-format off
  const Case cases[] = {
      {"GusMOD", 5, Field::GusModPath, {3, 2, 1}},
      {"DMP", 0, Field::DmpPath, {0}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayCase pc{"", c.player, {{c.path, "C:\\P.EXE"}}, {"P.EXE"}, "MODS", {"A.MOD", "B.MOD", "C.MOD"}, {}, {}};
    Arrange(pc);
    players.Unload();
    Start();
    Queue(players, 0, 3);
    std::vector<int> lines;
    // Replaces the fixture's recorder, so runs stays empty in this test. The hook refers to lines,
    // which lives for one case only, and is therefore set anew in each case.
    swap::setRunHook([&](const swap::RunRequest&) {
      lines.push_back(players.List2().ListCount());
      return swap::RunResult{};
    });
    players.Command2_Click();
    EXPECT_EQ(lines, c.linesAtEachRun);
    EXPECT_EQ(players.List2().ListCount(), 0);
  }
}

TEST_F(PlayTest, DmpListFileHoldsOneFullPathPerLine) {
  PlayCase c{"", 0, {{Field::DmpPath, "C:\\DMP\\DMP.EXE"}, {Field::DmpSwitches, " -L"}}, {"DMP/DMP.EXE"}, "MODS", {"A.MOD", "B.MOD"}, {}, {}};
  Arrange(c);
  // This text is 56 bytes long and the new list 44: two lines of 8 for the directory, 12 for the
  // name and 2 for the line end. If the old file were overwritten in place, its last 12 bytes
  // would show up in the comparison below.
  Touch(C("QORM/QORM$$$$.$$$"), "left over from an older play, longer than the new list\r\n");
  Start();
  Queue(players, 0, 2);
  players.Command2_Click();
  EXPECT_EQ(ReadHost(C("QORM/QORM$$$$.$$$")), "C:\\MODS\\A.MOD       \r\nC:\\MODS\\B.MOD       \r\n");
  EXPECT_EQ(Commands(), (std::vector<std::string>{"C:\\DMP\\DMP.EXE -L @C:\\QORM\\QORM$$$$.$$$"}));
  EXPECT_EQ(players.focused(), &players.List1());
}

// Without a program path a queue is consumed all the same: one message per
// file for a player that runs per file, one for DMP after its list file.
TEST_F(PlayTest, QueueIsConsumedWhenNoPlayerPathIsStored) {
  struct Case {
    const char* name;
    int16_t player;
    int messages;
    // Expected contents of the list file, or null where none may exist after the play.
    const char* listFile;
  };
  // clang-format off
  const Case cases[] = {
      {"GusMOD", 5, 2, nullptr},
      {"DMP", 0, 1, "C:\\MODS\\A.MOD       \r\nC:\\MODS\\B.MOD       \r\n"},
      {"no player chosen", 12, 2, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ModuleDirectory is there for player 12, which is outside the table and gets no default
    // directory from Arrange. No program path is given, and that is what brings up the message.
    PlayCase pc{"", c.player, {{Field::ModuleDirectory, "C:\\MODS"}}, {}, "MODS", {"A.MOD", "B.MOD"}, {}, {}};
    Arrange(pc);
    players.Unload();
    Start();
    // The counts below only mean something if both files are listed. With one file, the second
    // press would queue the same file again.
    ASSERT_EQ(players.List1().ListCount(), 2);
    Queue(players, 0, 2);
    int messages = 0;
    auto count = [&] { messages += session.contains("There is no player to run.") ? 1 : 0; };
    // The message boxes open inside the click and wait for a key, so every look and every Return
    // must be in the script before the click. The pending check afterwards shows that all of them
    // were used.
    for (int i = 0; i < c.messages; ++i) session.console.then(count).key(term::kKeyReturn);
    players.Command2_Click();
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(session.console.pending(), 0u);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(core::QueueCount, 0);
    EXPECT_EQ(players.List2().ListCount(), 0);
    // The cases share one tree and the test deletes nothing between them, so the last case also
    // requires that the list file left by the DMP case is gone.
    if (c.listFile) EXPECT_EQ(ReadHost(C("QORM/QORM$$$$.$$$")), c.listFile);
    else EXPECT_FALSE(fs::exists(C("QORM/QORM$$$$.$$$")));
  }
}

TEST_F(PlayTest, CardUtilitiesThatCannotBeFound) {
  struct Case {
    char key;
    const char* message;
  };
  const Case cases[] = {{'c', "QORM could not find GUSDRAM."}, {'i', "QORM could not find ULTRAINIT."}};
  // Covers two ways of not being found: ULTRINIT has a stored path with no file behind it, and
  // GUSDRAM has no path stored at all.
  PlayCase c{"", 0, {{Field::UltrinitPath, "C:\\NOPE\\ULTRINIT.EXE"}}, {}, "MODS", {}, {}, {}};
  Arrange(c);
  Start();
  for (const Case& k : cases) {
    bool shown = false;
    // The check sits between the command and Return, so it looks at the screen while the message
    // box is still open.
    session.console.ctrl(k.key).then([&] { shown = session.contains(k.message); }).key(term::kKeyReturn);
    session.runScript();
    EXPECT_TRUE(shown) << k.message;
  }
  EXPECT_TRUE(runs.empty());
}

TEST_F(PlayTest, AboutShowsItsImageUntilAKey) {
  PlayCase c{"", 0, {}, {}, "MODS", {"A.MOD"}, {}, {}};
  Arrange(c);
  Start();
  std::string before = session.dump();
  // Each flag starts at the opposite of what is expected, so the test also fails if the scripted
  // look never happens.
  bool imageShown = false, formsHidden = false, cursorShown = true;
  session.console.alt('h').type("a").then([&] {
                                      imageShown = session.row(0).rfind("ABOUT-SCREEN", 0) == 0;
                                      formsHidden = session.engine().allHidden();
                                      cursorShown = session.console.frame().cursorVisible();
                                    })
      .key(term::kKeyF1);
  session.runScript();
  EXPECT_TRUE(imageShown);
  EXPECT_TRUE(formsHidden);
  EXPECT_FALSE(cursorShown) << "the focused control's cursor stays on the picture";
  EXPECT_FALSE(session.engine().allHidden());
  EXPECT_EQ(session.dump(), before);
}

TEST_F(PlayTest, AShortImageChosenFromTheMenuLeavesNoStaleDropDownBelowIt) {
  PlayCase c{"", 0, {}, {}, "MODS", {"A.MOD"}, {}, {}};
  Arrange(c);
  // An image of one row: the rest of the screen is what was there before.
  std::string image = ScreenImageBytes("ONE-ROW-ABOUT").substr(0, 7 + 160);
  // Bytes 5 and 6 give the length of the image data, low byte first. One row is 80 cells of 2
  // bytes, 160 or 0x00A0, in place of the 4000 or 0x0FA0 of a full screen. They must agree with
  // the data cut to 7 + 160 bytes above.
  image[5] = '\xA0';
  image[6] = '\x00';
  WriteHost(C("QORM/QORM4.DAT"), image);
  Start();
  std::string shown;
  session.console.alt('h').type("a").then([&] { shown = session.dump(); }).key(term::kKeyF1);
  session.runScript();
  EXPECT_EQ(shown.find("|ONE-ROW-ABOUT"), 0u) << shown;
  // The search is case-sensitive, so the picture's own ONE-ROW-ABOUT does not match; only the
  // menu's wording would.
  EXPECT_EQ(shown.find("About"), std::string::npos) << "the Help menu's drop-down is still drawn:\n"
                                                    << shown;
  EXPECT_NE(shown.find("Choose Player"), std::string::npos) << "the form as it was, without its menu:\n"
                                                            << shown;
}

TEST_F(PlayTest, AMessageFromAMenuItemShowsWithItsDropDownClosed) {
  PlayCase c{"", 0, {}, {}, "MODS", {"A.MOD"}, {}, {}};
  Arrange(c);  // no ULTRINIT path: Other, Initialize says it cannot find it
  Start();
  std::string shown;
  session.console.alt('o').type("i").then([&] { shown = session.dump(); }).key(term::kKeyReturn);
  session.runScript();
  EXPECT_NE(shown.find("QORM could not find ULTRAINIT."), std::string::npos) << shown;
  // This is another item of the same menu, so finding its text would mean the drop-down is still
  // on the screen.
  EXPECT_EQ(shown.find("Check UltraSound DRAM"), std::string::npos)
      << "the Other menu's drop-down is still drawn under the message:\n"
      << shown;
}

// Around a card utility or the DOS prompt the main screen is only hidden: its
// start-up does not run again (it would delete Q$$.BAT and empty the queue
// list), and the chosen player, lists, highlight and queue are as before.
TEST_F(PlayTest, ScreenKeepsItsStateAroundUtilitiesAndThePrompt) {
  const char* const commands[] = {"Ctrl+I", "Ctrl+C", "File, DOS Command Prompt"};
  PlayCase pc{"", 5, {{Field::UltrinitPath, "C:\\U\\ULTRINIT.EXE"}, {Field::GusDramPath, "C:\\U\\GUSDRAM.COM"}}, {"U/ULTRINIT.EXE", "U/GUSDRAM.COM"}, "MODS", {"A.MOD", "B.MOD", "C.MOD"}, {}, {}};
  Arrange(pc);
  Start();
  Queue(players, 0, 2);
  // The screen is deliberately not reloaded between the commands, so each one must also leave
  // intact what the one before it left.
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    runs.clear();
    // A marker the start-up would delete. It is still there afterwards only if the screen was
    // hidden and shown again without being loaded anew.
    Touch(C("QORM/Q$$.BAT"), "marker");
    PressCommand(command, session.console);
    session.runScript();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(players.shown());
    EXPECT_TRUE(fs::exists(C("QORM/Q$$.BAT"))) << "the start-up ran again";
    EXPECT_EQ(players.Option1(5).Value(), -1);
    EXPECT_EQ(players.List1().ListIndex(), 2);
    EXPECT_EQ(Items(players.List2()), (std::vector<std::string>{"A.MOD       ", "B.MOD       "}));
    EXPECT_EQ(core::QueueCount, 2);
  }
}

// A run the launcher could not make is reported on the bare screen; after a
// key the main screen is back as it was.
TEST_F(PlayTest, LauncherErrorIsReportedAndTheMainScreenComesBack) {
  const char* const commands[] = {"Play", "Ctrl+I", "File, DOS Command Prompt"};
  PlayCase pc{"", 2, {{Field::MetalPath, "C:\\GUS\\METAL.EXE"}, {Field::UltrinitPath, "C:\\U\\ULTRINIT.EXE"}}, {"GUS/METAL.EXE", "U/ULTRINIT.EXE"}, "MODS", {"A.MOD"}, {}, {}};
  Arrange(pc);
  Start();
  // Every run now reports a failure. This also takes the place of the fixture's recorder, so no
  // command lines are collected here.
  swap::setRunHook([](const swap::RunRequest&) { return swap::RunResult{9, 2}; });
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    bool reported = false;
    PressCommand(command, session.console);
    // Appended behind the command's keys, so it runs once the command has failed: the error must
    // be showing while the main screen is hidden. The Return then brings the screen back.
    session.console.then([&] { reported = session.contains("(SHELL error)") && !players.shown(); })
        .key(term::kKeyReturn);
    session.runScript();
    EXPECT_TRUE(reported) << session.dump();
    EXPECT_TRUE(players.shown());
    EXPECT_EQ(players.List1().ListCount(), 1);
    EXPECT_EQ(session.console.pending(), 0u);
  }
}

// The emulators screen unloads the main screen: back from it, the queue list
// is rebuilt empty, yet Play still plays the queued files.
TEST_F(PlayTest, QueueOutlivesAVisitToTheEmulatorsScreen) {
  PlayCase pc{"", 5, {{Field::GusModPath, "C:\\GUS\\GUSMOD.EXE"}}, {"GUS/GUSMOD.EXE"}, "MODS", {"A.MOD", "B.MOD", "C.MOD"}, {}, {}};
  Arrange(pc);
  Start();
  Queue(players, 0, 3);
  // Alt+G goes to the emulators screen and Alt+R comes back. The queue list belongs to the form
  // and is lost with it, while the queue itself is global state in core.
  session.console.alt('g').alt('r');
  session.runScript();
  ASSERT_TRUE(players.shown());
  EXPECT_EQ(players.List2().ListCount(), 0);
  EXPECT_EQ(core::QueueCount, 3);
  players.Command2_Click();
  EXPECT_EQ(Commands(), (std::vector<std::string>{"C:\\GUS\\GUSMOD.EXE C:\\MODS\\A.MOD       ",
                                                  "C:\\GUS\\GUSMOD.EXE C:\\MODS\\B.MOD       ",
                                                  "C:\\GUS\\GUSMOD.EXE C:\\MODS\\C.MOD       "}));
  EXPECT_EQ(core::QueueCount, 0);
}

// Back from the emulators screen the queue list shows only what was queued
// since, the last entries of the queue: a double click on its first line
// takes that file off the queue (not the oldest entry, which the list does not
// show), and Play keeps each line until the file it names has played.
TEST_F(PlayTest, QueueListShowingOnlyTheNewestEntriesStaysInStep) {
  PlayCase pc{"", 5, {{Field::GusModPath, "C:\\GUS\\GUSMOD.EXE"}}, {"GUS/GUSMOD.EXE"}, "MODS", {"A.MOD", "B.MOD", "C.MOD", "D.MOD", "E.MOD"}, {}, {}};
  Arrange(pc);
  Start();
  Queue(players, 0, 3);
  session.console.alt('g').alt('r');
  session.runScript();
  ASSERT_EQ(players.List2().ListCount(), 0);
  // The queue now holds A, B, C, D, E and the list only D and E. The list lines are the last
  // entries, so its first line is entry 5 - 2 + 1 = 4.
  Queue(players, 3, 2);
  ASSERT_EQ(Items(players.List2()), (std::vector<std::string>{"D.MOD       ", "E.MOD       "}));

  players.List2_DblClick();
  EXPECT_EQ(Items(players.List2()), (std::vector<std::string>{"E.MOD       "}));
  ASSERT_EQ(core::QueueCount, 4);
  EXPECT_EQ(core::PlayQueue[1], "C:\\MODS\\A.MOD       ");
  EXPECT_EQ(core::PlayQueue[3], "C:\\MODS\\C.MOD       ");
  // Entry 4, D, was taken out and E moved down into its place; entries 1 to 3 are untouched.
  // PlayQueue counts from 1.
  EXPECT_EQ(core::PlayQueue[4], "C:\\MODS\\E.MOD       ");

  std::vector<std::string> shownAtEachRun;
  // Takes the place of the fixture's recorder, so it has to fill runs itself for Commands() to
  // work below.
  swap::setRunHook([&](const swap::RunRequest& r) {
    runs.push_back(r);
    const auto lines = Items(players.List2());
    shownAtEachRun.push_back(lines.empty() ? "" : lines.front());
    return swap::RunResult{};
  });
  players.Command2_Click();
  EXPECT_EQ(Commands(), (std::vector<std::string>{"C:\\GUS\\GUSMOD.EXE C:\\MODS\\A.MOD       ",
                                                  "C:\\GUS\\GUSMOD.EXE C:\\MODS\\B.MOD       ",
                                                  "C:\\GUS\\GUSMOD.EXE C:\\MODS\\C.MOD       ",
                                                  "C:\\GUS\\GUSMOD.EXE C:\\MODS\\E.MOD       "}));
  // A, B and C have no line in the list, so their runs must remove none. E's line is still there
  // during the fourth run, its own, and goes after it.
  EXPECT_EQ(shownAtEachRun, std::vector<std::string>(4, "E.MOD       "));
  EXPECT_EQ(players.List2().ListCount(), 0);
  EXPECT_EQ(core::QueueCount, 0);
}

// --- The ways out: each ends the process; the files are checked afterwards. ---

class ExitTest : public PlayTest {
 protected:
  void SetUp() override {
    // In this style the child process runs the test again from its start, on the parent's tree.
    // The code ahead of an EXPECT_EXIT therefore runs more than once and must leave the same files
    // each time.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PlayTest::SetUp();
  }
  std::string qdat() { return ReadHost(C("QORM/QORM.DAT")); }
};

TEST_F(ExitTest, ExitButtonEscAndFileExitSaveAndLeaveAnEmptyBatchFile) {
  struct Case {
    const char* name;
    bool staleBatch;
    std::function<void(forms::HeadlessConsole&)> keys;
  };
  // clang-format off
  const Case cases[] = {
      {"exit button", false, [](forms::HeadlessConsole& c) { c.alt('x'); }},
      {"Esc", true, [](forms::HeadlessConsole& c) { c.key(term::kKeyEscape); }},
      {"File, Exit", false, [](forms::HeadlessConsole& c) { c.alt('f').type("x"); }},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayCase pc{"", 2, {{Field::MetalPath, "C:\\GUS\\METAL.EXE"}, {Field::Custom2Name, "Two"}}, {}, "MODS", {}, {}, {}};
    Arrange(pc);
    // Together the cases cover a batch file that is missing and one with old commands in it; both
    // must end as a single empty line.
    fs::remove(C("QORM/Q$$.BAT"));
    if (c.staleBatch) Touch(C("QORM/Q$$.BAT"), "@echo off\r\ncls\r\n");
    // What the child changes in memory never reaches the parent, so everything checked after this
    // is read back from disk.
    EXPECT_EXIT(
        {
          Start();
          c.keys(session.console);
          session.runScript();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadHost(C("QORM/Q$$.BAT")), "\r\n");
    const std::string stored = qdat();
    // Stops here on a short record, because the helpers below read it at fixed positions.
    ASSERT_EQ(stored.size(), config::kRecordLength);
    EXPECT_EQ(StoredPlayer(), 2);
    EXPECT_EQ(StoredField(Field::MetalPath), Padded("C:\\GUS\\METAL.EXE"));
    EXPECT_EQ(StoredField(Field::Custom2Name), Padded("Two"));
    // Arrange stored this directory only as Metal's own default; the start-up moved the browser
    // there, and that is how it came to be ModuleDirectory.
    EXPECT_EQ(StoredField(Field::ModuleDirectory), Padded("C:\\MODS"));
  }
}

TEST_F(ExitTest, MissingSplashImageEndsTheProgramAndKeepsTheSettings) {
  PlayCase pc{"", 4, {{Field::FarPlayPath, "C:\\GUS\\FARPLAY.EXE"}}, {}, "MODS", {}, {}, {}};
  Arrange(pc);
  const std::string original = qdat();
  fs::remove(C("QORM/QORM1.DAT"));
  // The pattern is anchored at both ends, so any further output, such as the line printed after
  // Start, fails the test. The keys are scripted before Start because the message comes up during
  // it.
  EXPECT_EXIT(
      {
        session.console
            .then([&] {
              if (session.contains("Could not find file QORM1.DAT")) std::fputs("MESSAGE-SHOWN\n", stderr);
            })
            .key(term::kKeyReturn);
        Start();
        std::fputs("START-UP-WENT-ON\n", stderr);
      },
      ::testing::ExitedWithCode(0), "^MESSAGE-SHOWN\n$");
  EXPECT_EQ(ReadHost(C("QORM/Q$$.BAT")), "\r\n");
  // Compared byte for byte: this way out must not write even the browser's directory into the
  // record.
  EXPECT_EQ(qdat(), original);
}

// The About image missing: the message comes with the forms already hidden,
// and OK ends the program through the orderly exit.
TEST_F(ExitTest, AboutWithoutItsImageEndsTheProgram) {
  PlayCase pc{"", 1, {}, {}, "MODS", {}, {}, {}};
  Arrange(pc);
  fs::remove(C("QORM/QORM4.DAT"));
  fs::remove(C("QORM/Q$$.BAT"));
  // The line is printed only if the message is up and the forms are hidden at the same moment, and
  // the pattern accepts nothing after it.
  EXPECT_EXIT(
      {
        Start();
        session.console.alt('h').type("a").then([&] {
                                            if (session.contains("Could not find file QORM4.DAT") && session.engine().allHidden())
                                              std::fputs("MESSAGE-OVER-THE-BARE-SCREEN\n", stderr);
                                          })
            .key(term::kKeyReturn);
        session.runScript();
        std::fputs("ABOUT-WENT-ON\n", stderr);
      },
      ::testing::ExitedWithCode(0), "^MESSAGE-OVER-THE-BARE-SCREEN\n$");
  EXPECT_EQ(ReadHost(C("QORM/Q$$.BAT")), "\r\n");
  EXPECT_EQ(StoredPlayer(), 1);
}

// A player's program file that is gone ends the program at the file check,
// also in the middle of a queue: the runs before it happened, none after.
TEST_F(ExitTest, MissingPlayerProgramEndsThePlayEvenInTheMiddleOfAQueue) {
  PlayCase pc{"", 5, {{Field::GusModPath, "C:\\GUS\\GUSMOD.EXE"}}, {"GUS/GUSMOD.EXE"}, "MODS", {"A.MOD", "B.MOD", "C.MOD"}, {}, {}};
  Arrange(pc);
  fs::remove(C("QORM/Q$$.BAT"));
  // The runs are printed to stderr because the child's list of them is lost with the process. The
  // first run deletes the program, so the check before the second finds it gone. The pattern
  // allows one RAN line, for A.MOD, then the message and nothing more; its " +" takes up the
  // padding of the name.
  EXPECT_EXIT(
      {
        Start();
        Queue(players, 0, 3);
        swap::setRunHook([&](const swap::RunRequest& r) {
          std::fprintf(stderr, "RAN %s\n", r.command.c_str());
          fs::remove(C("GUS/GUSMOD.EXE"));  // gone before the second run
          return swap::RunResult{};
        });
        session.console
            .then([&] {
              if (session.contains("Could not find file C:\\GUS\\GUSMOD.EXE")) std::fputs("MESSAGE-SHOWN\n", stderr);
            })
            .key(term::kKeyReturn);
        players.Command2_Click();
        std::fputs("PLAY-WENT-ON\n", stderr);
      },
      ::testing::ExitedWithCode(0), "^RAN C:\\\\GUS\\\\GUSMOD\\.EXE C:\\\\MODS\\\\A\\.MOD +\nMESSAGE-SHOWN\n$");
  EXPECT_EQ(ReadHost(C("QORM/Q$$.BAT")), "\r\n");
}

// The program entry ignores its arguments: the same keys give the same files
// with none, with the restart's "/NOSCREEN", and with anything else.
TEST_F(ExitTest, ArgumentsChangeNothing) {
  std::vector<std::vector<std::string>> argLists = {{"QORM.EXE"}, {"QORM.EXE", "/NOSCREEN"}, {"QORM.EXE", "-x", "y z"}};
  std::vector<std::string> results;
  for (const auto& args : argLists) {
    PlayCase pc{"", 1, {{Field::P669Path, "C:\\GUS\\P669.EXE"}}, {}, "MODS", {"A.669"}, {}, {}};
    // Sets the record and the batch file back to the same start for each argument list, so any
    // difference in the results can only come from the arguments.
    Arrange(pc);
    Touch(C("QORM/Q$$.BAT"), "stale");
    // Set in the parent, from where the child inherits it.
    setenv("QORM_DRIVES", ("C=" + C().string()).c_str(), 1);
    std::error_code ec;
    fs::current_path(C("QORM"), ec);
    EXPECT_EXIT(
        {
          std::vector<char*> argv;
          for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
          argv.push_back(nullptr);
          session.console.key(term::kKeyEscape);
          app::RunProgram(session.console, static_cast<int>(args.size()), argv.data());
        },
        ::testing::ExitedWithCode(0), "");
    // The record and the batch file joined into one string, so a single comparison covers both.
    results.push_back(qdat() + "|" + ReadHost(C("QORM/Q$$.BAT")));
  }
  ASSERT_EQ(results.size(), 3u);
  // What follows the record must be exactly the separator and one empty line, which also shows
  // that the record has its full length.
  EXPECT_EQ(results[0].substr(config::kRecordLength), "|\r\n");
  EXPECT_EQ(results[1], results[0]);
  EXPECT_EQ(results[2], results[0]);
  unsetenv("QORM_DRIVES");
}

}  // namespace
}  // namespace players_test
