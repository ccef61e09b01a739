// QORM's own scratch files, Q$$.BAT and QORM$$$$.$$$, are made anew by the
// program and never written through a symbolic link that stands at their
// name: planted in the start directory while QORM runs (as links that lead
// nowhere, out of the drives, and to files outside them), they leave the
// outside untouched, and the SBOS restart and the DMP queue play work.
#include <string>

#include "qorm_files.h"
#include "tmux_pane.h"

namespace {

using e2e::Record;
using e2e::ScreenImage;
using e2e::Slurp;
using e2e::kEmulatorsMark;
using e2e::kMainScreenMark;
namespace fs = std::filesystem;

constexpr int kSbosPath = 3, kDmpPath = 4, kDmpDefaultDir = 5, kModuleDirectory = 35;

class ScratchFiles : public e2e::SessionPane {
 protected:
  void SetUp() override {
    SessionPane::SetUp();
    if (IsSkipped()) return;
    write(c("QORM/QORM1.DAT"), ScreenImage("SPLASH-E2E-SCRATCH"));
    write(c("MODS/A.MOD"), "module");
    standIn(c("GUS/DMP.EXE"), file("dmp.log"), c("QORM/QORM$$$$.$$$"), file("queue.copy"));
    standIn(c("ULTRASND/SBOSLOAD.EXE"), file("emu.log"));
    write(c("ULTRASND/SBOS.BAT"), "@ECHO OFF\r\nC:\\ULTRASND\\SBOSLOAD.EXE %1\r\n");
    write(c("QORM/QORM.DAT"), Record({{kSbosPath, "C:\\ULTRASND\\SBOS.BAT"},
                                      {kDmpPath, "C:\\GUS\\DMP.EXE"},
                                      {kDmpDefaultDir, "C:\\MODS"},
                                      {kModuleDirectory, "C:\\MODS"}}));
    fs::create_directories(file("outside"));
    write(file("outside/KEEP.BAT"), "outside batch");
    write(file("outside/KEEP.LST"), "outside list");
  }

  // A link at a scratch file's name in the start directory, planted now.
  void plant(const std::string& name, const fs::path& to) {
    fs::remove(c("QORM") / name);
    fs::create_symlink(to, c("QORM") / name);
  }

  // The directory outside the drives holds its two files as they were, and nothing else.
  void expectOutsideUntouched() {
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(file("outside"))) ++entries;
    EXPECT_EQ(entries, 2u);
    EXPECT_EQ(Slurp(file("outside/KEEP.BAT")), "outside batch");
    EXPECT_EQ(Slurp(file("outside/KEEP.LST")), "outside list");
  }

  void expectRegularFile(const std::string& name) {
    EXPECT_FALSE(fs::is_symlink(c("QORM") / name)) << name << " is still a link";
    EXPECT_TRUE(fs::is_regular_file(c("QORM") / name)) << name;
  }

  // Space on the first module of the file list queues it; Alt+P plays the queue with DMP.
  void playTheQueueWithDmp(size_t runsBefore) {
    keys("M-c");
    for (int i = 0; i < 5; ++i) keys("BTab");
    keys("Home Space");
    ASSERT_TRUE(waitFor([&] { return row(20).find("A.MOD") != std::string::npos ||
                                     row(21).find("A.MOD") != std::string::npos; }))
        << "not queued:\n"
        << pane();
    keys("M-p");
    ASSERT_TRUE(waitFor([&] { return Runs(file("dmp.log")) > runsBefore; })) << "DMP did not run:\n"
                                                                             << pane();
    ASSERT_TRUE(shows(kMainScreenMark));
  }

  size_t Runs(const fs::path& log) {
    const std::string text = Slurp(log);
    size_t n = 0;
    for (size_t at = text.find("run:"); at != std::string::npos; at = text.find("run:", at + 1)) ++n;
    return n;
  }
};

TEST_F(ScratchFiles, LinksPlantedAtTheirNamesAreReplacedAndTheOutsideIsUntouched) {
  startSession(c("QORM"), "");
  ASSERT_TRUE(shows(kMainScreenMark));
  const std::string queued = "C:\\MODS\\A.MOD       \r\n";

  // A queue list link that leads nowhere, out of the drives.
  plant("QORM$$$$.$$$", file("outside/NEW.LST"));
  ASSERT_NO_FATAL_FAILURE(playTheQueueWithDmp(0));
  EXPECT_EQ(Slurp(file("queue.copy")), queued) << "DMP read the list QORM made";
  expectRegularFile("QORM$$$$.$$$");
  expectOutsideUntouched();

  // One that leads to a file outside the drives.
  plant("QORM$$$$.$$$", file("outside/KEEP.LST"));
  fs::remove(file("queue.copy"));
  ASSERT_NO_FATAL_FAILURE(playTheQueueWithDmp(1));
  EXPECT_EQ(Slurp(file("queue.copy")), queued);
  expectOutsideUntouched();

  // The restart batch file, a link that leads nowhere, for SBOS - Load Default.
  plant("Q$$.BAT", file("outside/NEW.BAT"));
  keys("M-g");
  ASSERT_TRUE(shows(kEmulatorsMark));
  keys("M-d");
  ASSERT_TRUE(waitFor([&] { return Runs(file("emu.log")) == 1; })) << "SBOS did not run:\n"
                                                                   << pane();
  ASSERT_TRUE(shows(kMainScreenMark)) << "the program did not start again";
  EXPECT_NE(Slurp(file("emu.log")).find("run:SBOSLOAD.EXE"), std::string::npos);
  expectOutsideUntouched();

  // And a link to a file outside when the program ends and leaves its one-line batch.
  plant("Q$$.BAT", file("outside/KEEP.BAT"));
  keys("M-x");
  ASSERT_TRUE(sessionEnded());
  expectRegularFile("Q$$.BAT");
  EXPECT_EQ(Slurp(c("QORM/Q$$.BAT")), "\r\n");
  expectOutsideUntouched();
  expectTerminalSane();
}

}  // namespace
