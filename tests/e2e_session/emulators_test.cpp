// The emulators screen in the session: the MEGA-EM buttons run their programs
// swapped and the screen comes back; the UltraMID and SBOS buttons end the
// program through Q$$.BAT, which runs the emulator (SBOS.BAT is a real DOS
// batch file calling a stand-in loader) and starts the program again.
#include <ostream>
#include <string>
#include <vector>

#include "qorm_files.h"
#include "tmux_pane.h"

namespace {

using e2e::Record;
using e2e::ScreenImage;
using e2e::Slurp;
using e2e::kMainScreenMark;
using e2e::kEmulatorsMark;
using e2e::kReturnPrompt;
namespace fs = std::filesystem;

constexpr int kMegaEmPath = 0, kEmuSetPath = 1, kUltraMidPath = 2, kSbosPath = 3;
constexpr int kGusModPath = 29, kGusModDefaultDir = 30, kModuleDirectory = 35;
constexpr int16_t kGusMod = 5;
// Where the volume box lies on the screen: the form at column 2, row 2 with a
// border, Frame2 at 2, 6 of the client area, the box at 48, 1 inside it.
constexpr int kVolumeCol = 54, kVolumeRow = 11;

class EmulatorsSession : public e2e::SessionPane {
 protected:
  void SetUp() override {
    SessionPane::SetUp();
    if (IsSkipped()) return;
    write(c("QORM/QORM1.DAT"), ScreenImage("SPLASH-E2E-EMULATORS"));
    write(c("QORM/QORM4.DAT"), ScreenImage("ABOUT-E2E-EMULATORS"));
    write(c("MODS/A.MOD"), "module");
    standIn(c("GUS/GUSMOD.EXE"), file("player.log"));
  }

  // The emulators in the DOS directory dir of C: ("" for the root): their
  // stand-ins logging to emu.log, SBOS.BAT calling the stand-in loader, and
  // QORM.DAT naming them, with GusMOD the chosen player.
  void installEmulators(const std::string& dir) {
    const std::string dos = dir.empty() ? "C:" : "C:\\" + dir;
    for (const char* name : {"MEGAEM.EXE", "EMUSET.EXE", "ULTRAMID.EXE", "SBOSLOAD.EXE"})
      standIn(hostOf(dir) / name, emuLog());
    write(hostOf(dir) / "SBOS.BAT", "@ECHO OFF\r\n" + dos + "\\SBOSLOAD.EXE %1\r\n");
    write(c("QORM/QORM.DAT"), Record({{kMegaEmPath, dos + "\\MEGAEM.EXE"},
                                      {kEmuSetPath, dos + "\\EMUSET.EXE"},
                                      {kUltraMidPath, dos + "\\ULTRAMID.EXE"},
                                      {kSbosPath, dos + "\\SBOS.BAT"},
                                      {kGusModPath, "C:\\GUS\\GUSMOD.EXE"},
                                      {kGusModDefaultDir, "C:\\MODS"},
                                      {kModuleDirectory, "C:\\MODS"}},
                                     kGusMod));
  }

  fs::path hostOf(const std::string& dosDir) const {
    std::string rel = dosDir;
    for (char& ch : rel)
      if (ch == '\\') ch = '/';
    return c(rel);
  }
  fs::path emuLog() const { return file("emu.log"); }

  // What a stand-in logs for one run.
  // What a stand-in in dir logs for one run in the directory runDir.
  std::string run(const std::string& dir, const std::string& name, const std::vector<std::string>& args,
                  const std::string& commandTail, const char* runDir = nullptr) const {
    const std::string dos = dir.empty() ? "C:" : "C:\\" + dir;
    std::string log = "run:" + name + "\n";
    for (const auto& a : args) log += "arg:" + a + "\n";
    std::string cwd = hostOf(runDir ? runDir : dir).string();
    if (cwd.ends_with('/')) cwd.pop_back();
    return log + "cwd:" + cwd + "\ncmdline:" + dos + "\\" + name + commandTail + "\n";
  }

  void startProgram() {
    startSession(c("QORM"), "");
    ASSERT_TRUE(shows(kMainScreenMark));
  }

  void goToEmulators() {
    keys("M-g");
    ASSERT_TRUE(shows(kEmulatorsMark));
    ASSERT_TRUE(gone(kMainScreenMark)) << "only one of the two screens shows";
  }

  std::string volumeBox() { return cells(kVolumeRow, kVolumeCol, 5); }

  // The screen around the form is bare: nothing of the splash image or of a
  // program's output stays there.
  void expectBlankAroundTheForm() {
    EXPECT_EQ(row(0), "");
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(22), "");
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(cells(10, 0, 2), "  ");
    EXPECT_EQ(cells(10, 78, 2), "  ");
  }

  // Alt+V to the volume box, its "120" rubbed out, then text typed.
  void typeVolume(const std::string& text) {
    keys("M-v");
    keys("End BSpace BSpace BSpace");
    tmux("send-keys -t e2e -l " + e2e::ShellWord(text));
    ASSERT_TRUE(waitFor([&] { return volumeBox().starts_with(text); })) << volumeBox();
  }

  // A restart button: the emulator's run is logged, then the program is back
  // at its main screen through its start-up.
  void restartAndWaitForTheMainScreen(const std::string& hotKey, size_t runsBefore) {
    keys(hotKey);
    ASSERT_TRUE(waitFor([&] { return Runs() > runsBefore; })) << "the emulator did not run";
    ASSERT_TRUE(shows(kMainScreenMark)) << "the program did not start again";
  }
  size_t Runs() {
    const std::string log = Slurp(emuLog());
    size_t n = 0;
    for (size_t at = log.find("run:"); at != std::string::npos; at = log.find("run:", at + 1)) ++n;
    return n;
  }

  void exitAndExpectASaneEnd() {
    keys("M-x");
    ASSERT_TRUE(sessionEnded());
    EXPECT_EQ(Slurp(c("QORM/Q$$.BAT")), "\r\n");
    const std::string shown = stream();
    EXPECT_EQ(shown.find("Bad command or file name"), std::string::npos);
    EXPECT_EQ(shown.find("Batch file missing"), std::string::npos);
    expectTerminalSane();
  }
};

TEST_F(EmulatorsSession, MegaEmButtonsRunSwappedAndTheScreenComesBackWithTheVolume) {
  installEmulators("ULTRASND");
  startProgram();
  goToEmulators();
  EXPECT_EQ(volumeBox(), "120  ");
  expectBlankAroundTheForm();
  typeVolume("90");

  // Swapped runs start in the program's own directory.
  keys("M-m");
  ASSERT_TRUE(shows(kReturnPrompt));
  const std::string screen = pane();
  EXPECT_NE(screen.find("MEGAEM.EXE ran\n\n" + std::string(kReturnPrompt)), std::string::npos)
      << "the prompt after an empty line, below the program's output:\n"
      << screen;
  EXPECT_EQ(Slurp(emuLog()), run("ULTRASND", "MEGAEM.EXE", {"-F"}, " -F", "QORM"));
  keys("x");
  ASSERT_TRUE(shows(kEmulatorsMark));
  EXPECT_EQ(volumeBox(), "90   ") << "the form stayed loaded";
  expectBlankAroundTheForm();

  // MT-32: MEGAEM without the prompt, then EMUSET with it.
  fs::remove(emuLog());
  keys("M-3");
  ASSERT_TRUE(shows(kReturnPrompt));
  EXPECT_EQ(Slurp(emuLog()),
            run("ULTRASND", "MEGAEM.EXE", {}, " ", "QORM") + run("ULTRASND", "EMUSET.EXE", {"-mt"}, " -mt", "QORM"));
  // The prompt's key is spent on it: Enter does not also press the focused
  // MT-32 button again.
  keys("Enter");
  ASSERT_TRUE(shows(kEmulatorsMark));

  // Esc presses nothing here.
  keys("Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_NE(pane().find(kEmulatorsMark), std::string::npos);
  EXPECT_EQ(Runs(), 2u) << "a key meant for the prompt ran the programs again";
  exitAndExpectASaneEnd();
}

TEST_F(EmulatorsSession, UltraMidRunsFromTheBatchFileAndTheScreenOpensAgainWith120) {
  installEmulators("ULTRASND");
  startProgram();
  goToEmulators();
  typeVolume("90");
  restartAndWaitForTheMainScreen("M-c", 0);
  EXPECT_EQ(Slurp(emuLog()), run("ULTRASND", "ULTRAMID.EXE", {"-C", "-m90"}, " -C -m90"));
  goToEmulators();
  EXPECT_EQ(volumeBox(), "120  ") << "a fresh load";
  exitAndExpectASaneEnd();
}

TEST_F(EmulatorsSession, SbosRunsItsBatchFileAndReturnToPlayersShowsTheStoredPlayer) {
  installEmulators("ULTRASND");
  startProgram();
  goToEmulators();
  restartAndWaitForTheMainScreen("M-d", 0);
  EXPECT_EQ(Slurp(emuLog()), run("ULTRASND", "SBOSLOAD.EXE", {}, " "));

  goToEmulators();
  keys("M-r");
  ASSERT_TRUE(shows(kMainScreenMark));
  ASSERT_TRUE(gone(kEmulatorsMark));
  EXPECT_TRUE(shows("(\u2022) GusMOD")) << "the player QORM.DAT names is chosen";
  EXPECT_TRUE(shows("A.MOD")) << "its module directory listed";
  keys("Escape");
  ASSERT_TRUE(sessionEnded());
  expectTerminalSane();
}

// Three restarts in a row, each from a run the previous restart batch started,
// with line 5 of Q$$.BAT longer, then shorter than before: each emulator runs
// once, in order, and the main screen comes back each time.
struct Place {
  const char* name;
  std::string dir;  // DOS directory of the emulators on C:, "" for the root
};

void PrintTo(const Place& p, std::ostream* out) { *out << p.name; }

class RestartChain : public EmulatorsSession, public ::testing::WithParamInterface<Place> {};

TEST_P(RestartChain, EachEmulatorRunsOnceInOrder) {
  const std::string dir = GetParam().dir;
  installEmulators(dir);
  startProgram();
  goToEmulators();
  restartAndWaitForTheMainScreen("M-d", 0);  // SBOS - Load Default
  goToEmulators();
  restartAndWaitForTheMainScreen("M-c", 1);  // UltraMID - Load Cached: a longer line
  goToEmulators();
  restartAndWaitForTheMainScreen("M-s", 2);  // SBOS - Unload: a shorter one
  goToEmulators();
  EXPECT_EQ(Slurp(emuLog()), run(dir, "SBOSLOAD.EXE", {}, " ") +
                                 run(dir, "ULTRAMID.EXE", {"-C", "-m120"}, " -C -m120") +
                                 run(dir, "SBOSLOAD.EXE", {"-F"}, " -F"));
  exitAndExpectASaneEnd();
  EXPECT_EQ(Runs(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Emulators, RestartChain,
    ::testing::Values(Place{"InTheirDirectory", "ULTRASND"},
                      Place{"DeepDirectory", "GRAVIS\\ULTRASND\\DRIVERS\\EMULATE\\V206\\BETA"},
                      Place{"DriveRoot", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Q$$.BAT cannot be written: the message shows over the emulators screen,
// which stays with its volume, nothing runs, and the program goes on until
// the user ends it. The directory is read-only, or a directory stands where
// the file would be. Root writes into a read-only directory anyway, so there
// the session runs as an unprivileged user.
struct Unwritable {
  const char* name;
  bool readOnlyDirectory;
};

void PrintTo(const Unwritable& u, std::ostream* out) { *out << u.name; }

class UnwritableBatch : public EmulatorsSession, public ::testing::WithParamInterface<Unwritable> {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::permissions(c("QORM"), fs::perms::owner_all, fs::perm_options::add, ec);  // so it can be removed
    EmulatorsSession::TearDown();
  }

  static constexpr const char* kUnprivileged = "setpriv --reuid=65534 --regid=65534 --clear-groups --";

  // The words that run the session as a user without rights over the tree's
  // directories, or none when this test does not run as root.
  std::string asUnprivilegedUser() {
    if (geteuid() != 0) return "";
    runCopyWhereThatUserCannotReachTheBuild();
    constexpr auto kOpen = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;  // 0755
    constexpr auto kReadable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read;  // 0644
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      const bool program = (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
      fs::permissions(entry.path(), entry.is_directory() || program ? kOpen : kReadable);
    }
    fs::permissions(root_, kOpen);
    // QORM.DAT itself may be written in place; the logs are the stand-ins'.
    fs::permissions(c("QORM/QORM.DAT"), fs::perms::all);
    std::ofstream(emuLog()).close();
    fs::permissions(emuLog(), fs::perms::all);
    return kUnprivileged;
  }

  // A build under a directory only root may enter (a clone in /root) is out
  // of that user's reach: the session then runs from a copy of it and its
  // program in the test's tree.
  void runCopyWhereThatUserCannotReachTheBuild() {
    const std::string reach = std::string(kUnprivileged) + " test -x " + e2e::ShellWord(QORM_BIN);
    if (std::system(reach.c_str()) == 0) return;
    const fs::path build = fs::path(QORM_BIN).parent_path();
    fs::create_directories(file("bin"));
    for (const char* name : {"qorm", "qorm-program"}) fs::copy_file(build / name, file("bin") / name);
    qormBinary_ = file("bin") / "qorm";
  }

  // Saves of QORM.DAT may fail in the read-only directory too: those messages
  // are not what this test is about, so OK closes each.
  void closeSettingsMessages() {
    constexpr const char* kSettings = "Could not write QORM.DAT";
    for (int i = 0; i < 10 && pane().find(kSettings) != std::string::npos; ++i) {
      keys("Enter");
      gone(kSettings);
    }
  }
};

TEST_P(UnwritableBatch, LeavesTheProgramRunningWithItsScreen) {
  installEmulators("ULTRASND");
  std::string env;
  if (GetParam().readOnlyDirectory) {
    if (geteuid() == 0 && std::system("command -v setpriv >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "setpriv is needed to run as a user a read-only directory binds";
    env = asUnprivilegedUser();
    fs::permissions(c("QORM"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  } else {
    fs::create_directories(c("QORM/Q$$.BAT"));
  }
  startSession(c("QORM"), env);
  ASSERT_TRUE(shows(kMainScreenMark));
  closeSettingsMessages();
  goToEmulators();
  typeVolume("77");
  keys("M-c");
  ASSERT_TRUE(shows("Could not write Q$$.BAT"));
  keys("Enter");
  ASSERT_TRUE(gone("Could not write Q$$.BAT"));
  EXPECT_TRUE(shows(kEmulatorsMark));
  EXPECT_EQ(volumeBox(), "77   ");
  EXPECT_EQ(Runs(), 0u) << "nothing ran";
  EXPECT_EQ(paneWithHistory().find(kEndMark), std::string::npos) << "the session ended";

  keys("M-r");
  ASSERT_TRUE(shows(kMainScreenMark));
  closeSettingsMessages();
  keys("Escape");  // the exit cannot write its Q$$.BAT either, says so and ends
  closeSettingsMessages();
  ASSERT_TRUE(shows("Could not write Q$$.BAT"));
  keys("Enter");
  ASSERT_TRUE(sessionEnded());
  expectTerminalSane();
}

INSTANTIATE_TEST_SUITE_P(Emulators, UnwritableBatch,
                         ::testing::Values(Unwritable{"ReadOnlyDirectory", true},
                                           Unwritable{"DirectoryInItsPlace", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An emulator that ends inside a control string it opened: the restarted
// program's screen is not swallowed as the string's text.
TEST_F(EmulatorsSession, EmulatorLeavingAControlStringOpenDoesNotHideTheRestartedProgram) {
  installEmulators("ULTRASND");
  write(c("ULTRASND/ULTRAMID.EXE"),
        "#!/bin/sh\necho run:ULTRAMID.EXE >>" + e2e::ShellWord(emuLog()) + "\nprintf '\\033Popen'\n", true);
  startProgram();
  goToEmulators();
  restartAndWaitForTheMainScreen("M-u", 0);
  exitAndExpectASaneEnd();
}

}  // namespace
