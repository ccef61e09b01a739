// The batch-file restart for real: build/qorm's session runs the probe as the
// program (QORM_PROGRAM_STANDIN); its first run ends through
// RunBatchAndRestart, the session's interpreter takes "Q$$.BAT" and Enter from
// the keyboard buffer, runs the emulator from the batch file, and the batch
// file's last line starts the probe again, which ends through ExitProgram.
#include <ostream>
#include <string>

#include "tmux_pane.h"

namespace {

using e2e::Slurp;
namespace fs = std::filesystem;

struct RestartCase {
  const char* name;
  std::string program, arguments;
  std::string batchStart;  // Q$$.BAT as the emulator finds it, up to its last line
};

// clang-format off
const RestartCase kCases[] = {
    {"ResidentProgram", "C:\\EMU\\ULTRAMID.EXE", "-F",
     "@echo off\r\ncls\r\nC:\r\nCD\\EMU\r\nC:\\EMU\\ULTRAMID.EXE -F\r\nD:\r\nCD\\QORM\r\n"},
    // A batch program in a root: CALLed, so the interpreter comes back to
    // Q$$.BAT for the lines that start the program again.
    {"BatchProgramInARoot", "C:\\SBOS.BAT", "",
     "@echo off\r\ncls\r\nC:\r\nCD\\\r\nCALL C:\\SBOS.BAT \r\nD:\r\nCD\\QORM\r\n"},
};
// clang-format on

void PrintTo(const RestartCase& k, std::ostream* out) { *out << k.name; }

class RestartCycle : public e2e::SessionPane, public ::testing::WithParamInterface<RestartCase> {
 protected:
  // The stand-ins: ULTRAMID.EXE itself, or SBOS.BAT running a stand-in loader,
  // each copying Q$$.BAT while it runs. Returns what the emulator's log must hold.
  std::string arrangeEmulator(const RestartCase& k) {
    const fs::path batch = d("QORM/Q$$.BAT");
    if (k.program == "C:\\SBOS.BAT") {
      write(c("SBOS.BAT"), "@ECHO OFF\r\nC:\\EMU\\SBOSLOAD.EXE /RESIDENT\r\n");
      standIn(c("EMU/SBOSLOAD.EXE"), file("emu.log"), batch, file("batch.seen"));
      return "run:SBOSLOAD.EXE\narg:/RESIDENT\ncwd:" + (root_ / "c").string() +
             "\ncmdline:C:\\EMU\\SBOSLOAD.EXE /RESIDENT\n";
    }
    standIn(c("EMU/ULTRAMID.EXE"), file("emu.log"), batch, file("batch.seen"));
    return "run:ULTRAMID.EXE\narg:-F\ncwd:" + c("EMU").string() + "\ncmdline:C:\\EMU\\ULTRAMID.EXE -F\n";
  }
};

TEST_P(RestartCycle, EmulatorRunsFromTheBatchFileAndTheProgramComesBack) {
  const RestartCase& k = GetParam();
  fs::create_directories(d("QORM"));
  write(d("QORM/Q$$.BAT"), "left over from an earlier run\r\n");
  const std::string emulatorLog = arrangeEmulator(k);

  startSession(d("QORM"), "QORM_PROGRAM_STANDIN=" + e2e::ShellWord(PROBE_BIN) + " QORM_PROBE_PROGRAM=" + e2e::ShellWord(k.program) + " QORM_PROBE_ARGS=" + e2e::ShellWord(k.arguments),
               "--here");
  ASSERT_TRUE(sessionEnded());

  const std::string seen = Slurp(file("batch.seen"));
  EXPECT_EQ(seen.substr(0, k.batchStart.size()), k.batchStart);
  EXPECT_TRUE(seen.ends_with("\r\nQORM.EXE /NOSCREEN\r\n"));
  EXPECT_EQ(Slurp(file("emu.log")), emulatorLog);
  // Started twice, both times back in D:\QORM; the second time by the batch file.
  EXPECT_EQ(Slurp(d("QORM/PROBE.LOG")), "run 1 in D:\\QORM args:\nrun 2 in D:\\QORM args: /NOSCREEN\n");
  EXPECT_EQ(Slurp(d("QORM/Q$$.BAT")), "\r\n");
  const std::string shown = stream();
  EXPECT_NE(shown.find("Restart probe, run 2"), std::string::npos) << "the second run drew nothing";
  EXPECT_EQ(shown.find("Batch file missing"), std::string::npos);
  EXPECT_EQ(shown.find("Bad command or file name"), std::string::npos);
  expectTerminalSane();
}

// Restarts issued from runs that the restart batch itself started: each new
// Q$$.BAT is read on at the old one's end by the interpreter that ran the old
// one, whatever the lengths of their lines. Each emulator runs once, in order.
TEST_F(RestartCycle, RestartsFromRestartedRunsEachRunTheirEmulatorOnce) {
  fs::create_directories(d("QORM"));
  write(c("SBOS.BAT"), "@ECHO OFF\r\nC:\\EMU\\SBOSLOAD.EXE /RESIDENT\r\n");
  standIn(c("EMU/SBOSLOAD.EXE"), file("emu.log"));
  standIn(c("EMU/ULTRAMID.EXE"), file("emu.log"));
  const std::string longArguments = "-C -m" + std::string(90, '1');
  startSession(d("QORM"), "QORM_PROGRAM_STANDIN=" + e2e::ShellWord(PROBE_BIN) + " QORM_PROBE_PROGRAM=" + e2e::ShellWord("C:\\SBOS.BAT|C:\\EMU\\ULTRAMID.EXE|C:\\SBOS.BAT") + " QORM_PROBE_ARGS=" + e2e::ShellWord("|" + longArguments + "|"),
               "--here");
  ASSERT_TRUE(sessionEnded());

  const std::string sbos = "run:SBOSLOAD.EXE\narg:/RESIDENT\ncwd:" + (root_ / "c").string() +
                           "\ncmdline:C:\\EMU\\SBOSLOAD.EXE /RESIDENT\n";
  const std::string ultramid = "run:ULTRAMID.EXE\narg:-C\narg:-m" + std::string(90, '1') + "\ncwd:" +
                               c("EMU").string() + "\ncmdline:C:\\EMU\\ULTRAMID.EXE " + longArguments + "\n";
  EXPECT_EQ(Slurp(file("emu.log")), sbos + ultramid + sbos);
  EXPECT_EQ(Slurp(d("QORM/PROBE.LOG")),
            "run 1 in D:\\QORM args:\nrun 2 in D:\\QORM args: /NOSCREEN\n"
            "run 3 in D:\\QORM args: /NOSCREEN\nrun 4 in D:\\QORM args: /NOSCREEN\n");
  EXPECT_EQ(Slurp(d("QORM/Q$$.BAT")), "\r\n");
  const std::string shown = stream();
  EXPECT_EQ(shown.find("Batch file missing"), std::string::npos);
  EXPECT_EQ(shown.find("Bad command or file name"), std::string::npos);
  expectTerminalSane();
}

INSTANTIATE_TEST_SUITE_P(Session, RestartCycle, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
