// The demo tree ./run.sh starts QORM in, made by scripts/make-demo.sh into a
// temporary drive C:: the settings its QORM.DAT holds, and the real program
// in tmux on it as a user tries it: the main screen, a queue played by the
// demo's DMP stand-in, the custom player Tracker, the card's utilities, every
// button of the emulators screen, the first start's search, and the real xmp
// offered as a player.
#include <sys/stat.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "config/config.h"
#include "tmux_pane.h"

namespace {

using config::Field;
using e2e::ShellWord;
using e2e::Slurp;
using e2e::kMainScreenMark;
using e2e::kEmulatorsMark;
using e2e::kReturnPrompt;
namespace fs = std::filesystem;

constexpr const char* kStandInPrompt = "press a key (or wait two seconds)";
// A key that means nothing on QORM's screens, for a stand-in's "press a key".
constexpr const char* kNeutralKey = "q";

// The twelve programs the demo provides, where its QORM.DAT names them (and
// where the first start's search finds them).
struct Program {
  Field field;
  const char* path;
};
// clang-format off
const Program kPrograms[] = {
    {config::MegaEmPath, "C:\\ULTRASND\\MEGAEM.EXE"},     {config::EmuSetPath, "C:\\ULTRASND\\EMUSET.EXE"},
    {config::UltraMidPath, "C:\\ULTRASND\\ULTRAMID.EXE"}, {config::SbosPath, "C:\\ULTRASND\\SBOS.BAT"},
    {config::DmpPath, "C:\\GUS\\DMP.EXE"},                {config::P669Path, "C:\\GUS\\P669.EXE"},
    {config::MetalPath, "C:\\GUS\\METAL.EXE"},            {config::PlayMidiPath, "C:\\GUS\\PLAYMIDI.EXE"},
    {config::UltrinitPath, "C:\\ULTRASND\\ULTRINIT.EXE"}, {config::GusDramPath, "C:\\ULTRASND\\GUSDRAM.COM"},
    {config::FarPlayPath, "C:\\GUS\\FARPLAY.EXE"},        {config::GusModPath, "C:\\GUS\\GUSMOD.EXE"},
};
// clang-format on

class Demo : public e2e::SessionPane {
 protected:
  // scripts/make-demo.sh with the tree as drive C:; sound says whether the
  // machine can sound (so the tests do not depend on this one's devices).
  void makeDemo(const std::string& options = "", bool sound = true) {
    const fs::path log = file("make-demo.log");
    const std::string cmd = std::string("QORM_DEMO_SOUND=") + (sound ? "yes " : "no ") + ShellWord(MAKE_DEMO) + " " + ShellWord(BUILD_DIR) + " " +
                            ShellWord("--dest=" + c().string()) + " " + options + " >" + ShellWord(log) + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << Slurp(log);
  }

  fs::path host(const std::string& dosPath) const {
    std::string rel = dosPath.substr(3);  // after "C:\"
    for (char& ch : rel)
      if (ch == '\\') ch = '/';
    return c(rel);
  }

  std::string configBytes() { return Slurp(c("QORM/QORM.DAT")); }
  config::ConfigRecord record() {
    config::ConfigRecord r;
    const std::string bytes = configBytes();
    std::memcpy(r.bytes, bytes.data(), std::min(bytes.size(), sizeof r.bytes));
    return r;
  }
  // A field as the program reads it: without its blank fill.
  static std::string value(const config::ConfigRecord& r, Field f) {
    std::string v = r.read(f);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\0')) v.pop_back();
    return v;
  }

  void start() {
    startSession(c("QORM"), "HOME=" + ShellWord(root_.string()));
    ASSERT_TRUE(shows(kMainScreenMark));
  }

  // The line of the pane that starts with text (after blanks), "" when none.
  std::string lineStarting(const std::string& text) {
    std::istringstream lines(pane());
    for (std::string line; std::getline(lines, line);) {
      const size_t at = line.find_first_not_of(' ');
      if (at != std::string::npos && line.compare(at, text.size(), text) == 0) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line.substr(at);
      }
    }
    return "";
  }
  // A stand-in's run shows its name and its arguments and waits; a key lets it end.
  void expectStandIn(const std::string& label, const std::string& arguments) {
    const std::string name = label + " (stand-in)\n";
    ASSERT_TRUE(waitFor([&] {
      const std::string screen = pane();
      const size_t at = screen.find(name);
      return at != std::string::npos && screen.find(kStandInPrompt, at) != std::string::npos;
    })) << label
        << " did not run";
    std::string expected = "arguments: " + arguments;
    while (expected.back() == ' ') expected.pop_back();
    const std::string shown = pane();
    EXPECT_NE(shown.find(name + expected + "\n"), std::string::npos) << shown;
    keys(kNeutralKey);
  }

  // Into the file list: the player frame, then Shift+Tab past the other controls.
  void focusTheFileList() {
    keys("M-c");
    for (int i = 0; i < 5; ++i) keys("BTab");
  }
  bool queueHolds(const std::string& name) {
    for (int r = 20; r <= 23; ++r)
      if (row(r).find(name) != std::string::npos) return true;
    return false;
  }
  // Alt+C to the chosen player, then Down to the one `downs` below it.
  void choosePlayer(int downs, const std::string& name) {
    keys("M-c");
    for (int i = 0; i < downs; ++i) keys("Down");
    ASSERT_TRUE(shows("(\u2022) " + name));
  }

  void expectAnOrderlyEnd() {
    ASSERT_TRUE(sessionEnded());
    EXPECT_EQ(exitStatus(), 0);
    const std::string shown = stream();
    for (const char* fault : {"Bad command or file name", "Could not", "does not exist"})
      EXPECT_EQ(shown.find(fault), std::string::npos) << fault;
    expectTerminalSane();
  }
};

// --- What the tree and its QORM.DAT hold ---------------------------------------

TEST_F(Demo, QormDatNamesTheStandInsOfItsOwnTree) {
  ASSERT_NO_FATAL_FAILURE(makeDemo());
  ASSERT_EQ(configBytes().size(), config::kRecordLength);
  const config::ConfigRecord r = record();
  for (const Program& p : kPrograms) {
    SCOPED_TRACE(p.path);
    EXPECT_EQ(value(r, p.field), p.path);
    struct stat st {};
    ASSERT_EQ(stat(host(p.path).c_str(), &st), 0) << "missing from the tree";
    EXPECT_TRUE(S_ISREG(st.st_mode));
    if (!std::string(p.path).ends_with(".BAT")) {
      EXPECT_TRUE(st.st_mode & S_IXUSR) << "cannot run";
    }
  }
  EXPECT_EQ(value(r, config::Custom1Path), "C:\\GUS\\TRACKER.EXE");
  EXPECT_EQ(value(r, config::Custom1Name), "Tracker");
  EXPECT_EQ(value(r, config::Custom1Switches), "-v");
  EXPECT_EQ(value(r, config::Custom2Path), "") << "no real player without --real-players";
  EXPECT_EQ(r.chosenPlayer(), 0) << "DMP";
  // A directory named is in the tree (none: choosing the player leaves the browser where it is).
  for (const Field f : {config::DmpDefaultDir, config::P669DefaultDir, config::MetalDefaultDir,
                        config::PlayMidiDefaultDir, config::Custom1DefaultDir, config::FarPlayDefaultDir,
                        config::GusModDefaultDir, config::ModuleDirectory}) {
    SCOPED_TRACE(f);
    if (!value(r, f).empty()) {
      EXPECT_TRUE(fs::is_directory(host(value(r, f)))) << value(r, f);
    }
  }
  EXPECT_EQ(value(r, config::DmpDefaultDir), "C:\\MODS");
  EXPECT_EQ(value(r, config::PlayMidiDefaultDir), "C:\\MIDI");
  EXPECT_EQ(value(r, config::ModuleDirectory), "C:\\MODS");
  EXPECT_FALSE(fs::exists(c("USR"))) << "a tree made elsewhere names no real player";
}

TEST_F(Demo, SettingsSurviveTheNextRunAndFreshRemovesThem) {
  ASSERT_NO_FATAL_FAILURE(makeDemo());
  config::ConfigRecord changed = record();
  changed.store(config::Custom1Name, "Mine");
  changed.setChosenPlayer(3);
  const std::string mine(reinterpret_cast<const char*>(changed.bytes), config::kRecordLength);
  write(c("QORM/QORM.DAT"), mine);
  ASSERT_NO_FATAL_FAILURE(makeDemo());
  EXPECT_EQ(configBytes(), mine);
  ASSERT_NO_FATAL_FAILURE(makeDemo("--fresh"));
  EXPECT_FALSE(fs::exists(c("QORM/QORM.DAT")));
  EXPECT_TRUE(fs::exists(c("QORM/QORM1.DAT")));
  EXPECT_TRUE(fs::exists(c("GUS/DMP.EXE")));
}

TEST_F(Demo, RealPlayersAreOfferedAsTheCustomPlayersWhereInstalled) {
  if (!e2e::Installed("xmp") || !e2e::Installed("timidity"))
    GTEST_SKIP() << "xmp and timidity are needed (scripts/install-deps.sh installs them)";
  ASSERT_NO_FATAL_FAILURE(makeDemo("--real-players"));
  const config::ConfigRecord r = record();
  const struct {
    Field field;
    const char* value;
    // clang-format off
  } expected[] = {
      {config::Custom1Path, "C:\\USR\\BIN\\XMP"},      {config::Custom1Name, "XMP"},
      {config::Custom1Switches, ""},                   {config::Custom1DefaultDir, "C:\\TUNES"},
      {config::Custom2Path, "C:\\USR\\BIN\\TIMIDITY"}, {config::Custom2Name, "TiMidity (MIDI)"},
      {config::Custom2Switches, "-in"},                {config::Custom2DefaultDir, "C:\\MIDI"},
      {config::Custom3Path, "C:\\USR\\BIN\\XMP"},      {config::Custom3Name, "XMP to WAV file"},
      {config::Custom3Switches, "--nocmd -o C:\\QORM\\SONG.WAV"},
      {config::Custom3DefaultDir, "C:\\TUNES"},        {config::ModuleDirectory, "C:\\TUNES"},
  };
  // clang-format on
  for (const auto& e : expected) EXPECT_EQ(value(r, e.field), e.value) << "field " << e.field;
  EXPECT_EQ(r.chosenPlayer(), 6) << "XMP";
  EXPECT_EQ(Slurp(file("make-demo.log")).find("no sound device"), std::string::npos);
  for (const char* program : {"xmp", "timidity"}) {
    std::string onPath = e2e::Output(std::string("command -v ") + program);
    onPath = onPath.substr(0, onPath.find('\n'));
    const std::string name = program == std::string("xmp") ? "USR/BIN/XMP" : "USR/BIN/TIMIDITY";
    EXPECT_EQ(fs::canonical(c(name)), fs::canonical(onPath)) << name;
  }
  EXPECT_EQ(fs::directory_iterator(c("TUNES"))->path().filename(), "DEMOTUNE.MOD");
}

// --- QORM on the demo ---------------------------------------------------------------

TEST_F(Demo, TheQueuePlaysWithTheDemoPlayerThenTrackerPlaysTheHighlightedModule) {
  ASSERT_NO_FATAL_FAILURE(makeDemo());
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_TRUE(shows("(\u2022) DMP (MOD Player)"));
  EXPECT_TRUE(shows(" 10 Files"));
  EXPECT_EQ(pane().find("Locate Emulators/Players"), std::string::npos);

  focusTheFileList();
  keys("Home Space Space");
  ASSERT_TRUE(waitFor([&] { return queueHolds("DEMOTUNE.MOD") && queueHolds("ELYSIUM.MOD"); })) << "not queued";
  keys("M-p");
  ASSERT_TRUE(shows("DMP (stand-in)"));
  ASSERT_TRUE(shows(kStandInPrompt));
  // DMP gets its switch and the queue as a list file, which holds both modules.
  EXPECT_TRUE(lineStarting("command line:").starts_with("command line: C:\\GUS\\DMP.EXE -L @C:\\QORM\\"))
      << lineStarting("command line:");
  const std::string shown = pane();
  EXPECT_NE(shown.find("  C:\\MODS\\DEMOTUNE.MOD\n  C:\\MODS\\ELYSIUM.MOD\n" + std::string(kStandInPrompt)),
            std::string::npos)
      << shown;
  keys(kNeutralKey);
  ASSERT_TRUE(shows(kMainScreenMark));
  EXPECT_TRUE(waitFor([&] { return !queueHolds("DEMOTUNE.MOD") && !queueHolds("ELYSIUM.MOD"); }));

  // Tracker lists every file; Play with an empty queue plays the first.
  ASSERT_NO_FATAL_FAILURE(choosePlayer(6, "Tracker"));
  EXPECT_TRUE(shows(" 11 Files"));
  keys("M-p");
  ASSERT_TRUE(shows("Tracker (custom player 1) (stand-in)"));
  ASSERT_TRUE(shows(kStandInPrompt));
  EXPECT_EQ(lineStarting("command line:"), "command line: C:\\GUS\\TRACKER.EXE -v C:\\MODS\\ARCHIVE.ZIP");
  keys(kNeutralKey);
  ASSERT_TRUE(shows(kMainScreenMark));
  keys("Escape");
  expectAnOrderlyEnd();
}

// The card's utilities from the main screen: Check DRAM by Ctrl+C, Initialize
// from the Other menu (tmux sends Ctrl+I as Tab); each waits for a key after.
TEST_F(Demo, UtilitiesRunTheirStandInsAndTheMainScreenComesBack) {
  ASSERT_NO_FATAL_FAILURE(makeDemo());
  ASSERT_NO_FATAL_FAILURE(start());
  const struct {
    const char* keys;
    const char* label;
    const char* arguments;
  } utilities[] = {{"C-c", "GUSDRAM", ""}, {"M-o i", "ULTRINIT", "-l -o -m"}};
  for (const auto& u : utilities) {
    SCOPED_TRACE(u.label);
    keys(u.keys);
    ASSERT_NO_FATAL_FAILURE(expectStandIn(u.label, u.arguments));
    ASSERT_TRUE(shows("Press any key to continue"));
    keys(kNeutralKey);
    ASSERT_TRUE(shows(kMainScreenMark));
  }
  keys("Escape");
  expectAnOrderlyEnd();
}

// Each button of the emulators screen runs the demo's stand-ins (SBOS through
// its batch file): MEGA-EM's come back to this screen, which Return leaves;
// UltraMID's and SBOS's start QORM again at its main screen, and Exit from the
// emulators screen ends it.
struct StandInRun {
  const char* label;
  const char* arguments;
};
struct Button {
  const char* name;
  const char* hotKey;
  std::vector<StandInRun> runs;
  bool restarts;
};

void PrintTo(const Button& b, std::ostream* out) { *out << b.name; }

class DemoEmulators : public Demo, public ::testing::WithParamInterface<Button> {};

TEST_P(DemoEmulators, ButtonRunsItsStandInsAndComesBack) {
  const Button& b = GetParam();
  ASSERT_NO_FATAL_FAILURE(makeDemo());
  ASSERT_NO_FATAL_FAILURE(start());
  keys("M-g");
  ASSERT_TRUE(shows(kEmulatorsMark));
  keys(b.hotKey);
  for (const StandInRun& run : b.runs) ASSERT_NO_FATAL_FAILURE(expectStandIn(run.label, run.arguments));
  if (b.restarts) {
    ASSERT_TRUE(shows(kMainScreenMark)) << "QORM did not start again";
    keys("M-g");
    ASSERT_TRUE(shows(kEmulatorsMark));
    keys("M-x");
  } else {
    ASSERT_TRUE(shows(kReturnPrompt));
    keys(kNeutralKey);
    ASSERT_TRUE(shows(kEmulatorsMark));
    keys("M-r");
    ASSERT_TRUE(shows(kMainScreenMark));
    keys("Escape");
  }
  expectAnOrderlyEnd();
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DemoEmulators,
    ::testing::Values(Button{"MegaEmUnload", "M-m", {{"MEGA-EM", "-F"}}, false},
                      Button{"MegaEmMt32", "M-3", {{"MEGA-EM", ""}, {"EMUSET", "-mt"}}, false},
                      Button{"MegaEmScc1", "M-1", {{"MEGA-EM", ""}, {"EMUSET", ""}}, false},
                      Button{"UltraMidUnload", "M-u", {{"UltraMID", "-F"}}, true},
                      Button{"UltraMidCached", "M-c", {{"UltraMID", "-C -m120"}}, true},
                      Button{"UltraMidNotCached", "M-n", {{"UltraMID", "-m120"}}, true},
                      Button{"SbosUnload", "M-s", {{"SBOS loader", "-F"}}, true},
                      Button{"SbosLoadDefault", "M-d", {{"SBOS loader", ""}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Where nothing can sound, xmp would only fail: the demo chooses "XMP to WAV
// file" instead, and says so (run.sh shows what make-demo.sh says).
TEST_F(Demo, WithoutASoundDeviceTheWavFileIsThePlayerAndTheDemoSaysSo) {
  if (!e2e::Installed("xmp")) GTEST_SKIP() << "xmp is not installed (scripts/install-deps.sh installs it)";
  ASSERT_NO_FATAL_FAILURE(makeDemo("--real-players", false));
  EXPECT_EQ(record().chosenPlayer(), 8) << "XMP to WAV file";
  EXPECT_NE(Slurp(file("make-demo.log")).find("no sound device here"), std::string::npos);
  EXPECT_NE(Slurp(file("make-demo.log")).find("\"XMP to WAV file\""), std::string::npos);
}

// ./run.sh --fresh: the first start's search finds the twelve programs where
// the demo's QORM.DAT would name them, and stores them.
TEST_F(Demo, FirstStartSearchFindsEveryProgramOfTheTree) {
  ASSERT_NO_FATAL_FAILURE(makeDemo("--fresh"));
  startSession(c("QORM"), "", "--here");
  ASSERT_TRUE(shows("Locate Emulators/Players"));
  keys("M-s");
  ASSERT_TRUE(shows("QORM will be using the following files:"));
  const std::string shown = pane();
  for (const Program& p : kPrograms) EXPECT_NE(shown.find(p.path), std::string::npos) << p.path;
  keys("Enter");
  ASSERT_TRUE(dismissNativeOffer());
  ASSERT_TRUE(shows(kMainScreenMark));
  ASSERT_TRUE(waitFor([&] { return configBytes().size() == config::kRecordLength; }));
  const config::ConfigRecord r = record();
  for (const Program& p : kPrograms) EXPECT_EQ(value(r, p.field), p.path);
  keys("Escape");
  expectAnOrderlyEnd();
}

// The demo as ./run.sh makes it where xmp is installed: XMP is chosen in
// C:\TUNES, and "XMP to WAV file" renders the tune into C:\QORM\SONG.WAV.
TEST_F(Demo, XmpToWavFileRendersTheDemoTune) {
  if (!e2e::Installed("xmp")) GTEST_SKIP() << "xmp is not installed (scripts/install-deps.sh installs it)";
  ASSERT_NO_FATAL_FAILURE(makeDemo("--real-players"));
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_TRUE(shows("(\u2022) XMP"));
  EXPECT_TRUE(shows("DEMOTUNE.MOD"));
  EXPECT_TRUE(shows(" 1 Files"));
  ASSERT_NO_FATAL_FAILURE(choosePlayer(2, "XMP to WAV file"));
  keys("M-p");
  ASSERT_NO_FATAL_FAILURE(expectTuneRenderedTo(c("QORM/SONG.WAV")));
  ASSERT_TRUE(shows(kMainScreenMark));
  keys("Escape");
  expectAnOrderlyEnd();
}

}  // namespace
