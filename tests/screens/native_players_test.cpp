// The native players: finding them (on the host's PATH through the drive map,
// and on the drives by the drive search's walk), the dialog that offers them
// (its look, its check boxes, which custom players Accept fills, Cancel) and
// the ways it is reached (Other, Locate Native Players, and the first start).
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "players_fixture.h"
#include "screens/drive_search.h"
#include "screens/locatef.h"
#include "screens/nativepl.h"

namespace players_test {
namespace {

using config::Field;

constexpr uint8_t kTitle = 0x4F;   // bright white on red
constexpr uint8_t kForm = 0x8F;    // bright white on dark grey
constexpr uint8_t kDetail = 0x87;  // light grey on dark grey
// The root sign of code page 437, which serves as the tick.
constexpr uint8_t kCheckMark = 0xFB;

// Where the dialog's rows are on an 80 x 25 screen (it sits at column 2, row 1).
constexpr int kLeft = 2, kTop = 1;
// Each player takes two rows, its check box and the detail line below it: boxes on rows 5, 7 and
// 9, details on rows 6, 8 and 10.
int CheckRow(int i) { return kTop + 4 + 2 * i; }

// The dialog runs inside Offer, which returns once it is closed. So a test queues its looks and
// keys first and calls Offer last; whatever is queued after that call is for the next dialog.
class NativeTest : public PlayersTest {
 protected:
  void SetUp() override {
    PlayersTest::SetUp();
    const char* path = std::getenv("PATH");
    // getenv gives null when PATH is not set, and a std::string must not be built from null.
    savedPath_ = path ? path : "";
    // C:\USR\BIN on PATH as a drive maps it, and a directory no drive maps.
    setenv("PATH", (C("USR/BIN").string() + ":" + (root / "elsewhere").string()).c_str(), 1);
    // These tables outlive a test, so they are emptied before each one.
    screens::LocateTables() = {};
  }
  // PATH belongs to the whole process: left as it is, it would point the tests that follow at this
  // test's directories.
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    PlayersTest::TearDown();
  }

  // An executable stand-in that writes its arguments to a log.
  void StandIn(const fs::path& p) {
    Touch(p, "#!/bin/sh\necho \"$0 $*\" >>" + (root / "ran.log").string() + "\n");
    // Sets mode 0744. The owner's execute bit is what makes the file count as a player; a file
    // without it is passed over.
    fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  }
  // xmp and timidity where C: reaches them, openmpt123 where no drive does.
  void InstallThree() {
    // The finds come in the players' table order, not in this one: XMP is 0, OpenMPT 1 and
    // TiMidity 2. Tests that use these three go by those indexes, and only 0 and 2 can be ticked.
    StandIn(C("USR/BIN/xmp"));
    StandIn(C("USR/BIN/timidity"));
    StandIn(root / "elsewhere/openmpt123");
  }
  // Looks along PATH only, without walking the drives, so a player outside the two PATH
  // directories is not among these finds.
  screens::NativeFinds FindOnPath() {
    screens::NativeFinds finds;
    finds.LookOnPath();
    return finds;
  }

  void WriteRecord(const config::ConfigRecord& r) {
    // The length is passed because the record is raw bytes: a zero byte in it must not end the
    // string.
    WriteHost(C("QORM/QORM.DAT"), std::string(reinterpret_cast<const char*>(r.bytes), config::kRecordLength));
  }
  // Drops the padding, blanks or zero bytes, so an unused field compares equal to "". StoredField
  // gives the field with its padding, for tests that check that too.
  std::string Stored(Field f) {
    std::string v = StoredField(f);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\0')) v.pop_back();
    return v;
  }
  // Offers the finds from the main screen; the script so far runs in the dialog.
  void Offer(const screens::NativeFinds& finds) { screens::OfferNativePlayers(finds); }
  // The form can be asked for after it has closed as well, which is how tests check that it is no
  // longer loaded.
  screens::Nativepl& dialog() { return forms::Get<screens::Nativepl>(); }

  std::string savedPath_;
};

// --- Finding --------------------------------------------------------------------

TEST_F(NativeTest, FindsPlayersOnPathThroughTheDriveMapAndOnTheDrivesOneEachInTableOrder) {
  InstallThree();
  StandIn(root / "elsewhere/fluidsynth");  // on PATH, no drive: later found on D: as well
  StandIn(D("PLAYERS/fluidsynth"));        // a long name: shown under its alias
  StandIn(D("GAMES/MIKMOD"));              // not on PATH; named as DOS shows it
  Touch(D("DOCS/ocp"), "not a program");   // no execute bit: not a player
  // PATH is looked along first and the drives after. fluidsynth is found both times and stays one
  // find, with the path on D: taking the place of the one that no drive reaches.
  screens::NativeFinds finds = FindOnPath();
  screens::SearchObserver quiet;
  finds.LookOnDrives(quiet);

  // dosPath and whyNot go together: a player without a DOS path has a reason, and one with a path
  // has an empty reason.
  struct Expected {
    const char* name;
    const char* dosPath;
    std::string hostPath;
    const char* whyNot;
  };
  // clang-format off
  const std::vector<Expected> expected = {
      {"XMP", "C:\\USR\\BIN\\XMP", C("USR/BIN/xmp").string(), ""},
      {"OpenMPT", "", (root / "elsewhere/openmpt123").string(), screens::kNoDriveMapsIt},
      {"MikMod", "D:\\GAMES\\MIKMOD", D("GAMES/MIKMOD").string(), ""},
      {"TiMidity (MIDI)", "C:\\USR\\BIN\\TIMIDITY", C("USR/BIN/timidity").string(), ""},
      {"FluidSynth (MIDI)", "D:\\PLAYERS\\FLUIDS~1", D("PLAYERS/fluidsynth").string(), ""},
  };
  // clang-format on
  ASSERT_EQ(finds.Finds().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const screens::NativeFind& f = finds.Finds()[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(f.player->name, std::string(expected[i].name));
    EXPECT_EQ(f.dosPath, expected[i].dosPath);
    // Compared as paths, so a difference in spelling such as a doubled separator does not count.
    EXPECT_EQ(fs::path(f.hostPath), fs::path(expected[i].hostPath));
    EXPECT_EQ(f.whyNot, expected[i].whyNot);
  }
  // No sound font is on a drive here: fluidsynth gets its switches alone.
  EXPECT_EQ(finds.Finds()[4].switches, "-i -q");
  EXPECT_EQ(finds.Finds()[3].switches, "-in");
}

TEST_F(NativeTest, FluidSynthGetsTheSystemsSoundFontByItsDosPath) {
  // The font comes from the machine that runs the test, as the first of the usual places that
  // exists. Without one the test is skipped, not failed.
  std::optional<std::string> font;
  for (const char* place : screens::SoundFontPlaces())
    if (fs::exists(place)) {
      font = place;
      break;
    }
  if (!font) GTEST_SKIP() << "no General MIDI sound font in the usual places (apt-get install fluid-soundfont-gm)";
  const fs::path fontDir = fs::path(*font).parent_path();
  // A drive is mapped on the font's own directory, as the switches can name the font only by a DOS
  // path.
  ASSERT_TRUE(dos::configureDrives("C=" + C().string() + ";S=" + fontDir.string()).ok());
  StandIn(C("USR/BIN/fluidsynth"));
  const screens::NativeFinds finds = FindOnPath();
  ASSERT_EQ(finds.Finds().size(), 1u);
  // A font without a DOS path gives "?", so the check below fails with a readable value where
  // value() would throw.
  const std::string dosFont = dos::dosPathOfHostFile(*font).value_or("?");
  EXPECT_EQ(dosFont.substr(0, 3), "S:\\");
  // The expected name comes from the same lookup, so it does not matter whether the font's long
  // name is shown under an alias.
  EXPECT_EQ(finds.Finds()[0].switches, "-i -q " + dosFont);
}

// --- The dialog ---------------------------------------------------------------------

TEST_F(NativeTest, DialogListsEachPlayerWithACheckBoxItsPathAndSwitchesAndWhyOneCannotBeUsed) {
  InstallThree();
  WriteConfig({}, 0);
  Start();
  // Queued now and run while Offer has the dialog open. The lambda may use the test's locals by
  // reference, since Offer returns before they go.
  session.console.then([&] {
    for (int col = kLeft; col < kLeft + 76; ++col) EXPECT_EQ(session.cell(col, kTop).attr, kTitle) << col;
    // 31 blanks, 14 letters and 31 blanks make up the 76 cells of the title row.
    EXPECT_EQ(session.text(kLeft, kTop, 76), std::string(31, ' ') + "Native Players" + std::string(31, ' '));
    EXPECT_EQ(session.text(kLeft + 2, kTop + 2, 40), "QORM found these players on this system:");
    EXPECT_EQ(session.cell(kLeft + 2, kTop + 2).attr, kForm);
    // What one player's two rows should show. The host path in a detail depends on where the
    // test's root lies and can be long, so that text is cut to the 68 cells compared.
    struct Row {
      std::string box, detail;
      bool ticked, enabled;
    };
    // clang-format off
    const std::vector<Row> rows = {
        {"XMP  (MOD, S3M, XM, IT, 669, MTM, STM, FAR, MED)", "C:\\USR\\BIN\\XMP", true, true},
        {"OpenMPT  (MOD, S3M, XM, IT, MPTM, 669, MTM, STM)",
         ("Not usable, no drive maps it: " + (root / "elsewhere/openmpt123").string()).substr(0, 68), false, false},
        {"TiMidity (MIDI)  (MID)", "C:\\USR\\BIN\\TIMIDITY  -in", true, true},
    };
    // clang-format on
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      SCOPED_TRACE(rows[static_cast<size_t>(i)].box);
      const Row& r = rows[static_cast<size_t>(i)];
      const int y = CheckRow(i);
      // The box starts two cells in from the dialog's edge, with its mark in the next cell and the
      // caption four cells after the bracket.
      EXPECT_EQ(session.cell(kLeft + 2, y).ch, '[');
      EXPECT_EQ(session.cell(kLeft + 3, y).ch, r.ticked ? kCheckMark : ' ');
      EXPECT_EQ(session.text(kLeft + 6, y, static_cast<int>(r.box.size())), r.box) << session.dump();
      if (i > 0) {  // the first has the focus, which has a look of its own
        // Compares two truth values, so it fails both for a greyed box that is enabled and for a
        // disabled one in the normal colour.
        EXPECT_EQ(session.cell(kLeft + 6, y).attr == kForm, r.enabled) << "a disabled box is greyed";
      }
      EXPECT_EQ(session.text(kLeft + 6, y + 1, static_cast<int>(r.detail.size())), r.detail);
      EXPECT_EQ(session.cell(kLeft + 6, y + 1).attr, kDetail);
      EXPECT_EQ(dialog().Check1(i).Enabled(), r.enabled);
    }
    // The fourth box exists on the form but is hidden, as there are three finds.
    EXPECT_FALSE(dialog().Check1(3).Visible()) << "only as many rows as finds";
    const std::string whereTicksGo = "Ticked players become custom players 1, 2 and 3, in this order.";
    EXPECT_EQ(session.text(kLeft + 2, kTop + 17, static_cast<int>(whereTicksGo.size())), whereTicksGo);
    EXPECT_TRUE(session.contains("Accept"));
    EXPECT_TRUE(session.contains("Cancel"));
  });
  session.console.key(term::kKeyEscape);
  Offer(FindOnPath());
  EXPECT_FALSE(dialog().loaded());
}

TEST_F(NativeTest, TheFirstModulePlayerAndTheFirstMidiPlayerComeTicked) {
  // All five are where C: reaches them, so none is ruled out by its path and the ticks depend on
  // the kind of player alone.
  for (const char* program : {"xmp", "openmpt123", "mikmod", "timidity", "fluidsynth"}) StandIn(C("USR/BIN") / program);
  WriteConfig({}, 0);
  Start();
  session.console.then([&] {
    // One tick for each kind: XMP is the first that plays modules and TiMidity the first that
    // plays MIDI files.
    const int ticked[] = {1, 0, 0, 1, 0};  // XMP, OpenMPT, MikMod, TiMidity, FluidSynth
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(dialog().Check1(i).Value(), ticked[i]) << dialog().Check1(i).Caption();
      EXPECT_TRUE(dialog().Check1(i).Enabled()) << "the others can be ticked";
    }
  });
  std::string help;
  // The help is copied while it is up and searched after Offer. This Escape closes the help; the
  // one below closes the dialog.
  session.console.key(term::kKeyF1).then([&] { help = session.dump(); }).key(term::kKeyEscape);
  session.console.key(term::kKeyEscape);
  Offer(FindOnPath());
  EXPECT_NE(help.find("Accept: the ticked players become the free custom players"), std::string::npos) << help;
}

// Run again once players are set up, the offer does not tick (or take) one
// that is a custom player already, nor a second one of the kind it plays.
TEST_F(NativeTest, APlayerThatIsACustomPlayerAlreadyIsNotOfferedAgain) {
  for (const char* program : {"xmp", "openmpt123", "timidity"}) StandIn(C("USR/BIN") / program);
  // The path is stored in lower case while the find has it in capitals, so the two must be matched
  // without regard to case.
  WriteConfig({{Field::Custom1Name, "XMP"}, {Field::Custom1Path, "c:\\usr\\bin\\xmp"}}, 6);
  Start();
  session.console.then([&] {
    // XMP, OpenMPT, TiMidity
    EXPECT_FALSE(dialog().Check1(0).Enabled());
    EXPECT_EQ(dialog().Check1(0).Value(), 0);
    EXPECT_EQ(dialog().Label3(0).Caption(), "Custom player 1 already: C:\\USR\\BIN\\XMP");
    EXPECT_TRUE(dialog().Check1(1).Enabled());
    EXPECT_EQ(dialog().Check1(1).Value(), 0) << "a module player is set up";
    EXPECT_EQ(dialog().Check1(2).Value(), 1) << "the MIDI player is not";
  });
  session.console.alt('A');
  Offer(FindOnPath());
  // Still in lower case: custom player 1 was not written again.
  EXPECT_EQ(Stored(Field::Custom1Path), "c:\\usr\\bin\\xmp");
  // Custom player 1 is taken, so the one ticked player goes to the next free one, number 2.
  EXPECT_EQ(Stored(Field::Custom2Name), "TiMidity (MIDI)");
  EXPECT_EQ(Stored(Field::Custom3Name), "");

  // And again: OpenMPT, the one new player, can still be ticked and taken.
  session.console.then([&] {
    EXPECT_EQ(dialog().Check1(1).Value(), 0);
    EXPECT_TRUE(dialog().Check1(1).Enabled());
    EXPECT_FALSE(dialog().Check1(2).Enabled()) << "TiMidity is custom player 2 now";
    EXPECT_TRUE(dialog().Command1().Visible());
  });
  // No Tab is needed: XMP's box is disabled, so the focus starts on OpenMPT's, the first that is
  // enabled.
  session.console.key(term::kKeySpace).alt('A');
  Offer(FindOnPath());
  EXPECT_EQ(Stored(Field::Custom3Name), "OpenMPT");

  // With every player found a custom player, the dialog says so and offers nothing.
  WriteConfig({{Field::Custom1Path, "C:\\USR\\BIN\\XMP"}, {Field::Custom2Path, "C:\\USR\\BIN\\OPENMP~1"}}, 6);
  // The main screen is unloaded and started again so that it takes up the record just written.
  players.Unload();
  Start();
  session.console.then([&] {
    EXPECT_EQ(dialog().Label4().Caption(), "The players a drive reaches are custom players already.") << session.dump();
    EXPECT_FALSE(dialog().Command1().Visible()) << "nothing to accept";
  });
  session.console.key(term::kKeyEscape);
  // Built from two DOS paths and not by FindOnPath, which would also find TiMidity; the new record
  // does not have that one, so there would be something to offer.
  screens::NativeFinds two;
  two.LookAt("C:\\USR\\BIN\\XMP");
  two.LookAt("C:\\USR\\BIN\\OPENMP~1");
  Offer(two);
}

// Which custom players Accept fills, for the states the three can be in.
TEST_F(NativeTest, AcceptFillsTheFreeCustomPlayersInOrderAndNeverANamedOne) {
  InstallThree();
  struct Slot {
    const char* name;
    const char* path;
  };
  // One state of the three custom players before Accept and what should come of it. A custom
  // player with a name or a program counts as taken, even if it lacks the other.
  struct Case {
    const char* what;
    std::array<Slot, 3> slots;
    const char* dmpPath;
    std::vector<int> filled;  // custom players given XMP, then TiMidity
    // Custom player n is player 5 + n. With no DMP path the first one filled is chosen: 6 when
    // custom player 1 is filled, 8 when only 3 is free. With a DMP path the choice stays at 0.
    int chosenAfter;          // ChosenPlayer after Accept
    const char* whereTicksGo;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"all free", {{{"", ""}, {"", ""}, {"", ""}}}, "", {1, 2}, 6,
       "Ticked players become custom players 1, 2 and 3, in this order."},
      {"1 named, DMP set", {{{"Mine", "C:\\MINE.EXE"}, {"", ""}, {"", ""}}}, "C:\\GUS\\DMP.EXE", {2, 3}, 0,
       "Ticked players become custom players 2 and 3, in this order."},
      {"2 has a program but no name", {{{"", ""}, {"", "C:\\TWO.EXE"}, {"", ""}}}, "", {1, 3}, 6,
       "Ticked players become custom players 1 and 3, in this order."},
      {"only 3 free", {{{"A", "C:\\A.EXE"}, {"B", ""}, {"", ""}}}, "", {3}, 8,
       "The ticked player becomes custom player 3."},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    config::ConfigRecord r;
    for (int n = 0; n < 3; ++n) {
      // n counts from 0 here, so 6 + n gives players 6 to 8. The loops below count custom players
      // from 1 and use 5 + n for the same three.
      const screens::CustomPlayer p = *screens::CustomPlayerFor(6 + n);
      // Empty texts are not stored, so those fields stay as a new record has them.
      if (*c.slots[n].name) r.store(p.name, c.slots[n].name);
      if (*c.slots[n].path) r.store(p.path, c.slots[n].path);
    }
    if (*c.dmpPath) r.store(config::DmpPath, c.dmpPath);
    WriteRecord(r);
    Start();
    session.console.then([&] { EXPECT_EQ(dialog().Label4().Caption(), c.whereTicksGo); });
    session.console.alt('A');
    Offer(FindOnPath());
    EXPECT_FALSE(dialog().loaded());

    // These three lists run in step with c.filled: its first entry gets XMP and its second
    // TiMidity. With one free custom player only the first is used, as TiMidity is then not taken.
    const char* names[] = {"XMP", "TiMidity (MIDI)"};
    const char* paths[] = {"C:\\USR\\BIN\\XMP", "C:\\USR\\BIN\\TIMIDITY"};
    const char* switches[] = {"", "-in"};
    for (size_t i = 0; i < c.filled.size(); ++i) {
      const screens::CustomPlayer p = *screens::CustomPlayerFor(5 + c.filled[i]);
      EXPECT_EQ(Stored(p.name), names[i]);
      EXPECT_EQ(Stored(p.path), paths[i]);
      EXPECT_EQ(Stored(p.switches), switches[i]);
      // Compared with its padding: the field must hold 64 blanks, where Stored would accept zero
      // bytes as well.
      EXPECT_EQ(StoredField(p.defaultDir), std::string(64, ' ')) << "no module directory";
      EXPECT_EQ(players.Option1(5 + c.filled[i]).Caption(), names[i]) << "on the main screen at once";
      EXPECT_EQ(players.Command1(5 + c.filled[i]).Caption(), names[i]);
    }
    for (int n = 1; n <= 3; ++n) {
      // The rest of the loop is for the custom players that Accept had to leave alone, taken or
      // free.
      if (std::ranges::find(c.filled, n) != c.filled.end()) continue;
      const screens::CustomPlayer p = *screens::CustomPlayerFor(5 + n);
      EXPECT_EQ(Stored(p.name), c.slots[n - 1].name) << "custom player " << n << " kept";
      EXPECT_EQ(Stored(p.path), c.slots[n - 1].path) << "custom player " << n << " kept";
    }
    EXPECT_EQ(StoredPlayer(), c.chosenAfter);
    // Unloaded so that the next case's Start reads that case's record.
    players.Unload();
  }
}

TEST_F(NativeTest, WithAllThreeNamedTheDialogSaysSoAndOffersNothing) {
  InstallThree();
  WriteConfig({{Field::Custom1Name, "A"}, {Field::Custom2Name, "B"}, {Field::Custom3Name, "C"}}, 0);
  Start();  // (its start-up stores the browser's directory)
  const std::string before = ReadHost(C("QORM/QORM.DAT"));
  session.console.then([&] {
    EXPECT_TRUE(session.contains("All three custom players are named: QORM changes none of them.")) << session.dump();
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(dialog().Check1(i).Enabled()) << i;
      EXPECT_EQ(dialog().Check1(i).Value(), 0) << i;
    }
    // With no custom player free there is nothing Accept could do, so the button is hidden and not
    // just greyed.
    EXPECT_FALSE(dialog().Command1().Visible()) << "nothing to accept";
    EXPECT_TRUE(session.contains("C:\\USR\\BIN\\XMP")) << "what was found is still listed";
  });
  std::string help;
  session.console.key(term::kKeyF1).then([&] { help = session.dump(); }).key(term::kKeyEscape);
  // Alt+C presses Cancel, the one button left.
  session.console.alt('C');
  Offer(FindOnPath());
  EXPECT_NE(help.find("Keys"), std::string::npos) << help;
  // The help goes by what the dialog shows at the time: with Accept hidden, its key must not be
  // listed.
  EXPECT_EQ(help.find("Alt+A"), std::string::npos) << "F1 offers the hidden Accept\n"
                                                   << help;
  EXPECT_FALSE(dialog().loaded());
  // The comparison is made inside EXPECT_TRUE so that a failure does not print the record's raw
  // bytes.
  EXPECT_TRUE(ReadHost(C("QORM/QORM.DAT")) == before) << "QORM.DAT changed";
}

TEST_F(NativeTest, CancelChangesNothingAndUntickedPlayersAreNotStored) {
  InstallThree();
  WriteConfig({}, 0);
  Start();  // (its start-up stores the browser's directory)
  // Read after Start, since the start itself writes to the record; taken earlier, it would differ
  // even if Cancel stored nothing.
  const std::string before = ReadHost(C("QORM/QORM.DAT"));
  session.console.alt('C');
  Offer(FindOnPath());
  EXPECT_TRUE(ReadHost(C("QORM/QORM.DAT")) == before) << "QORM.DAT changed";
  EXPECT_EQ(players.Option1(6).Caption(), "Custom Player 1");

  // Unticking TiMidity (the second enabled box: Tab skips the disabled one) stores XMP alone.
  session.console.then([&] { EXPECT_EQ(dialog().Check1(2).Value(), 1); });
  session.console.key(term::kKeyTab).key(term::kKeySpace);
  // Makes sure that the keys reached TiMidity's box before Accept is pressed; otherwise the checks
  // on the stored names would not say what went wrong.
  session.console.then([&] { EXPECT_EQ(dialog().Check1(2).Value(), 0) << session.dump(); });
  session.console.alt('A');
  Offer(FindOnPath());
  EXPECT_EQ(Stored(Field::Custom1Name), "XMP");
  EXPECT_EQ(Stored(Field::Custom2Name), "");
}

TEST_F(NativeTest, ATickBeyondTheFreeCustomPlayersIsTakenBackWithAMessage) {
  InstallThree();
  // Two names are set, so only custom player 3 is free and the dialog ticks one player, the first,
  // where it would otherwise tick two.
  WriteConfig({{Field::Custom1Name, "A"}, {Field::Custom2Name, "B"}}, 0);
  Start();
  session.console.then([&] {
    EXPECT_EQ(dialog().Check1(0).Value(), 1);
    EXPECT_EQ(dialog().Check1(2).Value(), 0) << "one free custom player: one tick";
  });
  // Tab goes from XMP past the disabled OpenMPT to TiMidity, and Space ticks it, which makes two
  // ticks for one free place.
  session.console.key(term::kKeyTab).key(term::kKeySpace);  // TiMidity
  session.console.then([&] {
    EXPECT_TRUE(session.contains("Only one custom player is free: untick another player first.")) << session.dump();
  });
  // Closes the message. The box is looked at only after that, when the tick has been taken back.
  session.console.key(term::kKeyReturn);
  session.console.then([&] { EXPECT_EQ(dialog().Check1(2).Value(), 0); });
  session.console.key(term::kKeyEscape);
  Offer(FindOnPath());
}

TEST_F(NativeTest, PlayersNoDriveReachesAreListedWithWhyAndNothingToTick) {
  StandIn(root / "elsewhere/xmp");
  WriteConfig({}, 0);
  Start();
  session.console.then([&] {
    // Only the first 30 characters of the path are looked for. With the 30 of the words before it
    // that makes 60, which stays within the row however long the root's path is.
    EXPECT_TRUE(session.contains("Not usable, no drive maps it: " + (root / "elsewhere/xmp").string().substr(0, 30)))
        << session.dump();
    EXPECT_FALSE(dialog().Check1(0).Enabled());
    EXPECT_EQ(dialog().Check1(0).Value(), 0);
    EXPECT_FALSE(dialog().Command1().Visible());
    // The line that tells elsewhere where the ticked players go gives the remedy here, as there is
    // nothing to tick.
    EXPECT_EQ(dialog().Label4().Caption(),
              "No drive reaches these players: map one on their directory (QORM_DRIVES).");
  });
  session.console.key(term::kKeyEscape);
  Offer(FindOnPath());
  EXPECT_FALSE(dialog().loaded());
}

TEST_F(NativeTest, NothingFoundIsOneMessageNamingThePackages) {
  WriteConfig({}, 0);
  Start();
  const screens::NativeFinds nothing = FindOnPath();
  ASSERT_TRUE(nothing.Empty());
  session.console.then([&] {
    EXPECT_TRUE(session.contains("QORM found no module or MIDI player on this system.")) << session.dump();
    EXPECT_TRUE(session.contains("apt-get install xmp timidity brings both."));
    // The message comes in place of the dialog, not on top of it.
    EXPECT_FALSE(dialog().loaded());
  });
  session.console.key(term::kKeyReturn);
  Offer(nothing);
}

// --- The ways to it -------------------------------------------------------------------

TEST_F(NativeTest, OtherMenuLocatesWalksTheDrivesAndTheAcceptedPlayerIsChosen) {
  // One player is on PATH and the other only on D:, so both turn up only if the command looks
  // along PATH and walks the drives too.
  StandIn(C("USR/BIN/xmp"));
  StandIn(D("TOOLS/TIMIDITY"));  // found by the walk only
  Touch(C("MODS/SONG.MOD"));
  WriteConfig({}, 0);
  Start();
  // Alt+O opens the Other menu and N picks its entry. The search runs next, and the look below
  // comes when the dialog with its finds is up.
  session.console.alt('O').key('N');
  session.console.then([&] {
    EXPECT_TRUE(session.contains("Native Players"));
    EXPECT_TRUE(session.contains("D:\\TOOLS\\TIMIDITY  -in")) << session.dump();
    EXPECT_FALSE(forms::Get<screens::Nativesr>().loaded()) << "the status dialog is gone";
  });
  session.console.alt('A');
  session.runScript();
  EXPECT_EQ(players.Option1(6).Caption(), "XMP");
  EXPECT_EQ(players.Option1(7).Caption(), "TiMidity (MIDI)");
  // The record named no program for player 0, so Accept moves the choice to the first custom
  // player it filled, number 6.
  EXPECT_TRUE(players.Option1(6).Value()) << "DMP had no program: XMP is chosen";
  EXPECT_EQ(core::PlayerPath, "C:\\USR\\BIN\\XMP");
  EXPECT_EQ(StoredPlayer(), 6);
  // The walk goes through other directories, and the program must be back in its own afterwards.
  EXPECT_EQ(dos::currentPath(), "C:\\QORM") << "the walk put the directory back";
}

// The search also finds a DOS player; the first start still plays with the
// player the user just took.
TEST_F(NativeTest, FirstStartSearchesOffersAndPlaysAModuleWithTheAcceptedPlayer) {
  StandIn(C("USR/BIN/xmp"));
  Program(C("GUS/DMP.EXE"));
  Touch(C("QORM/SONG.MOD"));
  // The keys are queued before Start because the first start opens its dialogs while it runs:
  // first the search, then its result, then the offer of native players.
  session.console.alt('S');               // Start Searching
  session.console.key(term::kKeyReturn);  // the search's result
  session.console.then([&] {
    EXPECT_TRUE(dialog().shown()) << session.dump();
    EXPECT_EQ(dialog().Check1(0).Value(), 1);
  });
  session.console.alt('A');
  Start();
  session.runScript();
  ASSERT_TRUE(players.shown());
  // The search did store the DOS player it found, so the checks below show that the accepted
  // player is chosen even though DMP has a program.
  EXPECT_EQ(StoredField(config::DmpPath), Padded("C:\\GUS\\DMP.EXE"));
  EXPECT_TRUE(players.Option1(6).Value());
  EXPECT_EQ(players.Option1(6).Caption(), "XMP");
  EXPECT_EQ(players.Command1(6).Caption(), "XMP");
  const std::vector<std::string> files = players.List1().items();
  // Items are padded with blanks, so the name is matched by its start.
  const auto song = std::ranges::find_if(files, [](const std::string& f) { return f.starts_with("SONG.MOD"); });
  ASSERT_NE(song, files.end());
  players.List1().SetListIndex(static_cast<int>(song - files.begin()));
  session.console.alt('p');
  session.runScript();
  ASSERT_EQ(runs.size(), 1u);
  // XMP is stored without switches, so nothing but blanks stands between its path and the file's.
  // Only the start of the command is compared.
  EXPECT_TRUE(runs[0].command.starts_with("C:\\USR\\BIN\\XMP  C:\\QORM\\SONG.MOD")) << runs[0].command;
}

TEST_F(NativeTest, FirstStartWithoutASearchOffersNothing) {
  StandIn(C("USR/BIN/xmp"));
  // With the search refused, the native players are not looked for either, though xmp is on PATH
  // and would be found.
  session.console.alt('C');  // Cancel in the locate dialog
  Start();
  session.runScript();
  EXPECT_TRUE(players.shown());
  EXPECT_FALSE(dialog().loaded());
  EXPECT_EQ(players.Option1(6).Caption(), "Custom Player 1");
}

}  // namespace
}  // namespace players_test
