// Locating the programs with the real program in tmux: the first start
// without QORM.DAT searches two drives for stand-ins and plays through the
// GusMOD it found; the manual entry refuses a mistyped path; Esc stops the
// search of a large tree.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e_session/qorm_files.h"
#include "e2e_session/tmux_pane.h"

namespace {

using e2e::ScreenImage;
using e2e::Slurp;
using e2e::kMainScreenMark;
namespace fs = std::filesystem;

constexpr const char* kLocateTitle = "Locate Emulators/Players";
constexpr const char* kResultTitle = "QORM will be using the following files:";

// The twelve programs in slot order, each with where the stand-in goes.
struct Placed {
  const char* name;
  const char* where;  // "c/..." or "d/..."
  const char* dosPath;
};
// clang-format off
const std::vector<Placed> kPrograms = {
    {"MEGAEM.EXE", "c/ULTRASND/MEGAEM.EXE", "C:\\ULTRASND\\MEGAEM.EXE"},
    {"EMUSET.EXE", "c/ULTRASND/EMUSET.EXE", "C:\\ULTRASND\\EMUSET.EXE"},
    {"ULTRAMID.EXE", "c/ULTRASND/ULTRAMID.EXE", "C:\\ULTRASND\\ULTRAMID.EXE"},
    {"SBOS.BAT", "d/SBOS/SBOS.BAT", "D:\\SBOS\\SBOS.BAT"},
    {"DMP.EXE", "c/GUS/DMP/DMP.EXE", "C:\\GUS\\DMP\\DMP.EXE"},
    {"P669.EXE", "d/PLAYERS/P669.EXE", "D:\\PLAYERS\\P669.EXE"},
    {"METAL.EXE", "d/PLAYERS/METAL.EXE", "D:\\PLAYERS\\METAL.EXE"},
    {"PLAYMIDI.EXE", "d/PLAYERS/MIDI/PLAYMIDI.EXE", "D:\\PLAYERS\\MIDI\\PLAYMIDI.EXE"},
    {"ULTRINIT.EXE", "c/ULTRASND/ULTRINIT.EXE", "C:\\ULTRASND\\ULTRINIT.EXE"},
    {"GUSDRAM.COM", "c/ULTRASND/GUSDRAM.COM", "C:\\ULTRASND\\GUSDRAM.COM"},
    {"FARPLAY.EXE", "d/FAR/FARPLAY.EXE", "D:\\FAR\\FARPLAY.EXE"},
    {"GUSMOD.EXE", "d/PLAYERS/GUSMOD/GUSMOD.EXE", "D:\\PLAYERS\\GUSMOD\\GUSMOD.EXE"},
};
// clang-format on

class LocateSession : public e2e::SessionPane {
 protected:
  void SetUp() override {
    SessionPane::SetUp();
    if (IsSkipped()) return;
    write(c("QORM/QORM1.DAT"), ScreenImage("SPLASH-E2E-LOCATE"));
    write(c("QORM/QORM4.DAT"), ScreenImage("ABOUT-E2E-LOCATE"));
  }

  fs::path host(const std::string& where) const { return root_ / where; }
  fs::path log() const { return file("players.log"); }
  fs::path record() const { return c("QORM/QORM.DAT"); }

  void placeAllTwelve() {
    for (const Placed& p : kPrograms) standIn(host(p.where), log());
  }

  // wrapper: a command QORM runs under ("taskset -c 0"), or none.
  void startWithoutRecord(const std::string& wrapper = "") {
    ASSERT_FALSE(fs::exists(record()));
    startSession(c("QORM"), wrapper, "--here");
    ASSERT_TRUE(shows(kLocateTitle));
    ASSERT_TRUE(shows("Start Searching"));
  }

  std::string storedField(int field) {
    return Slurp(record()).substr(static_cast<size_t>(field) * 64, 64);
  }
};

TEST_F(LocateSession, FirstStartFindsTheStandInsOnTwoDrivesAndPlaysThroughGusMod) {
  placeAllTwelve();
  write(c("QORM/SONG.MOD"), "module");
  startWithoutRecord();
  keys("Enter");  // &Start Searching has the focus
  ASSERT_TRUE(shows(kResultTitle));
  for (const Placed& p : kPrograms) EXPECT_TRUE(shows(p.dosPath)) << p.dosPath;
  // One a line, in slot order.
  const std::string screen = pane();
  for (size_t i = 1; i < kPrograms.size(); ++i)
    EXPECT_LT(screen.find(kPrograms[i - 1].dosPath), screen.find(kPrograms[i].dosPath)) << kPrograms[i].name;
  keys("Enter");
  ASSERT_TRUE(dismissNativeOffer());
  ASSERT_TRUE(shows(kMainScreenMark));
  EXPECT_EQ(fs::file_size(record()), 2306u);

  // GusMOD is the sixth player: into the frame, five down, then play the module.
  keys("M-c");
  for (int i = 0; i < 5; ++i) keys("Down");
  ASSERT_TRUE(waitFor([&] { return Slurp(record()).substr(2304, 2) == std::string("\x05\x00", 2); }));
  ASSERT_TRUE(shows("SONG.MOD"));
  keys("M-p");
  ASSERT_TRUE(waitFor([&] { return Slurp(log()).find("run:GUSMOD.EXE") != std::string::npos; })) << Slurp(log());
  EXPECT_NE(Slurp(log()).find("arg:" + c("QORM/SONG.MOD").string()), std::string::npos) << Slurp(log());
}

TEST_F(LocateSession, ManualEntryRefusesAMistypedPathAndKeepsTheFocus) {
  standIn(c("GUS/DMP.EXE"), log());
  startWithoutRecord();
  keys("M-e");
  ASSERT_TRUE(shows("Manual Input"));
  ASSERT_TRUE(shows("MEGAEM Path:"));
  type("C:\\GUS\\DMPP.EXE");  // Enter tests the row
  ASSERT_TRUE(shows("C:\\GUS\\DMPP.EXE does not exist!"));
  keys("Enter");
  ASSERT_TRUE(gone("does not exist!"));
  // The cursor is still in row 0's box (screen row 2, after the text).
  EXPECT_EQ(paneFormat("#{cursor_y}"), "2");
  keys("BSpace BSpace BSpace BSpace BSpace BSpace");
  ASSERT_TRUE(shows("Path: C:\\GUS\\DM "));
  tmux("send-keys -t e2e -l P.EXE");
  ASSERT_TRUE(shows("Path: C:\\GUS\\DMP.EXE "));
  keys("Enter");  // passes now: the focus moves on to row 1
  EXPECT_TRUE(waitFor([&] { return paneFormat("#{cursor_y}") == "3"; }));
  keys("Escape");
  ASSERT_TRUE(shows(kMainScreenMark));
}

TEST_F(LocateSession, EscStopsTheSearchOfALargeTreeAndKeepsWhatWasFound) {
  // About 30,000 directories; GUSMOD.EXE in the last one.
  standIn(c("MEGAEM.EXE"), log());
  for (int a = 0; a < 30; ++a)
    for (int b = 0; b < 30; ++b)
      for (int k = 0; k < 30; ++k)
        fs::create_directories(c(std::to_string(a).insert(0, 1, 'T')) / std::to_string(b).insert(0, 1, 'U') /
                               std::to_string(k).insert(0, 1, 'V'));
  standIn(c("T9/U9/V9/GUSMOD.EXE"), log());
  // On one core, with Esc right behind Start Searching (seen at the status
  // line's first drawing): on all of them the walk would be through the tree
  // before the first look at the keys.
  startWithoutRecord("taskset -c 0");
  keys("Enter Escape");
  ASSERT_TRUE(shows(kResultTitle));
  EXPECT_TRUE(shows("C:\\MEGAEM.EXE"));
  EXPECT_EQ(pane().find("GUSMOD"), std::string::npos);
  keys("Enter");
  ASSERT_TRUE(dismissNativeOffer());
  ASSERT_TRUE(shows(kMainScreenMark));
  EXPECT_EQ(storedField(0).substr(0, 13), "C:\\MEGAEM.EXE");
  EXPECT_EQ(storedField(29), std::string(64, '\0'));  // not found before the stop: left as it was
}

}  // namespace
