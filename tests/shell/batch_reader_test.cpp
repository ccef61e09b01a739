// The batch reader asks the host whether a batch file changed only when
// something can have changed it; these are the ways it can, each of which
// must still be seen at the next line, as reopening the file for every line
// would see it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/shell/shell.h"
#include "shell/temp_drive.h"

namespace {

using testing_drive::CaptureStdout;
using testing_drive::TempDrives;

class BatchReader : public ::testing::Test {
 protected:
  void SetUp() override { setenv("PROMPT", "$P$G", 1); }
  void TearDown() override {
    for (const char* v : {"QA", "QB", "QC"}) unsetenv(v);
  }
  std::string run(const std::string& line) {
    CaptureStdout capture;
    shell_.runLine(line);
    return capture.text();
  }
  static void settle() { usleep(80'000); }  // past the file system's clock tick

  TempDrives drives_;
  shell::Interpreter shell_;
};

// The batch file changed by one of its own lines, right after lines that
// change nothing: the line after it is read from the new file, at the old
// offset. (The program case is the restart's: QORM rewrites Q$$.BAT.)
TEST_F(BatchReader, AChangeByTheBatchsOwnLineIsSeenAtTheNextLine) {
  const std::string head = "@echo off\r\nSET QA=1\r\nREM quiet\r\n";
  struct Case {
    const char* how;
    std::string line;
  };
  // clang-format off
  const Case cases[] = {
      {"appended by a redirection", "ECHO echo new>> C:\\SELF.BAT"},
      {"copied over by COPY", "COPY C:\\NEW.TXT C:\\SELF.BAT>NUL"},
      {"rewritten by a program", "REWRITE"},
  };
  // clang-format on
  drives_.write('C', "REWRITE.EXE", "#!/bin/sh\ncp NEW.TXT SELF.BAT\n", true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // The new file is the old one and a line: it goes on where the old one ended.
    const std::string old = head + c.line + "\r\n";
    drives_.write('C', "SELF.BAT", old);
    drives_.write('C', "NEW.TXT", old + "echo new\r\n");
    settle();
    EXPECT_EQ(run("SELF"), "new\r\n");
  }
}

// Another process changes the batch file while it runs a loop of lines that
// change nothing: the change is seen all the same, a few milliseconds later
// at most, so the lines after the loop come from the new file.
TEST_F(BatchReader, AChangeByAnotherProcessDuringAQuietLoopIsSeen) {
  auto version = [](const char* v) {
    std::string loop =
        "@echo off\r\nECHO x> C:\\STARTED.TXT\r\nSET QA=\r\nSET QB=\r\n:loop\r\nSET QA=%QA%x\r\n"
        "IF NOT %QA%==" +
        std::string(100, 'x') +
        " GOTO loop\r\nSET QA=\r\nSET QB=%QB%x\r\n"
        "IF NOT %QB%==" +
        std::string(100, 'x') + " GOTO loop\r\n";
    return loop + "echo " + v + "\r\n";
  };
  drives_.write('C', "LOOP.BAT", version("old"));
  drives_.write('C', "NEW.TXT", version("new"));
  settle();
  const std::filesystem::path started = drives_.host('C', "STARTED.TXT");
  std::atomic<bool> replaced{false};
  std::thread other([&] {
    // Once the loop runs, the file is replaced as an editor saves it.
    for (int i = 0; i < 50000 && !std::filesystem::exists(started); ++i) usleep(100);
    std::filesystem::rename(drives_.host('C', "NEW.TXT"), drives_.host('C', "LOOP.BAT"));
    replaced = true;
  });
  const std::string out = run("LOOP");
  other.join();
  ASSERT_TRUE(replaced);
  EXPECT_EQ(out, "new\r\n") << "10,000 passes of the loop take far longer than a look every few milliseconds";
}

}  // namespace
