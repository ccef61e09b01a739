// How the interpreter decides to run a program file: the kinds by name, bytes
// and execute bit, which words find which file, and what a program that
// cannot start leaves on the screen.
#include "platform/run/run.h"

#include <gtest/gtest.h>

#include "platform/shell/shell.h"
#include "shell/temp_drive.h"

namespace {

using run::ProgramKind;
using testing_drive::CaptureStdout;
using testing_drive::TempDrives;

// The literal is in two pieces because a hex escape takes in each hex digit that follows, and the
// E of ELF is one.
const std::string kElf = std::string(
    "\x7f"
    "ELF\x02\x01\x01",
    7);
// Run for real by the last test, which looks for "ran" in the captured output.
const std::string kScript = "#!/bin/sh\necho ran\n";

class ProgramKindTest : public ::testing::Test {
 protected:
  // These variables belong to the whole process, so they are cleared before each test: neither the
  // caller's desktop session nor the QORM_DOSBOX that the last test sets reaches another one.
  void SetUp() override {
    unsetenv("QORM_DOSBOX");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
  }
  TempDrives drives_;
};

// The extension is looked at before the bytes: a .BAT is a batch file even with an ELF head. ELF
// or #! bytes make a host program, which then needs the execute bit; for MZ bytes in an .EXE the
// bit makes no difference. A .COM has no signature, so the single byte C3 is enough, but an empty
// one is not runnable. The extension is that of the last path component, so C:\MODS.COM\SONG has
// none.
TEST_F(ProgramKindTest, KindFollowsTheNameTheFirstBytesAndTheExecuteBit) {
  struct Case {
    const char* name;
    // A row written as a plain literal ends at its first zero byte, so the MZ heads here are three
    // bytes long.
    std::string head;
    bool executable;
    ProgramKind kind;
  };
  // clang-format off
  const Case cases[] = {
      {"PLAYER.EXE", kElf, true, ProgramKind::kHost},
      {"PLAYER.EXE", kScript, true, ProgramKind::kHost},
      {"PLAYER.COM", kScript, true, ProgramKind::kHost},
      {"C:\\USR\\BIN\\XMP", kElf, true, ProgramKind::kHost},
      {"PLAYER.EXE", kElf, false, ProgramKind::kNoExecuteBit},
      {"C:\\USR\\BIN\\XMP", kScript, false, ProgramKind::kNoExecuteBit},
      {"DMP.EXE", "MZ\x90\x00", false, ProgramKind::kDos},
      {"dmp.exe", "MZ\x90\x00", true, ProgramKind::kDos},
      {"OLD.EXE", "ZM\x90\x00", false, ProgramKind::kDos},
      {"GUSDRAM.COM", "\xb4\x4c\xcd\x21", false, ProgramKind::kDos},
      {"C:\\DIR.X\\TINY.COM", "\xc3", false, ProgramKind::kDos},
      {"EMPTY.COM", "", true, ProgramKind::kNotRunnable},
      {"TEXT.EXE", "text", true, ProgramKind::kNotRunnable},
      {"C:\\DOS\\DMP", "MZ\x90\x00", true, ProgramKind::kNotRunnable},  // DOS needs the extension
      {"C:\\MODS.COM\\SONG", "M.K.", false, ProgramKind::kNotRunnable},
      {"SBOS.BAT", "@echo off", false, ProgramKind::kBatch},
      {"ELF.BAT", kElf, true, ProgramKind::kBatch},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(run::classifyProgram(c.name, c.head, c.executable), c.kind)
        << c.name << " executable " << c.executable;
}

TEST_F(ProgramKindTest, WordsFindTheFileAsDosDoesAndHostProgramsByTheirPath) {
  drives_.write('C', "USR/BIN/XMP", kScript, true);
  drives_.write('C', "USR/BIN/NOEXEC", kScript, false);
  // The execute bit alone does not make a program: without an extension, neither this text nor the
  // MZ file below is found.
  drives_.write('C', "USR/BIN/README", "text", true);
  drives_.write('C', "USR/BIN/DOSPROG", "MZ\x90\x00", true);
  drives_.write('C', "GUS/DMP.EXE", "MZ\x90\x00");
  drives_.write('C', "GUS/GUSDRAM.COM", "\xb4\x4c\xcd\x21");
  // The same script under both names, so that only the path reported tells which of the two was
  // chosen.
  drives_.write('C', "GUS/TOOL", kScript, true);
  drives_.write('C', "GUS/TOOL.EXE", kScript, true);
  drives_.write('C', "GUS/SBOS.BAT", "@echo off\r\n");
  struct Case {
    const char* word;
    std::optional<ProgramKind> kind;  // nothing: "Bad command or file name"
    const char* dosPath;
  };
  // clang-format off
  const Case cases[] = {
      {"C:\\USR\\BIN\\XMP", ProgramKind::kHost, "C:\\USR\\BIN\\XMP"},
      {"c:\\usr\\bin\\xmp", ProgramKind::kHost, "C:\\USR\\BIN\\XMP"},
      {"USR\\BIN\\XMP", ProgramKind::kHost, "C:\\USR\\BIN\\XMP"},
      {"C:\\USR\\BIN\\NOEXEC", ProgramKind::kNoExecuteBit, "C:\\USR\\BIN\\NOEXEC"},
      {"C:\\USR\\BIN\\README", std::nullopt, ""},
      {"C:\\USR\\BIN\\DOSPROG", std::nullopt, ""},
      {"C:\\GUS\\DMP", ProgramKind::kDos, "C:\\GUS\\DMP.EXE"},
      {"C:\\GUS\\DMP.EXE", ProgramKind::kDos, "C:\\GUS\\DMP.EXE"},
      {"C:\\GUS\\GUSDRAM", ProgramKind::kDos, "C:\\GUS\\GUSDRAM.COM"},
      {"C:\\GUS\\TOOL", ProgramKind::kHost, "C:\\GUS\\TOOL.EXE"},  // DOS's extensions first
      {"C:\\GUS\\SBOS", ProgramKind::kBatch, "C:\\GUS\\SBOS.BAT"},
      {"C:\\GUS\\NONE", std::nullopt, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::optional<shell::ProgramFile> p = shell::findProgram(c.word);
    ASSERT_EQ(p.has_value(), c.kind.has_value()) << c.word;
    // Rows that expect nothing pass the assertion above with an empty result, which must not be
    // dereferenced.
    if (!p) continue;
    EXPECT_EQ(p->kind, *c.kind) << c.word;
    EXPECT_EQ(p->dosPath, c.dosPath) << c.word;
  }

  // A bare name keeps DOS's rules, in the current directory and on PATH.
  ASSERT_TRUE(dos::changeDir("C:\\USR\\BIN").ok());
  EXPECT_FALSE(shell::findProgram("XMP")) << "in the current directory";
  // Copied into a string, because the pointer getenv returns may not outlast the setenv below. The
  // checks in between do not end the test, so PATH is put back even when one fails.
  const std::string hostPath = std::getenv("PATH");
  setenv("PATH", (hostPath + ";C:\\USR\\BIN").c_str(), 1);
  EXPECT_FALSE(shell::findProgram("XMP")) << "on PATH";
  setenv("PATH", hostPath.c_str(), 1);
}

// "Failed" means that the program never started, not that it ended badly: FAILS.EXE exits with 3
// and still counts as started.
TEST_F(ProgramKindTest, AProgramThatCannotStartSaysWhyAndIsReportedAsNotStarted) {
  drives_.write('C', "USR/BIN/XMP", kScript, true);
  drives_.write('C', "USR/BIN/NOEXEC", kScript, false);
  drives_.write('C', "GUS/TEXT.EXE", "text", true);
  drives_.write('C', "GUS/DMP.EXE", "MZ\x90\x00");
  drives_.write('C', "GUS/FAILS.EXE", "#!/bin/sh\nexit 3\n", true);
  // Its #! line and execute bit pass for a host program, so the failure comes only when it is
  // started. That is why its message carries the host path and the system's error text.
  drives_.write('C', "GUS/NOINTERP.EXE", "#!/no/such/interpreter\n", true);
  struct Case {
    const char* line;
    // A string and not a literal, since one row builds its text from the temporary tree's host
    // path.
    std::string out;
    bool failed;
  };
  // clang-format off
  const Case cases[] = {
      {"C:\\USR\\BIN\\XMP -q", "ran\n", false},
      {"C:\\GUS\\FAILS", "", false},  // it started: its exit code is its own
      {"C:\\USR\\BIN\\NOEXEC", "Cannot run C:\\USR\\BIN\\NOEXEC: the host file is not marked executable (chmod +x)\r\n",
       true},
      {"C:\\GUS\\TEXT", "Cannot run C:\\GUS\\TEXT.EXE: it is not a program this host can run\r\n", true},
      {"C:\\GUS\\NOINTERP", "Cannot run " + drives_.host('C', "GUS/NOINTERP.EXE").string() +
                                 ": No such file or directory\r\n",
       true},
      {"XMP", "Bad command or file name\r\n", true},
      {"C:\\GUS\\DMP.EXE C:\\MODS\\A.MOD", "C:\\GUS\\DMP.EXE is a DOS program; install dosbox to run it\r\n", true},
  };
  // clang-format on
  setenv("QORM_DOSBOX", "", 1);
  const std::string hostPath = std::getenv("PATH");
  // The scripts still run with this PATH: their #! line names /bin/sh in full, and echo and exit
  // are built into the shell.
  setenv("PATH", "/nonexistent", 1);  // no dosbox to be found
  for (const Case& c : cases) {
    // A new interpreter for each row, so the flag read below can only come from this line.
    shell::Interpreter interpreter;
    CaptureStdout capture;
    interpreter.runLine(c.line);
    // text() puts the real stdout back before the comparison, so a failure message is printed
    // there and not into the capture.
    EXPECT_EQ(capture.text(), c.out) << c.line;
    EXPECT_EQ(interpreter.programFailedToStart(), c.failed) << c.line;
  }
  // SetUp does not reset PATH, so without this line later tests in the same process would run with
  // the unusable one.
  setenv("PATH", hostPath.c_str(), 1);
}

}  // namespace
