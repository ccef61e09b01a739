// The interpreter on temporary drive trees: batch files read at a saved offset
// (rewritten, shortened, missing), chaining with and without CALL, internal
// commands, parameters, IF/GOTO, echo, redirection, programs and their
// argument vectors, the program itself, and input it must survive.
#include "platform/shell/shell.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "platform/keyboard/keyboard_buffer.h"
#include "shell/temp_drive.h"

namespace {

using testing_drive::CaptureStdout;
using testing_drive::TempDrives;

// Holds one set of temporary drives and one interpreter per test. Echo state and error level live
// in shell_, so they carry over from one run() to the next within a test, which several tests rely
// on.
class Interp : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("PROMPT", "$P$G", 1);
    unsetenv("QORM_PROGRAM_STANDIN");
    keyboard::clear();
  }
  // Runs lines one after another as typed at the prompt; returns the output.
  std::string run(std::initializer_list<std::string> lines) {
    // Has to be alive before the first line runs and be read before it goes out of scope; programs
    // started by a line write to the same stdout and are caught too.
    CaptureStdout capture;
    for (const std::string& l : lines) shell_.runLine(l);
    return capture.text();
  }
  // A stand-in program: a script that appends its arguments (one a line), its
  // CMDLINE and its directory to the host file LOG on drive C.
  void standIn(char drive, const std::string& rel, const std::string& extra = "") {
    // The log is on C: whichever drive holds the script, so log() finds it without being told
    // where the program was.
    std::string log = drives_.host('C', "LOG").string();
    // "$@" in quotes keeps an argument with blanks in one piece, and >> lets several runs in a
    // test add up. The extra text comes last, so the arguments are logged before it acts, as when
    // it removes a file named by $1.
    drives_.write(drive, rel,
                  "#!/bin/sh\nfor a in \"$@\"; do echo \"arg:$a\" >> '" + log +
                      "'; done\necho \"cmdline:$CMDLINE\" >> '" + log + "'\necho \"dir:$(pwd)\" >> '" +
                      log + "'\n" + extra,
                  true);
  }
  std::string log() { return drives_.read('C', "LOG"); }

  // Declared before shell_, so the drives are set up before the interpreter is built and outlive
  // it.
  TempDrives drives_;
  shell::Interpreter shell_;
};

// Follows a batch across two drives and through the replacement of its own file. Nothing may be
// printed for the replacement: no error message, no prompt and no echoed line.
TEST_F(Interp, RestartBatchRunsTheProgramInItsDirectoryAndEndsQuietly) {
  drives_.mkdir('D', "QORM");
  standIn('C', "ULTRASND/ULTRAMID.EXE");
  // Line 8's stand-in does what the program does at its start and exit: the
  // batch file is replaced by one holding just CR LF.
  drives_.write('D', "QORM/QORM.EXE", "#!/bin/sh\nprintf 'restarted %s\\n' \"$*\"\nprintf '\\r\\n' > 'Q$$.BAT'\n", true);
  // These eight lines are 95 bytes. When QORM.EXE returns, reading would go on at offset 95 of a
  // file that is now 2 bytes long, and that has to count as a plain end of the batch.
  drives_.write('D', "QORM/Q$$.BAT",
                "@echo off\r\ncls\r\nC:\r\nCD\\ULTRASND\r\nC:\\ULTRASND\\ULTRAMID.EXE -F\r\nD:\r\n"
                "CD\\QORM\r\nQORM.EXE /NOSCREEN\r\n");
  // The batch is named without a path below, so D:\QORM must be the directory of D: and D: the
  // current drive before it can be found.
  ASSERT_TRUE(dos::changeDir("D:\\QORM").ok());
  ASSERT_TRUE(dos::setCurrentDrive('D').ok());
  std::string out = run({"Q$$.BAT"});
  EXPECT_EQ(out, "\x1b[H\x1b[2Jrestarted /NOSCREEN\n");
  EXPECT_EQ(log(), "arg:-F\ncmdline:C:\\ULTRASND\\ULTRAMID.EXE -F\ndir:" +
                       drives_.host('C', "ULTRASND").string() + "\n");
  // The batch moved to C:\ULTRASND and back; its drive and directory changes outlast it, so this
  // is where its own D: and CD lines led.
  EXPECT_EQ(dos::currentPath(), "D:\\QORM");
  EXPECT_EQ(drives_.read('D', "QORM/Q$$.BAT"), "\r\n");
  EXPECT_TRUE(shell_.echoOn()) << "the batch's echo off ends with it";
}

TEST_F(Interp, BatchRewrittenWhileItRunsIsReadOnFromTheSavedOffset) {
  // "@echo off\r\nREWRITE\r\n" is 20 bytes; the new file's bytes from there on run.
  std::string head = "@echo off\r\nREWRITE\r\n";
  // The REM line is 18 characters plus CR LF, 20 bytes in all, so "echo new" begins exactly at the
  // saved offset. Changing its length would make the interpreter resume in the middle of a line.
  drives_.write('C', "NEW.TXT", "REM 45678901234567\r\necho new\r\n");
  drives_.write('C', "REWRITE.EXE", "#!/bin/sh\ncp NEW.TXT A.BAT\n", true);
  drives_.write('C', "A.BAT", head + "echo old\r\n");
  EXPECT_EQ(run({"A"}), "new\r\n");

  // Shortened below the offset: the batch simply ends.
  drives_.write('C', "NEW.TXT", "@\r\n");
  // A.BAT has to be written again, as the first run left the contents of NEW.TXT in it. Now the
  // replacement has 3 bytes, well below offset 20.
  drives_.write('C', "A.BAT", head + "echo old\r\n");
  EXPECT_EQ(run({"A"}), "");
}

// A is deleted by a program it runs itself. The message ends that batch alone: OUTER, which
// reached it by CALL, goes on to print "back".
TEST_F(Interp, MissingBatchFileEndsTheBatch) {
  standIn('C', "KILL.EXE", "rm -f \"$1\"\n");
  drives_.write('C', "A.BAT", "@echo off\r\nKILL C:\\A.BAT\r\necho never\r\n");
  drives_.write('C', "OUTER.BAT", "@echo off\r\ncall A\r\necho back\r\n");
  EXPECT_EQ(run({"OUTER"}), "Batch file missing\r\nback\r\n");
  // rfind with position 0 tests for a prefix, so the command line and directory logged after the
  // argument are left out of the comparison.
  EXPECT_EQ(log().rfind("arg:" + drives_.host('C', "A.BAT").string() + "\n", 0), 0u)
      << "the DOS path argument arrives as its host path";
}

// Both batches differ just in the CALL. Without it B takes the place of CHAIN and "a2" is never
// reached; with it CALLS resumes at the line after the call.
TEST_F(Interp, BatchWithoutCallReplacesTheRunningOneAndCallReturns) {
  drives_.write('C', "B.BAT", "@echo b %1\r\n");
  drives_.write('C', "CHAIN.BAT", "@echo off\r\necho a1\r\nB.BAT x\r\necho a2\r\n");
  drives_.write('C', "CALLS.BAT", "@echo off\r\necho a1\r\nCALL B y\r\necho a2\r\n");
  EXPECT_EQ(run({"CHAIN"}), "a1\r\nb x\r\n");
  EXPECT_EQ(run({"CALLS"}), "a1\r\nb y\r\na2\r\n");
}

// Reaching the nesting limit must end the whole stack. If just the innermost batch ended, each
// level above would resume and print its "never" line; the exact comparison also shows that the
// message comes once.
TEST_F(Interp, BatchCallingItselfForeverIsStoppedWithAMessage) {
  // The line limit only keeps a missing guard from hanging the test.
  shell::Interpreter shell({true, 10'000});
  drives_.write('C', "SELF.BAT", "@CALL SELF\r\n@echo never\r\n");
  drives_.write('C', "OUTER.BAT", "@CALL SELF\r\n@echo never either\r\n");
  // SELF is typed directly first, then reached from a batch outside the recursion, which has to be
  // ended as well.
  for (const char* line : {"SELF", "OUTER"}) {
    CaptureStdout capture;
    shell.runLine(line);
    EXPECT_EQ(capture.text(), "Batch files nested too deep\r\n") << line;
  }
  // The same interpreter is used again, to show that unwinding the stack left it able to run
  // lines.
  CaptureStdout capture;
  shell.runLine("echo still here");
  EXPECT_EQ(capture.text(), "still here\r\n");
}

TEST_F(Interp, InternalCommandsAndTheirMessages) {
  drives_.mkdir('C', "ULTRASND/SUB");
  drives_.mkdir('D', "MODS");
  // Byte 0x1A ends a text file in DOS, so TYPE stops before "hidden". The hex escape ends there
  // because 'h' is no hex digit; a word starting with a to f would be swallowed by it.
  drives_.write('C', "README.TXT", "line one\r\nline two\r\n\x1ahidden");
  drives_.write('C', "DOSPROG.EXE", "text, not a program", true);
  // The lines run in turn in one interpreter, and out is everything they print together, so a
  // silent command such as CD is checked through the one after it.
  struct Case {
    std::vector<std::string> lines;
    std::string out;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {{"CD\\ULTRASND", "CD"}, "C:\\ULTRASND\r\n"},
      {{"CD ULTRASND\\SUB", "CD..", "CD"}, "C:\\ULTRASND\r\n"},
      {{"cd \\nope"}, "Invalid directory\r\n"},
      // A switch glued to the command word: the slash ends the word.
      {{"CD ULTRASND", "CD/..", "CD"}, "C:\\\r\n"},
      {{"DIR/B ULTRASND"}, "SUB\r\n"},
      {{"DIR/W/B ULTRASND"}, "SUB\r\n"},
      {{"TYPE/X README.TXT"}, "Invalid switch - /X\r\n"},
      {{"ECHO/done"}, "done\r\n"},
      {{"D:", "CD\\MODS", "C:", "CD D:"}, "D:\\MODS\r\n"},
      {{"Z:"}, "Invalid drive specification\r\n"},
      {{"ECHO."}, "\r\n"},
      {{"ECHO.done"}, "done\r\n"},
      {{"echo  two  blanks"}, " two  blanks\r\n"},
      {{"ECHO"}, "ECHO is on\r\n"},
      {{"ECHO OFF", "ECHO"}, "ECHO is off\r\n"},
      {{"cls"}, "\x1b[H\x1b[2J"},
      {{"VER"}, std::string("\r\n") + shell::kVersionText + "\r\n\r\n"},
      {{"REM < > anything"}, ""},
      {{"TYPE README.TXT"}, "line one\r\nline two\r\n"},
      {{"TYPE NOPE.TXT"}, "File not found - NOPE.TXT\r\n"},
      {{"SET QTEST=a b", "echo %QTEST%", "SET QTEST=", "SET QTEST"}, "%QTEST%\r\nSyntax error\r\n"},
      {{"NOSUCH"}, "Bad command or file name\r\n"},
      {{"C:\\NOPE\\PLAYER.EXE C:\\NOPE\\SONG.MOD"}, "Bad command or file name\r\n"},
      {{"*.EXE"}, "Bad command or file name\r\n"},
      {{"DOSPROG"}, "Cannot run C:\\DOSPROG.EXE: it is not a program this host can run\r\n"},
      {{"", "   ", "@"}, ""},
      {{"ULTRASND"}, "Bad command or file name\r\n"},
      {{"EXIT", "ECHO after exit still runs a typed line"}, "after exit still runs a typed line\r\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Current drive and directories are kept in the dos layer, not in the interpreter, so a new
    // interpreter alone would start where the previous case ended.
    dos::setCurrentDrive('C');
    dos::changeDir("C:\\");
    dos::changeDir("D:\\");
    // A new interpreter for each case keeps ECHO OFF or EXIT in one from affecting the next.
    shell::Interpreter fresh;
    CaptureStdout capture;
    for (const std::string& l : c.lines) fresh.runLine(l);
    EXPECT_EQ(capture.text(), c.out) << c.lines.front();
  }
}

// B.MOD is written before A.MOD, so the order in the listing comes from sorting. The totals cover
// the matching files alone: 5 and 1 bytes give 2 files and 6 bytes, without NOTE.TXT or the
// directory SUB.
TEST_F(Interp, DirListsEntriesSortedWithTotals) {
  drives_.write('C', "MODS/B.MOD", "12345");
  drives_.write('C', "MODS/A.MOD", "1");
  drives_.write('C', "MODS/NOTE.TXT", "xx");
  drives_.mkdir('C', "MODS/SUB");
  std::string out = run({"DIR C:\\MODS\\*.MOD"});
  EXPECT_NE(out.find(" Directory of C:\\MODS\r\n"), std::string::npos) << out;
  std::size_t a = out.find("\r\nA        MOD             1 "), b = out.find("\r\nB        MOD             5 ");
  ASSERT_NE(a, std::string::npos) << out;
  ASSERT_NE(b, std::string::npos) << out;
  EXPECT_LT(a, b);
  EXPECT_EQ(out.find("NOTE"), std::string::npos);
  EXPECT_NE(out.find("        2 file(s)              6 bytes\r\n"), std::string::npos) << out;
  EXPECT_NE(run({"DIR C:\\MODS"}).find("SUB          <DIR>"), std::string::npos);
  EXPECT_NE(run({"DIR C:\\NOPE\\*.*"}).find("Path not found"), std::string::npos);
  EXPECT_EQ(run({"DIR C:\\M*\\*.MOD"}), "Path not found\r\n") << "a wildcard names no directory";
  EXPECT_EQ(run({"DIR Q:"}), "Invalid drive specification\r\n");
}

// The heading must name the directory reached, not the dots as typed. From C:\MODS\SUB, "..\.."
// climbs two levels to C:\, while C:\.. has nowhere to climb and stays at the root of the drive.
TEST_F(Interp, DirOfDotAndDotDotListsThatDirectory) {
  drives_.write('C', "TOP.TXT", "1");
  drives_.write('C', "MODS/SUB/IN.MOD", "1");
  struct Case {
    const char* cd;
    const char* line;
    const char* directory;
    const char* shows;
  };
  for (const Case& k : {Case{"CD C:\\MODS", "DIR ..", "C:\\", "TOP      TXT"},
                        Case{"CD C:\\MODS", "DIR C:\\..", "C:\\", "TOP      TXT"},
                        Case{"CD C:\\", "DIR C:\\MODS\\..", "C:\\", "TOP      TXT"},
                        Case{"CD C:\\MODS\\SUB", "DIR ..\\..", "C:\\", "MODS         <DIR>"},
                        Case{"CD C:\\MODS\\SUB", "DIR .", "C:\\MODS\\SUB", "IN       MOD"}}) {
    std::string out = run({k.cd, k.line});
    EXPECT_NE(out.find(std::string(" Directory of ") + k.directory + "\r\n"), std::string::npos) << k.line << "\n"
                                                                                                 << out;
    EXPECT_NE(out.find(k.shows), std::string::npos) << k.line << "\n"
                                                    << out;
    // Guards against the dots being taken as a file name to look for inside the directory.
    EXPECT_EQ(out.find("File not found"), std::string::npos) << k.line;
  }
}

// SET's variables are the process's environment: the listing, getenv and %NAME%
// see the same entries in the same order and a program the same entries, also
// after the environment was changed by setenv and unsetenv between lines.
TEST_F(Interp, SetVariablesAreTheEnvironmentInTheirOrder) {
  // Keeps the QV entries alone, so the rest of the host's environment does not matter. getline
  // drops the LF but leaves the CR, hence the CR LF in the expected texts.
  auto listed = [&] {
    std::string shown;
    std::istringstream lines(run({"SET"}));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("QV", 0) == 0 || line.rfind("qv", 0) == 0) shown += line + "\n";
    return shown;
  };
  // Starts with qvlow in small letters. SET QVLOW removes it and adds the capital name at the end,
  // giving QVA, QVB, QVLOW; setting QVA again moves it behind them, giving QVB, QVLOW, QVA.
  setenv("qvlow", "inherited", 1);
  run({"SET QVA=1", "SET QVB=2", "SET QVLOW=set", "SET QVA=3"});
  EXPECT_EQ(listed(), "QVB=2\r\nQVLOW=set\r\nQVA=3\r\n") << "a name SET again goes last, in capitals, once";
  EXPECT_EQ(std::getenv("qvlow"), nullptr);
  EXPECT_STREQ(std::getenv("QVA"), "3");

  // These changes bypass the interpreter. It must notice them at the next line, so a copy of the
  // environment kept from the earlier SET lines would fail here.
  setenv("QVLATE", "x", 1);
  unsetenv("QVB");
  // The names are in mixed case to show that lookup ignores case. QVB is gone and expands to
  // nothing, which gives the two commas in a row.
  drives_.write('C', "SHOW.BAT", "@echo %qvlate%,%QVB%,%Qva%\r\n");
  EXPECT_EQ(run({"SHOW"}), "x,,3\r\n");
  EXPECT_EQ(listed(), "QVLOW=set\r\nQVA=3\r\nQVLATE=x\r\n");

  standIn('C', "ENV.EXE", "env | grep -i '^qv' >> '" + drives_.host('C', "LOG").string() + "'\n");
  run({"SET QVLATE=", "C:\\ENV.EXE"});
  // (the stand-in's shell hands its environment on in an order of its own)
  for (const char* entry : {"\nQVLOW=set\n", "\nQVA=3\n"}) EXPECT_NE(log().find(entry), std::string::npos) << log();
  for (const char* gone : {"QVLATE", "qvlow", "QVB"}) EXPECT_EQ(log().find(gone), std::string::npos) << log();
  // The variables are in the test process's own environment and would otherwise reach later tests.
  for (const char* name : {"QVA", "QVLOW"}) unsetenv(name);
}

// %9 has no argument and becomes empty, %qdir% finds QDIR whatever the case, and %% gives one
// percent sign. SHIFT moves %0 too: "P one two" becomes "one two".
TEST_F(Interp, ParametersShiftAndVariablesInBatchLines) {
  setenv("QDIR", "C:\\MODS", 1);
  drives_.write('C', "P.BAT", "@echo %0,%1,%2,%9,%qdir%,100%%\r\n@shift\r\n@echo %0 %1\r\n");
  EXPECT_EQ(run({"P one two"}), "P,one,two,,C:\\MODS,100%\r\none two\r\n");
  EXPECT_EQ(run({"echo %QDIR%"}), "%QDIR%\r\n") << "the prompt does not expand variables";
}

// IF ERRORLEVEL n holds for a level of n or more, so with level 3 the test for 3 passes and the
// one for 4 fails. A label matches in any case and ignores the words after it; a missing one ends
// the batch, so its last line never prints.
TEST_F(Interp, IfAndGoto) {
  drives_.write('C', "FAIL3.EXE", "#!/bin/sh\nexit 3\n", true);
  drives_.write('C', "THERE.TXT", "x");
  drives_.write('C', "FLOW.BAT",
                "@echo off\r\nFAIL3\r\n"
                "if errorlevel 3 echo el3\r\nif errorlevel 4 echo el4\r\nif not errorlevel 4 echo notel4\r\n"
                "if exist THERE.TXT echo there\r\nif exist GONE.TXT echo gone\r\n"
                "if not exist GONE.TXT echo notgone\r\n"
                "if %1==yes echo eq\r\nif not %1==yes echo ne\r\n"
                "goto skip\r\necho skipped\r\n:SKIP trailing words\r\necho landed\r\n"
                "goto nowhere\r\necho after missing label\r\n");
  EXPECT_EQ(run({"FLOW yes"}), "el3\r\nnotel4\r\nthere\r\nnotgone\r\neq\r\nlanded\r\nLabel not found\r\n");
  EXPECT_EQ(run({"FLOW no"}), "el3\r\nnotel4\r\nthere\r\nnotgone\r\nne\r\nlanded\r\nLabel not found\r\n");
  // The level is still the one FAIL3 left: the IF, ECHO and GOTO lines after it did not change it,
  // nor did the missing label.
  EXPECT_EQ(shell_.errorLevel(), 3);
  EXPECT_EQ(run({"if errorlevel x echo y", "if a=b echo y", "if 1==1"}),
            "Syntax error\r\nSyntax error\r\nSyntax error\r\n");
}

// A batch file left alone long enough is read from what was kept of it; the
// labels still follow DOS: searched from the top, the first one wins, eight
// characters count, and a rewritten file is read anew.
TEST_F(Interp, GotoKeepsDosRulesWhenTheFileIsKeptOrRewritten) {
  // Has to follow the writes. Without the pause the file would still be too fresh to be served
  // from what was kept of it, and the test would miss the case it is for.
  auto settle = [] { usleep(80'000); };  // past the file system's clock tick
  // "longlabel2" and "LONGLABEL1" agree in their first eight characters, LONGLABE, so the first
  // GOTO lands there despite the blanks before the colon. "goto twice" then searches from the top
  // and finds the earlier of the two labels, although the later one is nearer.
  drives_.write('C', "LABELS.BAT",
                "@echo off\r\ngoto longlabel2\r\n:twice\r\necho first twice\r\ngoto end\r\n"
                ":twice\r\necho second twice\r\n  :LONGLABEL1\r\necho eight characters\r\ngoto twice\r\n:end\r\n");
  settle();
  // The second run finds the file unchanged and must give the same result as the first.
  for (int run_ = 0; run_ < 2; ++run_)
    EXPECT_EQ(run({"LABELS"}), "eight characters\r\nfirst twice\r\n") << "run " << run_;

  // Read long enough (a loop of some thousand lines), a file is watched for
  // changes rather than looked at line by line; either way a change is seen.
  // The loop counts in two variables (inner times outer passes), as a batch
  // line holds at most 127 characters.
  struct Case {
    const char* how;
    const char* command;
    int inner, outer;
  };
  // cp writes into the existing file, while mv puts another file under its name; a watch on the
  // file alone could miss the second. With 40 and 38, the inner SET and IF run 1520 times each,
  // over 3000 lines before REWRITE.
  const Case cases[] = {{"rewritten in place", "cp NEW.TXT LOOP.BAT", 1, 1},
                        {"replaced", "mv NEW.TXT LOOP.BAT", 1, 1},
                        {"rewritten after a long loop", "cp NEW.TXT LOOP.BAT", 40, 38},
                        {"replaced after a long loop", "mv NEW.TXT LOOP.BAT", 40, 38}};
  // "old" and "new" are equally long, so both versions have the same size and the same label
  // offsets, and size cannot give the change away. The batch jumps to b, replaces itself, then
  // looks for a: labels or text kept from before would print "a-old". At 40 letters the expanded
  // IF line has 99 characters, within the limit.
  auto version = [&](const char* v, int inner, int outer) {
    return "@echo off\r\nSET QA=\r\nSET QB=\r\n:loop\r\nSET QA=%QA%x\r\nIF NOT %QA%==" + std::string(inner, 'x') +
           " GOTO loop\r\nSET QA=\r\nSET QB=%QB%x\r\nIF NOT %QB%==" + std::string(outer, 'x') +
           " GOTO loop\r\ngoto b\r\n:a\r\necho a-" + v + "\r\ngoto end\r\n:b\r\nREWRITE\r\ngoto a\r\n:end\r\n";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    drives_.write('C', "REWRITE.EXE", std::string("#!/bin/sh\n") + c.command + "\n", true);
    drives_.write('C', "LOOP.BAT", version("old", c.inner, c.outer));
    // Written for each case, since mv takes NEW.TXT away.
    drives_.write('C', "NEW.TXT", version("new", c.inner, c.outer));  // the same size
    settle();
    EXPECT_EQ(run({"LOOP"}), "a-new\r\n");
  }
  // The batch clears QA and QB when it starts but leaves QB set at its end.
  unsetenv("QA");
  unsetenv("QB");
}

// A called batch starts with its caller's echo state, so the "echo on" line in INNER is itself
// hidden. Its change ends with it: "rem hidden too" stays hidden until OUTER turns echo on for
// itself.
TEST_F(Interp, EchoShowsLinesAfterThePromptAndEachBatchKeepsItsOwnState) {
  drives_.write('C', "INNER.BAT", "echo on\r\nrem inner shown\r\n");
  drives_.write('C', "OUTER.BAT",
                "@echo off\r\nrem hidden\r\ncall inner\r\nrem hidden too\r\n@echo on\r\n"
                "rem outer shown\r\n@rem at hides\r\n");
  EXPECT_EQ(run({"OUTER"}), "\r\nC:\\>rem inner shown\r\n\r\nC:\\>rem outer shown\r\n");
}

// The blank before >> belongs to the text, so the file gets "two " while "one>" leaves none. The
// three messages belong to the missing directory, the missing input file and the redirection
// without a name; the line to NUL prints nothing.
TEST_F(Interp, RedirectionOfInternalCommandsAndPrograms) {
  drives_.write('C', "UPPER.EXE", "#!/bin/sh\ntr a-z A-Z\n", true);
  drives_.write('C', "IN.TXT", "quiet words\n");
  std::string out = run({"echo one> OUT.TXT", "echo two >>OUT.TXT", "UPPER < IN.TXT > C:\\UP.TXT",
                         "echo gone > NUL", "echo x > C:\\NODIR\\F.TXT", "TYPE < C:\\NOPE.TXT", "echo >"});
  EXPECT_EQ(out, "File creation error\r\nFile not found\r\nSyntax error\r\n");
  EXPECT_EQ(drives_.read('C', "OUT.TXT"), "one\r\ntwo \r\n");
  EXPECT_EQ(drives_.read('C', "UP.TXT"), "QUIET WORDS\n");
  EXPECT_EQ(run({"echo still here"}), "still here\r\n") << "stdout is back after a redirection";
}

// open gives the lowest free descriptor, here 1. Code that duplicates the file onto 1 and then
// closes the original would close the file it is about to write. A forked child is used so that
// the test's own stdout stays open.
TEST_F(Interp, RedirectionWorksWhenStdoutWasClosed) {
  // The file opened for '>' then gets descriptor 1 itself.
  pid_t pid = fork();
  if (pid == 0) {
    close(STDOUT_FILENO);
    shell_.runLine("echo into the file> OUT.TXT");
    // _exit skips the destructors and exit handlers the child inherited, so it cannot clean up the
    // parent's drives. Code 0 means descriptor 1 is closed again, 3 that it was left open.
    _exit(fcntl(STDOUT_FILENO, F_GETFD) == -1 ? 0 : 3);  // closed again afterwards
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(drives_.read('C', "OUT.TXT"), "into the file\r\n");
}

// Existing files, and new names in an existing directory, turn into host paths, also behind a
// leading @. A path in a missing directory stays as typed. $(rm) and ';' arrive literally, which
// shows that no host shell reads the line.
TEST_F(Interp, ProgramsGetAnArgumentVectorWithHostPathsAndTheDosCommandLine) {
  drives_.write('C', "MODS/SONG.MOD", "x");
  drives_.write('C', "MODS/LIST.TXT", "x");
  standIn('C', "PLAYERS/PLAYER.EXE");
  // 148 characters in all. MODS exists, yet a name this long is expected to arrive unchanged, and
  // neither the argument nor CMDLINE may be cut.
  std::string longArg = "C:\\MODS\\" + std::string(140, 'L');
  // NEW.WAV is a file the program is to write: its directory exists.
  std::string line =
      "C:\\PLAYERS\\PLAYER.EXE -x  C:\\MODS\\SONG.MOD @C:\\MODS\\LIST.TXT C:\\MODS\\NEW.WAV "
      "C:\\NODIR\\X.MOD $(rm) ';' " +
      longArg + "    ";  // a padded name's blanks stay in CMDLINE
  run({line});
  std::string mods = drives_.host('C', "MODS").string();
  EXPECT_EQ(log(), "arg:-x\narg:" + mods + "/SONG.MOD\narg:@" + mods + "/LIST.TXT\narg:" + mods +
                       "/NEW.WAV\narg:C:\\NODIR\\X.MOD\n"
                       "arg:$(rm)\narg:';'\narg:" +
                       longArg + "\ncmdline:" + line + "\ndir:" +
                       drives_.host('C').parent_path().string() + "\n");
}

// A child that runs one line with execLoneProgram, as the swap kernel's child
// does: its pid, its wait status and what it printed.
struct LineChild {
  pid_t pid = 0;
  int status = 0;
  std::string out;
};
// If the program takes the child's place, nothing after runLine runs and the status is the
// program's own, such as 7. Otherwise the child reports 50 plus the low five bits of the level, 57
// for the same program, or 100 for a failed start; 50 to 81 cannot be mistaken for 100.
LineChild runLineInExecChild(const std::string& line) {
  CaptureStdout capture;
  // Text still buffered at the fork would be copied into the child and could be printed twice.
  std::fflush(stdout);
  LineChild c;
  c.pid = fork();
  if (c.pid == 0) {
    shell::Options options;
    options.execLoneProgram = true;
    shell::Interpreter child(options);
    int level = child.runLine(line);
    // _exit does not flush stdio, so messages of the interpreter would be lost without this.
    std::fflush(stdout);
    _exit(child.programFailedToStart() ? 100 : 50 + (level & 0x1F));
  }
  waitpid(c.pid, &c.status, 0);
  c.out = capture.text();
  return c;
}

// exec keeps the process id, so a program that logs the child's pid ran in its place. Redirection,
// a batch, a pipe and FOR all leave work for the interpreter after the program starts, so there it
// has to fork.
TEST_F(Interp, ALoneProgramReplacesTheChildAndAnythingMoreForksAsBefore) {
  const std::string logPath = drives_.host('C', "LOG").string();
  drives_.write('C', "P.EXE", "#!/bin/sh\necho \"$$ $CMDLINE\" >> '" + logPath + "'\nexit 7\n", true);
  drives_.write('C', "BADINT.EXE", "#!/nonexistent/interpreter\n", true);
  drives_.write('C', "TWICE.BAT", "@C:\\P.EXE one\r\n@C:\\P.EXE two\r\n");
  struct Case {
    const char* line;
    bool inPlace;      // the program ran as the child itself
    int exitCode;      // the child's: the program's own in place, else the interpreter's report
    std::size_t runs;  // programs started
  };
  for (Case c : {Case{"C:\\P.EXE a  ", true, 7, 1}, Case{"@C:\\P.EXE a", true, 7, 1},
                 Case{"C:\\P.EXE a > C:\\OUT.TXT", false, 57, 1}, Case{"TWICE", false, 57, 2},
                 Case{"C:\\P.EXE a | C:\\P.EXE b", false, 57, 2},
                 Case{"FOR %A IN (1 2) DO C:\\P.EXE %A", false, 57, 2},
                 Case{"C:\\BADINT.EXE", false, 100, 0}}) {
    // Emptied so that the number of lines in the log is the number of programs this case started.
    drives_.write('C', "LOG", "");
    LineChild child = runLineInExecChild(c.line);
    ASSERT_TRUE(WIFEXITED(child.status)) << c.line;
    EXPECT_EQ(WEXITSTATUS(child.status), c.exitCode) << c.line << "\n"
                                                     << child.out;
    std::istringstream lines(log());
    std::vector<std::string> runs;
    for (std::string l; std::getline(lines, l);) runs.push_back(l);
    ASSERT_EQ(runs.size(), c.runs) << c.line;
    // The blank after the number keeps pid 123 from matching a line that starts with 1234.
    const std::string childPid = std::to_string(child.pid) + " ";
    for (const std::string& r : runs)
      EXPECT_EQ(r.rfind(childPid, 0) == 0, c.inPlace) << c.line << ": " << r;
    if (c.inPlace) {
      // The comparison yields 0 or 1, the number of characters to skip: a leading @ is not part of
      // CMDLINE, but the blanks at the end of the line are.
      EXPECT_EQ(runs[0], childPid + std::string(c.line).substr(c.line[0] == '@')) << "CMDLINE is the line";
    }
  }
  EXPECT_NE(runLineInExecChild("C:\\BADINT.EXE").out.find("Cannot run " + drives_.host('C', "BADINT.EXE").string() + ": "),
            std::string::npos)
      << "an exec that fails in place still says why";
}

// TOOL exists with all three extensions and .COM wins; naming .bat picks the batch instead. RUN is
// not in the current directory and is found through PATH, past the entry C:\NOPE, which does not
// exist.
TEST_F(Interp, ExtensionsAreTriedInOrderInTheGivenDirectoryThenOnPath) {
  drives_.write('C', "BIN/TOOL.COM", "#!/bin/sh\necho com\n", true);
  drives_.write('C', "BIN/TOOL.EXE", "#!/bin/sh\necho exe\n", true);
  drives_.write('C', "BIN/TOOL.BAT", "@echo bat\r\n");
  drives_.write('C', "BIN/ONLY.BAT", "@echo only bat\r\n");
  drives_.write('C', "BIN/RUN.EXE", "#!/bin/sh\necho on path\n", true);
  setenv("PATH", (std::string(std::getenv("PATH")) + ";C:\\NOPE;C:\\BIN").c_str(), 1);
  std::string hostPath = std::getenv("PATH");
  EXPECT_EQ(run({"C:\\BIN\\TOOL", "BIN\\ONLY", "bin\\tool.bat", "RUN"}), "com\nonly bat\r\nbat\r\non path\n");
  // Cuts at the first semicolon to get the host's part back, which assumes that it holds none
  // itself.
  setenv("PATH", hostPath.substr(0, hostPath.find(';')).c_str(), 1);
}

TEST_F(Interp, QormExeNamesTheProgramUnlessTheDriveHasOne) {
  // Finds the log through the script's own place: HOST is one level below the root of C:, so ..
  // leads to the same LOG that log() reads.
  standIn('C', "HOST/STANDIN", "echo \"role:$QORM_ROLE\" >> \"$(dirname \"$0\")/../LOG\"\n");
  setenv("QORM_PROGRAM_STANDIN", drives_.host('C', "HOST/STANDIN").c_str(), 1);
  run({"QORM.EXE /NOSCREEN", "D:\\QORM\\QORM", "qorm"});
  std::string l = log();
  EXPECT_NE(l.find("arg:/NOSCREEN\ncmdline:QORM.EXE /NOSCREEN\n"), std::string::npos) << l;
  EXPECT_NE(l.find("cmdline:D:\\QORM\\QORM\n"), std::string::npos) << l;
  EXPECT_NE(l.find("cmdline:qorm\n"), std::string::npos) << l;
  EXPECT_NE(l.find("role:program"), std::string::npos) << l;
  EXPECT_EQ(std::getenv("QORM_ROLE"), nullptr) << "the role is the child's only";

  drives_.write('C', "QORM.EXE", "#!/bin/sh\necho the drive has one\n", true);
  EXPECT_EQ(run({"QORM.EXE"}), "the drive has one\n");
}

// The line of 5000 letters is cut to 127 characters: "@echo " takes 6 and leaves 121, and the rest
// is dropped up to the line end, so the next line still runs. 0x1A ends the batch even in
// mid-line. The text with a NUL needs explicit lengths, 16 and 10, or the string would stop at
// that byte.
TEST_F(Interp, OddBatchBytesAreReadSafely) {
  struct Case {
    std::string bytes;
    std::string out;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"@echo no final line end", "no final line end\r\n"},
      {"@echo before\r\n\x1a@echo after\r\n", "before\r\n"},
      {"@echo cut\x1a@echo off\r\n", "cut\r\n"},
      {"@echo lf only\n@echo second\n", "lf only\r\nsecond\r\n"},
      {std::string("@echo nul\0byte\r\n", 16), std::string("nul\0byte\r\n", 10)},
      {"\r\n\r\n\r\n", "\r\nC:\\>\r\n\r\nC:\\>\r\n\r\nC:\\>\r\n"},
      {"@echo " + std::string(5000, 'w') + "\r\n@echo next\r\n", std::string(121, 'w') + "\r\nnext\r\n"},
      {"@%\r\n@%%%\r\n@%1%\r\n", "Bad command or file name\r\n"},
      {":only a label", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    drives_.write('C', "ODD.BAT", c.bytes);
    EXPECT_EQ(run({"ODD"}), c.out) << c.bytes.substr(0, 30);
  }
}

// The CR stands for Enter and completes the line. The output shows the prompt and the typed line
// as if entered by hand, and the call returns once the buffer is used up.
TEST_F(Interp, TypedAheadKeysRunAsLines) {
  drives_.write('C', "Q$$.BAT", "@echo from batch\r\n");
  keyboard::pushText("Q$$.BAT\r");
  CaptureStdout capture;
  shell_.runTypedAhead();
  EXPECT_EQ(capture.text(), "C:\\>Q$$.BAT\r\nfrom batch\r\n");
  EXPECT_TRUE(keyboard::empty());
}

// 'x' is not among the default choices, so it costs a beep and is dropped; 'n' is then accepted in
// small letters and shown as N. The error level is the position in the list, 2 for N in Y,N.
TEST_F(Interp, ChoiceTakesKeysLeftInTheKeyboardBuffer) {
  keyboard::pushText("xn");
  EXPECT_EQ(run({"CHOICE Go on"}), "Go on [Y,N]?\aN\r\n");
  EXPECT_EQ(shell_.errorLevel(), 2);
  EXPECT_TRUE(keyboard::empty());
}

}  // namespace
