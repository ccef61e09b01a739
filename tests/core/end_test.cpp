// The routines that end the program run in death tests (a re-run child
// process); the parent then looks at the files the child left.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "core/launch_text.h"
#include "core/qormbas.h"
#include "core/screen_image.h"
#include "core_fixture.h"
#include "platform/keyboard/keyboard_buffer.h"
#include "platform/process/process.h"

namespace {

using coretest::CoreTest;
namespace fs = std::filesystem;
using ::testing::ExitedWithCode;

// What ExitProgram leaves in Q$$.BAT. The tests read it back as proof that a child ended through
// ExitProgram, since exit code 0 alone would not tell that from another ending.
const std::string kCrLf = "\r\n";

// One settings record with the same byte throughout, so that a later comparison shows whether the
// file was written again.
std::string Record(uint8_t fill) { return std::string(config::kRecordLength, static_cast<char>(fill)); }

// For routines that end the process. What the child changes in memory is lost with it, so a test
// learns the outcome from the exit code and from files on the drives. A nonzero code names the
// check that failed inside the child.
class Ending : public CoreTest {
 protected:
  void SetUp() override {
    // In this style the child starts the test binary again and runs the test from its beginning,
    // SetUp included, up to its own death statement. Files a child needs must therefore be made by
    // code that it also passes on the way.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CoreTest::SetUp();
  }
  fs::path batchFile() const { return host("C:\\QORM\\Q$$.BAT"); }
  fs::path qormDat() const { return host("C:\\QORM\\QORM.DAT"); }
};

TEST_F(Ending, CheckFileReturnsForAnExistingFile) {
  makeFile("C:\\GUS\\HIDDEN.EXE");
  // Simply coming back is the result: a CheckFile that ended the process would take the whole test
  // run with it.
  core::CheckFile("C:\\GUS\\HIDDEN.EXE");
  SUCCEED();
}

TEST_F(Ending, CheckFileOnMissingFileOrDirectoryShowsMessageAndEnds) {
  fs::create_directories(host("C:\\MODS"));
  // A directory and an empty name count as missing files too. For the empty name the message stops
  // after "Could not find file ".
  for (const std::string name : {"C:\\NOPE.EXE", "C:\\MODS", ""}) {
    SCOPED_TRACE(name);
    // Takes away what the previous case left, so the batch file read below can only come from this
    // case.
    fs::remove(batchFile());
    EXPECT_EXIT(
        {
          exitUnlessMessageThenOk("Could not find file " + name);
          core::CheckFile(name);
        },
        ExitedWithCode(0), "");
    EXPECT_EQ(readHost(batchFile()), kCrLf);
  }
}

// The About command hides the forms before it checks QORM4.DAT: the message
// comes up over the bare screen, the forms stay hidden, and OK ends the program.
TEST_F(Ending, MissingFileWhileTheFormsAreHiddenIsReportedOverTheBareScreen) {
  const std::string bare(screen::kCols, '#');
  // The bottom row is painted after hideAll, so a form that drew itself again there would replace
  // the marks. The codes 5 to 8 tell the parent which condition failed.
  EXPECT_EXIT(
      {
        showForm<screens::Players>();
        forms::Engine::instance().hideAll();
        textScreen().fill(0, screen::kRows - 1, screen::kCols, 1, '#', 0x07);
        console()
            .then([this, bare] {
              if (!frameContains("Could not find file QORM4.DAT")) std::_Exit(5);
              if (!forms::Engine::instance().allHidden()) std::_Exit(6);
              if (frameRow(screen::kRows - 1) != bare) std::_Exit(7);  // a form drawn over it
            })
            .key(term::kKeyReturn);
        core::CheckFile("QORM4.DAT");
        std::_Exit(8);  // OK must end the program
      },
      ExitedWithCode(0), "");
  EXPECT_EQ(readHost(batchFile()), kCrLf) << "ended through ExitProgram";
}

TEST_F(Ending, ExitLeavesBatchFileHoldingOneEmptyLine) {
  // The second pass starts with a batch file far longer than two bytes: writing the empty line
  // over its start without cutting off the rest would leave old commands to be run.
  for (const bool existedBefore : {false, true}) {
    SCOPED_TRACE(existedBefore);
    if (existedBefore) makeFile("C:\\QORM\\Q$$.BAT", "@echo off\r\ncls\r\nC:\r\nCD\\X\r\nlong old contents\r\n");
    EXPECT_EXIT(core::ExitProgram(), ExitedWithCode(0), "");
    EXPECT_EQ(readHost(batchFile()), kCrLf);
  }
}

TEST_F(Ending, ExitKeepsStoredSettingsWhenTheRecordWasNeverLoaded) {
  // SetUp has put an empty record in memory and nothing has loaded the file. Saving at exit would
  // replace the user's settings with that empty record, and the "tail" after the record shows a
  // change in length as well.
  makeFile("C:\\QORM\\QORM.DAT", Record('A') + "tail");
  EXPECT_EXIT(core::ExitProgram(), ExitedWithCode(0), "");
  EXPECT_EQ(readHost(qormDat()), Record('A') + "tail");
}

TEST_F(Ending, ExitCreatesNoSettingsFileFromAnUnloadedRecord) {
  EXPECT_EXIT(core::ExitProgram(), ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(qormDat()));
}

TEST_F(Ending, ExitSavesALiveRecord) {
  // The opposite case: once the record has been loaded from a file and marked as changed, the exit
  // writes it back.
  makeFile("C:\\QORM\\QORM.DAT", Record(0));
  EXPECT_EXIT(
      {
        ASSERT_TRUE(config::LoadConfig().ok());
        config::Config().store(config::DmpPath, "C:\\DMP\\DMP.EXE");
        config::markConfigChanged();
        core::ExitProgram();
      },
      ExitedWithCode(0), "");
  const std::string saved = readHost(qormDat());
  ASSERT_EQ(saved.size(), config::kRecordLength);
  // The path field starts at byte 256 and is 64 bytes wide, filled up with blanks: the path has 14
  // characters, so 50 blanks follow.
  EXPECT_EQ(saved.substr(256, 64), "C:\\DMP\\DMP.EXE" + std::string(50, ' '));
  // The bytes before the field are still the zeros that were loaded, so storing one field left
  // them alone.
  EXPECT_EQ(saved.substr(0, 256), std::string(256, '\0'));
}

TEST_F(Ending, ExitReportsABatchFileItCannotWriteAndStillEnds) {
  // A directory of that name makes opening the file fail even for a user whom file permissions
  // would not stop.
  fs::create_directories(batchFile());  // a directory in the way
  EXPECT_EXIT(
      {
        exitUnlessMessageThenOk("Could not write Q$$.BAT");
        core::ExitProgram();
      },
      ExitedWithCode(0), "");
}

// The atexit handler below has to be a plain function, which can capture neither locals nor the
// fixture, so the child hands it the forms and the console through these globals.
forms::Form* gPlayers = nullptr;
forms::Form* gQorm = nullptr;
forms::HeadlessConsole* gConsole = nullptr;

// The end leaves neither screen loaded and the last frame blank: nothing of
// the program stays on the screen for what runs after it.
TEST_F(Ending, ExitUnloadsBothScreensAndClearsTheScreen) {
  // Only code that runs during the exit can see the state ExitProgram leaves behind, hence the
  // handler. It is registered last, after the forms are shown, and so runs before earlier handlers
  // and before statics built by then are destroyed. One form is shown and the other only loaded,
  // so unloading just the visible one is not enough.
  EXPECT_EXIT(
      {
        gPlayers = &showForm<screens::Players>();
        gQorm = &showForm<screens::Qorm>();
        gQorm->Hide();
        gConsole = &console();
        textScreen().fill(0, 0, screen::kCols, screen::kRows, 'x', 0x1F);
        std::atexit([] {
          // A failed check leaves through _Exit with its own code, because calling exit again from
          // an exit handler is undefined. Code 3 is a form still loaded, 4 a row that is not
          // blank.
          if (gPlayers->loaded() || gQorm->loaded()) std::_Exit(3);
          for (int row = 0; row < screen::kRows; ++row)
            if (gConsole->frame().rowText(row) != std::string(screen::kCols, ' ')) std::_Exit(4);
        });
        core::ExitProgram();
      },
      ExitedWithCode(0), "");
}

// A restart batch file: its eight lines, with only lines of blanks put in
// before the last one to give it the one length every restart batch has.
void ExpectRestartBatch(const std::string& bytes, const std::string& firstSevenLines) {
  const std::string last = "QORM.EXE /NOSCREEN\r\n";
  EXPECT_EQ(bytes.size(), core::kRestartBatchLength);
  // Stops here if the bytes are too few, since the unsigned subtractions below would wrap round to
  // huge positions.
  ASSERT_GE(bytes.size(), firstSevenLines.size() + last.size());
  EXPECT_EQ(bytes.substr(0, firstSevenLines.size()), firstSevenLines);
  EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last);
  const std::string padding =
      bytes.substr(firstSevenLines.size(), bytes.size() - firstSevenLines.size() - last.size());
  // Goes through the padding line by line; with no padding at all the loop does not start.
  for (size_t at = 0; at < padding.size();) {
    const size_t end = padding.find("\r\n", at);
    // Must be fatal: npos + 2 wraps round to 1, and the walk would start over instead of ending.
    ASSERT_NE(end, std::string::npos) << "padding ends inside a line";
    // An empty line passes as well, because find_first_not_of gives npos for it.
    EXPECT_EQ(padding.substr(at, end - at).find_first_not_of(' '), std::string::npos) << "a padding line runs something";
    at = end + 2;
  }
}

// The restart: Q$$.BAT byte for byte, the keys left for the interpreter, the
// end of the process, and no save.
TEST_F(Ending, BatchRestartWritesTheBatchFileQueuesItsNameAndEnds) {
  struct Case {
    const char* name;
    std::string program, arguments, currentDir;
    std::string firstSevenLines;
    // clang-format off
  } cases[] = {
      {"program in a directory", "C:\\ULTRASND\\ULTRAMID.EXE", "-F", "D:\\QORM",
       "@echo off\r\ncls\r\nC:\r\nCD\\ULTRASND\r\nC:\\ULTRASND\\ULTRAMID.EXE -F\r\nD:\r\nCD\\QORM\r\n"},
      {"batch program in a root", "C:\\SBOS.BAT", "", "C:\\QORM",
       "@echo off\r\ncls\r\nC:\r\nCD\\\r\nCALL C:\\SBOS.BAT \r\nC:\r\nCD\\QORM\r\n"},
      {"current directory is a root", "C:\\ULTRASND\\ULTRAMID.EXE", "-F", "D:\\",
       "@echo off\r\ncls\r\nC:\r\nCD\\ULTRASND\r\nC:\\ULTRASND\\ULTRAMID.EXE -F\r\nD:\r\nCD\\\r\n"},
      // The batch changes to the program's directory first: a path typed
      // relative to the current directory or drive root must not send it elsewhere.
      {"program relative to the current directory", "SBOS.BAT", "", "C:\\QORM",
       "@echo off\r\ncls\r\nC:\r\nCD\\QORM\r\nCALL C:\\QORM\\SBOS.BAT \r\nC:\r\nCD\\QORM\r\n"},
      {"program relative to the drive's current directory", "C:..\\ULTRASND\\ULTRAMID.EXE", "-F", "C:\\QORM",
       "@echo off\r\ncls\r\nC:\r\nCD\\ULTRASND\r\nC:\\ULTRASND\\ULTRAMID.EXE -F\r\nC:\r\nCD\\QORM\r\n"},
      {"program below the current drive's root", "\\ULTRASND\\ULTRAMID.EXE", "-F", "C:\\QORM",
       "@echo off\r\ncls\r\nC:\r\nCD\\ULTRASND\r\nC:\\ULTRASND\\ULTRAMID.EXE -F\r\nC:\r\nCD\\QORM\r\n"},
  };
  // clang-format on
  keyboard::initSession();
  // The death test's child is this binary run again: as one of QORM's own
  // processes it gets the session's files (the keyboard page among them).
  for (int fd : process::sessionFiles()) fcntl(fd, F_SETFD, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeFile("C:\\ULTRASND\\ULTRAMID.EXE");
    makeFile("C:\\SBOS.BAT");
    makeFile("C:\\QORM\\SBOS.BAT");
    fs::create_directories(host(c.currentDir));
    ASSERT_TRUE(dos::setCurrentDrive(c.currentDir[0]).ok());
    ASSERT_TRUE(dos::changeDir(c.currentDir).ok());
    const fs::path dir = host(c.currentDir);
    std::ofstream(dir / "QORM.DAT", std::ios::binary) << Record('B');
    std::ofstream(dir / "Q$$.BAT", std::ios::binary) << "stale\r\n";
    keyboard::clear();
    EXPECT_EXIT(
        {
          ASSERT_TRUE(config::LoadConfig().ok());
          config::Config().store(config::ModuleDirectory, "C:\\CHANGED");
          config::markConfigChanged();
          auto& qorm = showForm<screens::Qorm>();
          (void)qorm;
          core::RunBatchAndRestart(c.program + std::string(5, ' '), c.arguments);
        },
        ExitedWithCode(0), "");
    ExpectRestartBatch(readHost(dir / "Q$$.BAT"), c.firstSevenLines);
    std::string keys;
    while (auto k = keyboard::pop()) keys += static_cast<char>(*k);
    EXPECT_EQ(keys, "Q$$.BAT\r");
    EXPECT_EQ(readHost(dir / "QORM.DAT"), Record('B')) << "the restart does not save";
  }
}

// A restart batch that cannot be written (here a directory in its place, or
// lines too long for the one length) is reported over the caller's screen,
// which stays as it was; nothing is queued and the program goes on.
TEST_F(Ending, BatchRestartThatCannotWriteItsBatchFileReportsAndGoesOn) {
  // In the second case the arguments alone are as long as the whole batch file may be, so no
  // padding can make the lines fit.
  struct Case {
    const char* name;
    bool directoryInTheWay;
    std::string arguments;
    std::string message;
    // clang-format off
  } cases[] = {
      {"directory in the way", true, "-F", "Could not write Q$$.BAT: "},
      {"lines too long", false, std::string(core::kRestartBatchLength, '9'),
       "Could not write Q$$.BAT: the command line is too long"},
  };
  // clang-format on
  keyboard::initSession();
  makeFile("C:\\ULTRASND\\ULTRAMID.EXE");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case leaves a directory under this name, and the second must start with nothing
    // there.
    fs::remove_all(batchFile());
    if (c.directoryInTheWay) fs::create_directories(batchFile());
    keyboard::clear();
    auto& players = showForm<screens::Players>();
    players.Hide();
    // Players is now loaded but hidden and Qorm is shown; both must still be so after the failure.
    auto& qorm = showForm<screens::Qorm>();
    bool shownWithMessage = false;
    // Queued before the call, because the step runs while the message box waits for its key. That
    // is the only moment when the form and the message can be seen together.
    console()
        .then([&] { shownWithMessage = qorm.shown() && frameContains(c.message); })
        .key(term::kKeyReturn);
    // Called in this process and not in a death test, since here the routine has to come back.
    core::RunBatchAndRestart("C:\\ULTRASND\\ULTRAMID.EXE", c.arguments);
    EXPECT_TRUE(shownWithMessage) << "the message over the emulators screen";
    EXPECT_EQ(console().pending(), 0u);
    EXPECT_TRUE(qorm.shown());
    EXPECT_TRUE(players.loaded()) << "no form was unloaded";
    EXPECT_TRUE(keyboard::empty()) << "nothing queued for the interpreter";
    EXPECT_EQ(fs::is_directory(batchFile()), c.directoryInTheWay);
    EXPECT_FALSE(fs::is_regular_file(batchFile())) << "nothing half-written is left";
  }
}

TEST_F(Ending, BatchRestartWithEmptyProgramReturns) {
  // A blank and a backspace count as no program. The routine returns before it looks for a file,
  // as a missing file would end the process.
  core::RunBatchAndRestart(" \b", "-F");
  EXPECT_FALSE(fs::exists(batchFile()));
}

// A program file that is gone: every launcher routine shows "Could not find
// file " and the cleaned path over its caller's form, still shown, runs
// nothing, and ends through the orderly exit.
forms::Form* gCaller = nullptr;

TEST_F(Ending, MissingProgramEndsBeforeAnyFormIsHidden) {
  // fromEmulators picks the form that stands for the caller: Qorm for the emulator run and the
  // batch restart, Players for the player.
  struct Case {
    const char* name;
    bool fromEmulators;
    std::function<void()> run;
    std::string message;
  };
  // clang-format off
  const Case cases[] = {
      {"a player", false, [] { core::RunPlayer("C:\\GUS\\GONE.EXE  ", "C:\\MODS\\A.MOD"); },
       "Could not find file C:\\GUS\\GONE.EXE"},
      {"a swapped emulator run", true, [] { core::RunFromEmulators(" C:\\MEGAEM\\GONE.EXE", "", true); },
       "Could not find file C:\\MEGAEM\\GONE.EXE"},
      {"the batch restart", true, [] { core::RunBatchAndRestart("C:\\ULTRASND\\GONE.EXE", "-F"); },
       "Could not find file C:\\ULTRASND\\GONE.EXE"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(batchFile());
    // Code 3 means a program was run, 4 that the caller was already hidden when the message came
    // up, 5 that the message was missing or held an uncleaned path, 6 that the routine came back.
    EXPECT_EXIT(
        {
          gCaller = c.fromEmulators ? &showForm<screens::Qorm>() : &showForm<screens::Players>();
          duringRun = [](const swap::RunRequest&) { std::_Exit(3); };
          console()
              .then([this, &c] {
                if (!gCaller->shown()) std::_Exit(4);
                if (!frameContains(c.message)) std::_Exit(5);
              })
              .key(term::kKeyReturn);
          c.run();
          std::_Exit(6);  // OK must end the program
        },
        ExitedWithCode(0), "");
    EXPECT_EQ(readHost(batchFile()), kCrLf) << "ended through ExitProgram";
  }
}

// Builds an image file: a 7-byte header, then pairs of character and attribute. The size the
// header claims (n, low byte first: 4000 is 0x0FA0, stored as A0 0F) is separate from the bytes
// that really follow, so a test can make the two disagree.
std::string Image(size_t n, size_t dataBytes, char ch, uint8_t attr) {
  // A braced list keeps the zero bytes, where a string literal would end at the first one.
  std::string bytes = {'\xFD', '\x00', '\xB8', '\x00', '\x00', static_cast<char>(n & 0xFF),
                       static_cast<char>(n >> 8)};
  for (size_t i = 0; i < dataBytes / 2; ++i) {
    bytes += ch;
    bytes += static_cast<char>(attr);
  }
  return bytes;
}

TEST_F(Ending, ImageReplacesOnlyTheCellsItHolds) {
  struct Case {
    size_t n;
    int rowsReplaced;
  } cases[] = {{160, 1}, {4000, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    textScreen().fill(0, 0, screen::kCols, screen::kRows, 'x', 0x1F);
    textScreen().locate(7, 9);
    makeFile("C:\\QORM\\QORM1.DAT", Image(c.n, 4000, 'A', 0x4E));
    core::ShowScreenImage("QORM1.DAT");
    const auto& frame = console().frame();
    for (int row = 0; row < screen::kRows; ++row) {
      const bool replaced = row < c.rowsReplaced;
      EXPECT_EQ(frame.rowText(row), std::string(80, replaced ? 'A' : 'x')) << row;
      EXPECT_EQ(frame.at(79, row).attr, replaced ? 0x4E : 0x1F) << row;
    }
    EXPECT_EQ((std::pair{textScreen().cursorCol(), textScreen().cursorRow()}), (std::pair{7, 9}));
  }
}

TEST_F(Ending, InvalidImagesAreReportedAndEndTheProgram) {
  // clang-format off
  struct Case { const char* name; std::string bytes; const char* fault; } cases[] = {
      {"no signature", "\xFE" + Image(4000, 4000, 'A', 7).substr(1),
       "Screen image QORM4.DAT has no screen image signature (FD)."},
      {"shorter than its header says", Image(4000, 100, 'A', 7),
       "Screen image QORM4.DAT holds 100 data bytes where its header says 4000."},
      {"shorter than a header", std::string("\xFD\x00", 2), "Screen image QORM4.DAT is shorter than its 7-byte header."},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeFile("C:\\QORM\\QORM4.DAT", c.bytes);
    EXPECT_EXIT(
        {
          exitUnlessMessageThenOk(c.fault);
          core::ShowScreenImage("QORM4.DAT");
        },
        ExitedWithCode(0), "");
  }
}

TEST(ScreenImageCheck, AcceptsExtraBytesAndSmallImages) {
  const std::string full = Image(4000, 4000, ' ', 7);
  EXPECT_TRUE(core::CheckScreenImage(full).ok());
  EXPECT_TRUE(core::CheckScreenImage(full + "trailing").ok());
  // A bare header with n = 0 is accepted: it claims no data, so nothing is lacking.
  EXPECT_EQ(core::CheckScreenImage(Image(0, 0, ' ', 7)).n, 0u);
  EXPECT_EQ(core::CheckScreenImage(Image(160, 160, ' ', 7)).n, 160u);
}

}  // namespace
