// Real players from the main screen's Play: a DOS program run in DOSBox
// (headless, and drawn in the terminal), the same program where DOSBox is missing, and xmp as a custom
// player named by its DOS path without an extension, writing a WAV file.
#include <filesystem>
#include <string>
#include <thread>

#include "mkmusic/music_maker.h"
#include "support/dos_programs.h"
#include "qorm_files.h"
#include "tmux_pane.h"

namespace {

using e2e::Record;
using e2e::ScreenImage;
using e2e::ShellWord;
using e2e::Slurp;
using e2e::kMainScreenMark;
namespace fs = std::filesystem;

constexpr int kCustom1Path = 15, kCustom1Name = 16, kCustom1Switches = 17, kCustom1DefaultDir = 18;
constexpr int kGusModPath = 29, kGusModDefaultDir = 30, kModuleDirectory = 35;
constexpr int kDmpPath = 4, kDmpDefaultDir = 5;
constexpr int kDmp = 0, kGusMod = 5, kCustom1 = 6;

class RealPlayers : public e2e::SessionPane {
 protected:
  void SetUp() override {
    SessionPane::SetUp();
    if (IsSkipped()) return;
    write(c("QORM/QORM1.DAT"), ScreenImage("SPLASH-E2E-PLAYERS"));
    write(c("QORM/QORM4.DAT"), ScreenImage("ABOUT-E2E-PLAYERS"));
  }
  // GusMOD chosen, its program C:\GUS\<name> (the tail-copying .COM unless
  // another is given), one module in C:\MODS.
  void arrangeDosPlayer(const std::string& name = "TAIL.COM", const std::string& program = e2e::kTailCom) {
    write(c("GUS/" + name), program);
    write(c("MODS/A.MOD"), "module");
    write(c("QORM/QORM.DAT"), Record({{kGusModPath, "C:\\GUS\\" + name},
                                      {kGusModDefaultDir, "C:\\MODS"},
                                      {kModuleDirectory, "C:\\MODS"}},
                                     kGusMod));
  }
  void startAndPlayTheFirstFile(const std::string& env) {
    startSession(c("QORM"), env);
    ASSERT_TRUE(shows(kMainScreenMark));
    ASSERT_TRUE(shows("A.MOD"));
    keys("M-p");  // with an empty queue: the highlighted (first) file
  }
  // GusMOD plays the program that reads keys in DOSBox, with that SDL video
  // driver (and the environment words env), until the program runs.
  void playTheKeyReaderInDosBox(const std::string& videoDriver, const std::string& env = "") {
    arrangeDosPlayer("KEYS.COM", e2e::kKeysCom);
    startAndPlayTheFirstFile("SDL_VIDEODRIVER=" + videoDriver + " SDL_AUDIODRIVER=dummy " + env);
    ASSERT_TRUE(exists(c("QORM/READY.TXT"))) << "the program never ran";
  }
  // The queue list's lines (the box at the bottom right).
  bool queueHolds(const std::string& name) {
    for (int r = 20; r <= 23; ++r)
      if (row(r).find(name) != std::string::npos) return true;
    return false;
  }
  void endSession() {
    keys("Escape");
    ASSERT_TRUE(sessionEnded());
    expectTerminalSane();
  }
};

TEST_F(RealPlayers, DosProgramRunsInDosBoxWithTheExactTailAndTheMainScreenComesBack) {
  if (!e2e::Installed("dosbox")) GTEST_SKIP() << "dosbox is not installed (scripts/install-deps.sh installs it)";
  arrangeDosPlayer();
  startAndPlayTheFirstFile("HOME=" + ShellWord(root_) + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
  ASSERT_TRUE(waitFor([&] { return !Slurp(c("QORM/TAIL.TXT")).empty(); })) << "the program never ran";
  // The padded module name keeps its blanks: the tail is exactly what QORM built.
  EXPECT_EQ(Slurp(c("QORM/TAIL.TXT")), " C:\\MODS\\A.MOD       ");
  ASSERT_TRUE(gone("runs in DOSBox"));
  ASSERT_TRUE(shows(kMainScreenMark));
  EXPECT_EQ(stream().find("Press any key"), std::string::npos);
  endSession();
}

// DOSBox drawn in the pane (SDL's caca driver): the keys typed there reach
// the DOS program each once, as typed (capitals, shifted signs, Ctrl and Alt
// keys, function and cursor keys too), also a line pasted at once, and none of
// DOSBox's own messages (printed on stdout and stderr while it draws there)
// ever lands on the pane; QORM's screen comes back. The user's DOSBox
// configuration names a keyboard layout of DOS's own: the terminal has laid
// the keys out already.
TEST_F(RealPlayers, DosBoxDrawnInTheTerminalGetsTheKeysAsTypedAndKeepsItsMessagesOffThePane) {
  if (!e2e::Installed("dosbox")) GTEST_SKIP() << "dosbox is not installed (scripts/install-deps.sh installs it)";
  write(file("mine.conf"), "[dos]\nkeyboardlayout=gr\n");
  ASSERT_NO_FATAL_FAILURE(playTheKeyReaderInDosBox("caca", "QORM_DOSBOX_CONF=" + ShellWord(file("mine.conf"))));
  const std::string pasted = "Dmp -L: C:\\MODS\\*.MOD {x_y} \"q\" <a>? ~@#$%^&()+|";
  tmux("send-keys -t e2e -l " + e2e::ShellWord(pasted));
  for (const char* key : {"a", "a", "F1", "Home", "PPage", "C-a", "M-x", "Up", "BSpace", "Enter"}) keys(key);
  const std::string typed =
      pasted + "aa" + '\0' + ';' + '\0' + 'G' + '\0' + 'I' + '\x01' + '\0' + '-' + '\0' + 'H' + "\b\r";
  EXPECT_TRUE(waitFor([&] { return Slurp(c("QORM/KEYS.TXT")) == typed; }))
      << "the program read " << e2e::ShellWord(Slurp(c("QORM/KEYS.TXT")));
  ASSERT_TRUE(shows(kMainScreenMark));
  for (const char* message : {"DOSBox version", "CONFIG:", "MIDI:", "ALSA"})
    EXPECT_EQ(stream().find(message), std::string::npos) << message << " was drawn on the pane";
  endSession();
}

// Ctrl+C on the terminal while a DOS program runs in DOSBox's own window
// closes DOSBox (SDL takes it for closing the window): the user's own
// interrupt, so QORM's screen comes back at once, with no failure to confirm.
TEST_F(RealPlayers, CtrlCWhileADosProgramRunsInDosBoxGivesTheMainScreenBackAtOnce) {
  if (!e2e::Installed("dosbox")) GTEST_SKIP() << "dosbox is not installed (scripts/install-deps.sh installs it)";
  ASSERT_NO_FATAL_FAILURE(playTheKeyReaderInDosBox("dummy"));
  keys("C-c");
  ASSERT_TRUE(gone("runs in DOSBox"));
  ASSERT_TRUE(shows(kMainScreenMark));
  EXPECT_EQ(stream().find("Press any key"), std::string::npos);
  EXPECT_EQ(stream().find("before it ran"), std::string::npos);
  EXPECT_FALSE(fs::exists(c("QORM/KEYS.TXT")));
  endSession();
}

// DOSBox would number the aliases of these long names in the host's order;
// DMP must still open exactly the modules the user queued by QORM's names.
TEST_F(RealPlayers, DmpInDosBoxOpensTheQueuedLongNamedModulesThroughItsListFile) {
  if (!e2e::Installed("dosbox")) GTEST_SKIP() << "dosbox is not installed (scripts/install-deps.sh installs it)";
  write(c("GUS/OPEN.COM"), e2e::kOpenCom);
  for (const char* name : {"Name", "Gamma", "Alpha", "Beta"})
    write(c(std::string("MODS/Long Song ") + name + ".mod"), std::string(name) + "\r\n");
  write(c("QORM/QORM.DAT"), Record({{kDmpPath, "C:\\GUS\\OPEN.COM"},
                                    {kDmpDefaultDir, "C:\\MODS"},
                                    {kModuleDirectory, "C:\\MODS"}},
                                   kDmp));
  startSession(c("QORM"), "HOME=" + ShellWord(root_) + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy");
  ASSERT_TRUE(shows(kMainScreenMark));
  ASSERT_TRUE(shows("LONGSO~4.MOD"));
  keys("M-c");  // into the player frame, then Shift+Tab to the file list
  for (int i = 0; i < 5; ++i) keys("BTab");
  keys("Home Down Down Space");  // LONGSO~3.MOD, "Long Song Gamma.mod" by name order
  keys("Home Space");            // LONGSO~1.MOD, "Long Song Alpha.mod"
  ASSERT_TRUE(waitFor([&] { return queueHolds("LONGSO~3.MOD") && queueHolds("LONGSO~1.MOD"); })) << "not queued";
  keys("M-p");
  ASSERT_TRUE(waitFor([&] { return !Slurp(c("QORM/OPENED.TXT")).empty(); })) << "DMP never ran";
  EXPECT_EQ(Slurp(c("QORM/OPENED.TXT")), "Gamma\r\nAlpha\r\n");
  ASSERT_TRUE(shows(kMainScreenMark));
  endSession();
}

TEST_F(RealPlayers, DosProgramWithoutDosBoxSaysSoAndWaitsForAKey) {
  arrangeDosPlayer();
  startAndPlayTheFirstFile("QORM_DOSBOX= PATH=/nonexistent SDL_VIDEODRIVER=dummy");
  const std::string reason = "C:\\GUS\\TAIL.COM is a DOS program; install dosbox to run it";
  ASSERT_TRUE(shows(reason));
  ASSERT_TRUE(shows("Press any key to continue"));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_NE(pane().find(reason), std::string::npos) << "the reason went away without a key";
  EXPECT_EQ(pane().find(kMainScreenMark), std::string::npos);
  EXPECT_FALSE(fs::exists(c("QORM/TAIL.TXT"))) << "nothing else ran";
  keys("x");
  ASSERT_TRUE(shows(kMainScreenMark));
  EXPECT_TRUE(gone(reason));
  endSession();
}

TEST_F(RealPlayers, XmpAsACustomPlayerByItsDosPathWritesTheQueuedModuleAsSound) {
  if (!e2e::Installed("xmp")) GTEST_SKIP() << "xmp is not installed (scripts/install-deps.sh installs it)";
  const fs::path xmp = fs::canonical(e2e::Output("command -v xmp").substr(0, e2e::Output("command -v xmp").find('\n')));
  fs::create_directories(c("USR/BIN"));
  fs::create_symlink(xmp, c("USR/BIN/XMP"));
  fs::create_directories(c("OUT"));
  write(c("MODS/TUNE.MOD"), music::makeMod());
  write(c("QORM/QORM.DAT"), Record({{kCustom1Path, "C:\\USR\\BIN\\XMP"},
                                    {kCustom1Name, "XMP to WAV"},
                                    {kCustom1Switches, "-q --nocmd -t 3 -o C:\\OUT\\SONG.WAV"},
                                    {kCustom1DefaultDir, "C:\\MODS"},
                                    {kModuleDirectory, "C:\\MODS"}},
                                   kCustom1));
  startSession(c("QORM"), "HOME=" + ShellWord(root_));
  ASSERT_TRUE(shows(kMainScreenMark));
  ASSERT_TRUE(shows("TUNE.MOD"));
  keys("M-c");  // into the player frame, then Shift+Tab to the file list
  for (int i = 0; i < 5; ++i) keys("BTab");
  keys("Home Space");
  ASSERT_TRUE(waitFor([&] { return queueHolds("TUNE.MOD"); })) << "not queued";
  keys("M-p");
  ASSERT_TRUE(waitFor([&] { return !queueHolds("TUNE.MOD"); })) << "the queue was not played";
  ASSERT_TRUE(shows(kMainScreenMark));
  EXPECT_FALSE(queueHolds("TUNE.MOD"));
  ASSERT_NO_FATAL_FAILURE(expectTuneRenderedTo(c("OUT/SONG.WAV")));
  endSession();
}

// A resident program is run by the restart batch, whose last line starts QORM
// again at once: a DOS emulator that cannot start keeps its reason on the
// screen until a key all the same.
TEST_F(RealPlayers, RestartedDosEmulatorThatCannotStartKeepsItsReasonUntilAKey) {
  fs::create_directories(d("QORM"));
  write(c("EMU/ULTRAMID.EXE"), std::string("MZ\x90\x00", 4));
  startSession(d("QORM"), "QORM_PROGRAM_STANDIN=" + ShellWord(PROBE_BIN) + " QORM_PROBE_PROGRAM=" + ShellWord("C:\\EMU\\ULTRAMID.EXE") + " QORM_PROBE_ARGS=-F QORM_DOSBOX= PATH=/nonexistent",
               "--here");
  const std::string reason = "C:\\EMU\\ULTRAMID.EXE is a DOS program; install dosbox to run it";
  ASSERT_TRUE(shows(reason));
  ASSERT_TRUE(shows("Press any key to continue"));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_NE(pane().find(reason), std::string::npos) << "the reason went away without a key";
  EXPECT_EQ(Slurp(d("QORM/PROBE.LOG")), "run 1 in D:\\QORM args:\n") << "QORM came back without a key";
  keys("x");
  ASSERT_TRUE(sessionEnded());
  EXPECT_EQ(Slurp(d("QORM/PROBE.LOG")), "run 1 in D:\\QORM args:\nrun 2 in D:\\QORM args: /NOSCREEN\n");
  expectTerminalSane();
}

}  // namespace
