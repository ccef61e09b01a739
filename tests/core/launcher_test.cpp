/*
 * Drives the launcher routines against the fixture's recording swap kernel and checks what each
 * one hands over, what the screen shows meanwhile and which form is back afterwards. Each run
 * lands in runs, calls duringRun while the routine is still inside it, and returns nextResult.
 * Screens that wait for a key are scripted: a check and a key are queued on the console before the
 * call, since the call does not return until it has the key. An empty pending queue afterwards
 * shows that the script was used up.
 */
#include <gtest/gtest.h>

#include "core/launch_text.h"
#include "core/qormbas.h"
#include "core_fixture.h"

namespace {

using coretest::CoreTest;

class Launcher : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The launcher routines end the program when the program file is missing, so each one run here
    // has to exist. The base set-up comes first because makeFile places files below the directory
    // it creates. Modules such as C:\MODS\SONG.MOD are not created: they only have to appear in
    // the command line.
    for (const char* p : {"C:\\DMP\\DMP.EXE", "C:\\P669\\P669.EXE", "C:\\CUSTOM\\PLAY.EXE",
                          "C:\\MEGAEM\\MEGAEM.EXE", "C:\\ULTRASND\\ULTRINIT.EXE"})
      makeFile(p);
  }
};

// What a Play action hands to the swap kernel for each player setting.
TEST_F(Launcher, PlayerCommandLines) {
  // Players 0 and 6 to 8 put their switches between two blanks, so empty switches leave both:
  // "DMP.EXE" and the module end up two blanks apart. Player 1 has no switches and gets one blank.
  // Leaving out a pipe keeps the blanks around it, which is why "-x | DEL" becomes "-x  DEL" and
  // DEL is only an argument.
  struct Case {
    const char* name;
    int chosenPlayer;
    config::Field field;
    std::string value;
    std::string program, module;
    std::string command;
    // clang-format off
  } cases[] = {
      {"DMP with switches", 0, config::DmpSwitches, " -L -B", "C:\\DMP\\DMP.EXE", "C:\\MODS\\SONG.MOD",
       "C:\\DMP\\DMP.EXE -L -B C:\\MODS\\SONG.MOD"},
      {"DMP with empty switches leaves two blanks", 0, config::DmpSwitches, "", "C:\\DMP\\DMP.EXE",
       "C:\\MODS\\SONG.MOD", "C:\\DMP\\DMP.EXE  C:\\MODS\\SONG.MOD"},
      {"P669 gets no switches though DMP has some", 1, config::DmpSwitches, " -L", "C:\\P669\\P669.EXE",
       "C:\\MODS\\A.669", "C:\\P669\\P669.EXE C:\\MODS\\A.669"},
      {"custom player 2 gets its own trimmed switches", 7, config::Custom2Switches, "  -x  -y \t",
       "C:\\CUSTOM\\PLAY.EXE", "C:\\MODS\\S.MOD", "C:\\CUSTOM\\PLAY.EXE -x  -y C:\\MODS\\S.MOD"},
      {"custom player 1 does not get player 2's switches", 6, config::Custom2Switches, " -x",
       "C:\\CUSTOM\\PLAY.EXE", "C:\\MODS\\S.MOD", "C:\\CUSTOM\\PLAY.EXE  C:\\MODS\\S.MOD"},
      {"a pipe typed in the switches runs no second command", 6, config::Custom1Switches,
       "-x | DEL C:\\*.*", "C:\\CUSTOM\\PLAY.EXE", "C:\\MODS\\S.MOD",
       "C:\\CUSTOM\\PLAY.EXE -x  DEL C:\\*.* C:\\MODS\\S.MOD"},
      {"redirections typed in the switches are only text left out", 8, config::Custom3Switches,
       "-o >C:\\OUT.TXT <C:\\IN.TXT", "C:\\CUSTOM\\PLAY.EXE", "C:\\MODS\\S.MOD",
       "C:\\CUSTOM\\PLAY.EXE -o C:\\OUT.TXT C:\\IN.TXT C:\\MODS\\S.MOD"},
      {"stored path fill is cleaned off", 1, config::DmpSwitches, "",
       std::string("C:\\P669\\P669.EXE") + std::string(40, ' ') + std::string(7, '\0'), "C:\\M\\B.669",
       "C:\\P669\\P669.EXE C:\\M\\B.669"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One fixture serves the whole table, so the record and runs are cleared for each case;
    // switches stored by an earlier case could otherwise turn up in a later command.
    config::Config() = config::ConfigRecord{};
    config::Config().setChosenPlayer(static_cast<int16_t>(c.chosenPlayer));
    config::Config().store(c.field, c.value);
    runs.clear();
    core::RunPlayer(c.program, c.module);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].command, c.command);
    EXPECT_FALSE(runs[0].pauseAfter);
    EXPECT_TRUE(runs[0].environment.empty());
  }
}

// The command has to be built in a copy. If the switches were added to the caller's own string,
// the second run would read "-L -L".
TEST_F(Launcher, DmpTwiceInARowGivesTheSameLineAndLeavesTheCallersPath) {
  config::Config().store(config::DmpSwitches, " -L");
  std::string path = "C:\\DMP\\DMP.EXE";
  core::RunPlayer(path, "C:\\MODS\\ONE.MOD");
  core::RunPlayer(path, "C:\\MODS\\ONE.MOD");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].command, "C:\\DMP\\DMP.EXE -L C:\\MODS\\ONE.MOD");
  EXPECT_EQ(runs[1].command, runs[0].command);
  EXPECT_EQ(path, "C:\\DMP\\DMP.EXE");
}

// A lone blank counts as no player once the path is cleaned. The message comes up over the
// caller's form, which is not hidden because nothing is run.
TEST_F(Launcher, NoPlayerGivesMessageAndRunsNothing) {
  auto& players = showForm<screens::Players>();
  expectMessageThenOk(core::kNoPlayerMessage);
  core::RunPlayer(" ", "C:\\MODS\\SONG.MOD");
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(players.shown());
  EXPECT_EQ(console().pending(), 0u);
}

TEST_F(Launcher, CallersFormIsHiddenDuringTheRunAndShownAfter) {
  auto& players = showForm<screens::Players>();
  auto& qorm = showForm<screens::Qorm>();
  // Loaded but hidden before the run, so a routine that shows every loaded form again would be
  // caught.
  qorm.Hide();
  // Starts false so that the test also fails when the run never happens.
  bool hiddenDuringRun = false;
  duringRun = [&](const swap::RunRequest&) { hiddenDuringRun = !players.shown(); };
  core::RunPlayer("C:\\DMP\\DMP.EXE", "C:\\M\\A.MOD");
  EXPECT_TRUE(hiddenDuringRun);
  EXPECT_TRUE(players.shown());
  EXPECT_FALSE(qorm.shown()) << "only the caller's form comes back";
}

// Covers the hide and show steps of both routines with no form for them to act on; the runs must
// go ahead all the same.
TEST_F(Launcher, FormsThatAreNotLoadedAreSkipped) {
  auto& players = showForm<screens::Players>();
  players.Unload();
  core::RunPlayer("C:\\DMP\\DMP.EXE", "C:\\M\\A.MOD");
  core::RunFromEmulators("C:\\MEGAEM\\MEGAEM.EXE", "", false);
  EXPECT_EQ(runs.size(), 2u);
  EXPECT_FALSE(players.loaded()) << "showing it again would have loaded it";
}

TEST_F(Launcher, EmulatorRunWithAndWithoutTheKeyPrompt) {
  auto& qorm = showForm<screens::Qorm>();
  core::RunFromEmulators("C:\\MEGAEM\\MEGAEM.EXE", "/FOO", false);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].command, "C:\\MEGAEM\\MEGAEM.EXE /FOO");
  EXPECT_EQ(console().written(), "") << "wait false: back at once, no prompt";
  EXPECT_TRUE(qorm.shown());

  // Starts true, so only a script step that really ran while the form was hidden can turn it
  // false.
  bool shownBeforeKey = true;
  std::string promptRow;
  console()
      .then([&] {
        shownBeforeKey = qorm.shown();
        // The prompt begins with a line feed, which takes it from row 0 of the cleared screen to
        // row 1. It has to be read here, as the screen is cleared again before the form returns.
        promptRow = textScreen().rowText(1);
      })
      .key('A', 0, 'a');
  core::RunFromEmulators("C:\\MEGAEM\\MEGAEM.EXE", "", true);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].command, "C:\\MEGAEM\\MEGAEM.EXE ");
  EXPECT_FALSE(runs[1].pauseAfter);
  EXPECT_EQ(console().written(), "\nPress any key to return to QORM.\n") << "after the program's own output";
  EXPECT_FALSE(shownBeforeKey);
  EXPECT_EQ(console().pending(), 0u) << "the key was consumed";
  EXPECT_TRUE(qorm.shown());
  EXPECT_EQ(promptRow.substr(0, 32), core::kReturnPrompt) << "the text screen agrees";
  EXPECT_EQ(textScreen().rowText(1), std::string(80, ' ')) << "nothing of the run stays around the form";
}

// Blanks and a trailing FF byte are cleaned off, leaving an empty program. Unlike RunPlayer, this
// routine returns without a message, and without the key prompt even though waiting was asked for.
TEST_F(Launcher, EmptyProgramRunsNothingSilently) {
  core::RunFromEmulators(std::string(3, ' ') + '\xff', "x", true);
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(console().written(), "");
}

TEST_F(Launcher, CardUtilityRunsWithPauseAfter) {
  core::SwapRun("C:\\ULTRASND\\ULTRINIT.EXE -l -o -m", true);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].command, "C:\\ULTRASND\\ULTRINIT.EXE -l -o -m");
  EXPECT_TRUE(runs[0].pauseAfter);
  // The current directory, as the fixture's set-up left it.
  EXPECT_EQ(runs[0].swapDir, "C:\\QORM");
}

TEST_F(Launcher, DosPromptShowsBannerAndCursorBeforeTheInterpreterStarts) {
  auto& players = showForm<screens::Players>();
  // The checks sit inside the run because the form covers the banner once DosPrompt has returned.
  // They look at the console's frame, not the text screen, so a banner written but never presented
  // would fail.
  duringRun = [&](const swap::RunRequest&) {
    EXPECT_EQ(frameRow(0).substr(0, 69), core::DosPromptBanner()) << "presented before the run";
    EXPECT_TRUE(console().frame().cursorVisible());
    EXPECT_EQ(console().frame().at(0, 0).attr, 0x07);
  };
  core::DosPrompt();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].command, "");
  EXPECT_FALSE(runs[0].pauseAfter);
  // $p and $g are DOS prompt codes for the current path and the > sign.
  EXPECT_EQ(runs[0].environment, std::vector<std::string>{"PROMPT=QORM DOS - $p$g"});
  EXPECT_TRUE(players.shown());
}

TEST_F(Launcher, PlayersOutputStartsOnAClearScreen) {
  textScreen().fill(0, 0, screen::kCols, screen::kRows, 'x', 0x1F);
  duringRun = [&](const swap::RunRequest&) {
    EXPECT_EQ(frameRow(0), std::string(80, ' '));
    EXPECT_EQ(console().frame().at(5, 5).attr, 0x07);
  };
  core::RunPlayer("C:\\DMP\\DMP.EXE", "A.MOD");
  // Without a run the checks in duringRun would be skipped unnoticed.
  EXPECT_EQ(runs.size(), 1u);
}

// The report after a swap kernel error: label, the minor code in the next
// print zone, the major code's text on the next line; a key returns.
TEST_F(Launcher, SwapErrorReportCells) {
  // Print zones are 14 columns wide. The 34-character label ends inside the third zone, so the
  // number starts at offset 3 * 14 = 42: its sign or blank there, its digits from 43, then one
  // blank. For -3 that puts "-" at 42 and "3" at 43.
  struct Case {
    int major, minor;
    const char* number;
  };
  std::vector<Case> cases;
  for (int major = 1; major <= 13; ++major) cases.push_back({major, 0, "0"});
  cases.push_back({9, 2, "2"});
  cases.push_back({5, -3, "-3"});
  for (const auto& c : cases) {
    SCOPED_TRACE("major " + std::to_string(c.major) + " minor " + std::to_string(c.minor));
    nextResult = {c.major, c.minor};
    console()
        .then([&] {
          const std::string row0 = frameRow(0);
          EXPECT_EQ(row0.substr(0, 34), core::kMinorErrorLabel);
          EXPECT_EQ(row0.substr(34, 8), std::string(8, ' ')) << "blanks up to column 42";
          const bool negative = c.minor < 0;
          EXPECT_EQ(row0.substr(42, 1), negative ? "-" : " ") << "sign position, column 43";
          const std::string digits = negative ? std::string(c.number).substr(1) : c.number;
          EXPECT_EQ(row0.substr(43, digits.size() + 1), digits + " ") << "number from column 44";
          EXPECT_EQ(frameRow(1).substr(0, core::MajorErrorText(c.major).size()), core::MajorErrorText(c.major));
        })
        .key(term::kKeySpace, 0, ' ');
    core::SwapRun("C:\\DMP\\DMP.EXE", false);
    EXPECT_EQ(console().pending(), 0u) << "the report waits for a key";
  }
  // The loop compares the screen with MajorErrorText itself and so cannot notice a wrong text;
  // these two are checked against the literal.
  EXPECT_EQ(core::MajorErrorText(2), "(unknown error)");
  EXPECT_EQ(core::MajorErrorText(13), "(unknown error)");
}

TEST_F(Launcher, SecondCopyIsRefusedInYellowThenGrey) {
  // QORM stands second in this value and alone in the next test's; both must be refused.
  setenv("QORM_SWAP_ACTIVE", "OTHER:QORM", 1);
  console()
      .then([&] {
        EXPECT_EQ(frameRow(0).substr(0, std::string(core::kRefusalText).size()), core::kRefusalText);
        EXPECT_EQ(console().frame().at(0, 0).attr, 0x0E) << "yellow on black";
        EXPECT_EQ(frameRow(1), std::string(80, ' '));
        EXPECT_EQ(frameRow(2).substr(0, 25), core::kContinuePrompt);
        EXPECT_EQ(console().frame().at(0, 2).attr, 0x07) << "light grey on black";
      })
      .key(term::kKeyReturn);
  core::DosPrompt();
  // The environment belongs to the whole process, so a variable left set would make later launches
  // in it be refused too.
  unsetenv("QORM_SWAP_ACTIVE");
  EXPECT_TRUE(runs.empty()) << "nothing is run";
  EXPECT_EQ(console().pending(), 0u);
}

// After a refusal or a swap kernel error the caller's form comes back once
// the report has had its key; an emulator run that waits then asks for a
// second key below the report, on the bare screen.
TEST_F(Launcher, CallersFormComesBackAfterARefusalOrAnError) {
  enum class Caller { kPlayer,
                      kEmulatorNoWait,
                      kEmulatorWait,
                      kDosPrompt };
  struct Case {
    const char* name;
    bool refused;  // else the kernel reports major code 1
    Caller caller;
    // The return prompt's leading line feed leaves one empty row below the report. An error report
    // fills rows 0 and 1 and leaves the cursor on row 2, so the prompt is on row 3; a refusal ends
    // with its own prompt on row 2, which puts this one on row 4.
    int returnPromptRow;  // -1: no second key
  };
  // clang-format off
  const Case cases[] = {
      {"refused player", true, Caller::kPlayer, -1},
      {"failed player", false, Caller::kPlayer, -1},
      {"refused DOS prompt", true, Caller::kDosPrompt, -1},
      {"failed DOS prompt", false, Caller::kDosPrompt, -1},
      {"refused emulator, no wait", true, Caller::kEmulatorNoWait, -1},
      {"failed emulator, no wait", false, Caller::kEmulatorNoWait, -1},
      {"refused emulator that waits", true, Caller::kEmulatorWait, 4},
      {"failed emulator that waits", false, Caller::kEmulatorWait, 3},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool fromEmulators = c.caller == Caller::kEmulatorNoWait || c.caller == Caller::kEmulatorWait;
    forms::Form& caller = fromEmulators ? showForm<screens::Qorm>() : showForm<screens::Players>();
    if (c.refused) setenv("QORM_SWAP_ACTIVE", "QORM", 1);
    // A refused launch never reaches the kernel, so its result does not matter there.
    nextResult = c.refused ? swap::RunResult{} : swap::RunResult{1, 0};
    runs.clear();
    bool hiddenAtReport = false;
    console()
        .then([&] { hiddenAtReport = !caller.shown() && frameContains(c.refused ? core::kRefusalText : "(disk full error)"); })
        .key('A', 0, 'a');
    bool hiddenAtPrompt = false;
    std::string promptRow, firstRow;
    // Queued only where a second key is expected; in the other cases it would stay pending and
    // fail the check below.
    if (c.returnPromptRow >= 0)
      console()
          .then([&] {
            hiddenAtPrompt = !caller.shown();
            promptRow = frameRow(c.returnPromptRow);
            firstRow = frameRow(0);
          })
          .key('B', 0, 'b');
    switch (c.caller) {
      case Caller::kPlayer: core::RunPlayer("C:\\P669\\P669.EXE", "C:\\M\\A.669"); break;
      case Caller::kDosPrompt: core::DosPrompt(); break;
      case Caller::kEmulatorNoWait: core::RunFromEmulators("C:\\MEGAEM\\MEGAEM.EXE", "", false); break;
      case Caller::kEmulatorWait: core::RunFromEmulators("C:\\MEGAEM\\MEGAEM.EXE", "", true); break;
    }
    unsetenv("QORM_SWAP_ACTIVE");
    EXPECT_EQ(runs.size(), c.refused ? 0u : 1u);
    EXPECT_TRUE(hiddenAtReport) << "the report shows on the bare screen";
    EXPECT_EQ(console().pending(), 0u) << "every key was awaited";
    EXPECT_TRUE(caller.shown());
    if (c.returnPromptRow >= 0) {
      EXPECT_TRUE(hiddenAtPrompt);
      EXPECT_EQ(promptRow.substr(0, 32), core::kReturnPrompt);
      EXPECT_EQ(firstRow.substr(0, 10), c.refused ? "This is th" : "Minor erro") << "below the report";
    }
    // The session and its forms last for the whole table, and a form left showing would be in the
    // next case's frames.
    caller.Hide();
  }
}

}  // namespace
