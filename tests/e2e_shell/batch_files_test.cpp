// Batch files as DOS users write them, run by build/dosshell /C on a small
// drive tree: menus with CHOICE and IF ERRORLEVEL, loops with SHIFT over
// lists, long lines, the messages DOS gives. Each row is judged by the
// console's bytes, the error level and every file's bytes afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "e2e_shell/dosshell_run.h"
#include "support/e2e_util.h"

namespace {

namespace fs = std::filesystem;
using dosshell_run::Tree;

struct Row {
  std::string line;   // after dosshell /C
  std::string input;  // standard input: the keys typed
  std::string out;
  dosshell_run::Changes changes = {};  // under C:\; nullopt: removed
  int level = -1;                      // the error level dosshell /C ends with; -1: not looked at
};

class BatchFiles : public ::testing::Test {
 protected:
  // Each row on a fresh C: holding files (paths under C:\, '/' separated).
  void RunRows(const Tree& files, const std::vector<Row>& rows, const std::vector<std::string>& env = {}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.line + " <- " + row.input);
      fs::remove_all(root_ / "c");
      dosshell_run::WriteTree(root_ / "c", files);
      fs::create_directories(root_ / "c");
      dosshell_run::Result r =
          dosshell_run::Run(DOSSHELL_BIN, root_ / "c", "C=" + (root_ / "c").string(), row.line, row.input, env);
      EXPECT_EQ(r.out, row.out);
      if (row.level >= 0) {
        ASSERT_TRUE(WIFEXITED(r.status));
        EXPECT_EQ(WEXITSTATUS(r.status), row.level);
      }
      EXPECT_EQ(dosshell_run::ReadTree(root_ / "c"), dosshell_run::Changed(files, row.changes));
    }
  }

  e2e::TempDir dir_{"qorm-batch-files"};
  const fs::path& root_ = dir_.path();
};

TEST_F(BatchFiles, ParametersSplitAtBlanksCommasSemicolonsAndEqualsSigns) {
  // clang-format off
  const Tree files = {
      {"SHOW.BAT", "@echo [%0][%1][%2][%3][%4][%5]\r\n"},
      {"LIST.BAT", "@echo off\r\n:next\r\nif \"%1\"==\"\" goto done\r\necho %1>>LIST.TXT\r\nshift\r\ngoto next\r\n"
                   ":done\r\ntype LIST.TXT\r\n"},
      {"CALLER.BAT", "@echo off\r\ncall show a,b;c=d\r\nshow %2,%1\r\n"},
      {"TEN.BAT", "@echo off\r\necho %9\r\nshift\r\necho %9 %0\r\n"},
  };
  // clang-format on
  const std::string list = "rock\r\njazz\r\npop\r\nblues\r\nfolk\r\n";
  // clang-format off
  RunRows(files, {
      {"SHOW a,b;c=d", "", "[SHOW][a][b][c][d][]\r\n"},
      {"SHOW a\tb  ,, ;c", "", "[SHOW][a][b][c][][]\r\n"},
      {"SHOW \"a b\",c", "", "[SHOW][\"a][b\"][c][][]\r\n"},  // quotes do not group
      {"LIST rock,jazz;pop=blues folk", "", list, {{"LIST.TXT", list}}},
      {"CALLER x=y", "", "[show][a][b][c][d][]\r\n[show][y][x][][][]\r\n"},
      {"TEN 1,2,3,4,5,6,7,8,9,10", "", "9\r\n10 1\r\n"},
  });
  // clang-format on
}

TEST_F(BatchFiles, ChoiceMenus) {
  const std::string menu = "1. Play\r\n2. Setup\r\n3. Quit\r\nSelect [1,2,3]?";
  // clang-format off
  const Tree files = {
      {"MENU.BAT", "@echo off\r\n:menu\r\necho 1. Play\r\necho 2. Setup\r\necho 3. Quit\r\nchoice /c:123 Select\r\n"
                   "if errorlevel 3 goto quit\r\nif errorlevel 2 goto setup\r\nif errorlevel 1 goto play\r\n"
                   "echo no choice made\r\ngoto quit\r\n:play\r\necho Playing>>RUN.LOG\r\ngoto menu\r\n"
                   ":setup\r\necho Setup>>RUN.LOG\r\ngoto menu\r\n:quit\r\necho Bye\r\n"},
      {"YN.BAT", "@echo off\r\nchoice Continue\r\nif errorlevel 2 echo No\r\nif not errorlevel 2 echo Yes\r\n"},
  };
  // clang-format on
  // clang-format off
  RunRows(files, {
      {"MENU", "123", menu + "1\r\n" + menu + "2\r\n" + menu + "3\r\nBye\r\n", {{"RUN.LOG", "Playing\r\nSetup\r\n"}}},
      // Keys not in the list beep and are ignored.
      {"MENU", "x2q3", menu + "\a2\r\n" + menu + "\a3\r\nBye\r\n", {{"RUN.LOG", "Setup\r\n"}}},
      {"MENU", "", menu + "\r\nno choice made\r\nBye\r\n"},
      {"MENU", "\x03y", menu + "^C\r\nTerminate batch job (Y/N)? Y\r\n"},
      {"YN", "y", "Continue [Y,N]?Y\r\nYes\r\n"},
      {"YN", "N", "Continue [Y,N]?N\r\nNo\r\n"},
  });
  // clang-format on
  // clang-format off
  RunRows({}, {
      {"CHOICE", "y", "[Y,N]?Y\r\n", {}, 1},
      {"CHOICE /C:ync /N Yes, No, or Continue?", "c", "Yes, No, or Continue?C\r\n", {}, 3},
      {"CHOICE/CAB", "zb", "[A,B]?\aB\r\n", {}, 2},
      {"CHOICE /S /C:Aa", "Aa", "[A,a]?A\r\n", {}, 1},
      {"CHOICE /S /C:Aa", "a", "[A,a]?a\r\n", {}, 2},
      {"CHOICE \"Pick /a or /b\" /C:AB", "b", "Pick /a or /b [A,B]?B\r\n", {}, 2},
      // The time-out's default at once when the input has ended (no key can come).
      {"CHOICE /T:N,99 Format drive", "", "Format drive [Y,N]?N\r\n", {}, 2},
      {"CHOICE /C:abc /TC,0", "", "[A,B,C]?C\r\n", {}, 3},
      {"CHOICE /T:Y,2", "n", "[Y,N]?N\r\n", {}, 2},
      {"CHOICE", "", "[Y,N]?\r\n", {}, 0},
      {"CHOICE", "\x03", "[Y,N]?^C", {}, 0},
      {"CHOICE /C", "", "CHOICE: invalid choice switch syntax. Expected form: /C[:]choices\r\n", {}, 255},
      {"CHOICE /T:X,5", "", "CHOICE: Timeout default not in specified (or default) choices.\r\n", {}, 255},
      {"CHOICE /T:Y,123", "", "CHOICE: Incorrect timeout syntax.  Expected form Tc,nn or T:c,nn\r\n", {}, 255},
      {"CHOICE /X", "", "CHOICE: invalid switch - /X\r\n", {}, 255},
      {"CHOICE one /N two", "",
       "CHOICE: only one prompt string allowed. Expected Form:\r\nCHOICE [/C[:]choices] [/N] [/S] [/T[:]c,nn] [text]\r\n",
       {}, 255},
  });
  // clang-format on
}

// A level below, equal to and above the program's exit code, with NOT, and
// ERRORLEVEL 0, which every code meets.
TEST_F(BatchFiles, IfErrorlevelMeansThatLevelOrAbove) {
  // clang-format off
  const Tree files = {
      {"EXITN.EXE", "#!/bin/sh\nexit $1\n"},
      {"LEVEL.BAT", "@echo off\r\nEXITN %1\r\nif errorlevel 0 echo 0+\r\nif errorlevel 1 echo 1+\r\n"
                    "if errorlevel 2 echo 2+\r\nif errorlevel 3 echo 3+\r\nif not errorlevel 2 echo below 2\r\n"
                    "if not errorlevel 3 echo below 3\r\nif not errorlevel 0 echo below 0\r\n"},
      {"RUN.BAT", "@echo off\r\nEXITN %1\r\nIF ERRORLEVEL 1 GOTO FAIL\r\necho worked\r\ngoto end\r\n:FAIL\r\n"
                  "echo failed\r\n:end\r\n"},
  };
  // clang-format on
  // clang-format off
  RunRows(files, {
      {"LEVEL 0", "", "0+\r\nbelow 2\r\nbelow 3\r\n"},
      {"LEVEL 2", "", "0+\r\n1+\r\n2+\r\nbelow 3\r\n"},
      {"LEVEL 3", "", "0+\r\n1+\r\n2+\r\n3+\r\n"},
      {"RUN 0", "", "worked\r\n"},
      {"RUN 2", "", "failed\r\n"},
  });
  // clang-format on
}

TEST_F(BatchFiles, MalformedIfIsASyntaxErrorAndTheNextLineRuns) {
  // clang-format off
  const Tree files = {
      {"CHECK.BAT", "@echo off\r\nif %1==play echo Playing\r\nif not %1==play echo Not playing\r\necho next\r\n"},
      {"FORMS.BAT", "@echo off\r\nif exist\r\necho 1\r\nif not\r\necho 2\r\nif errorlevel\r\necho 3\r\n"
                    "if errorlevel 1\r\necho 4\r\nif a b==a echo x\r\necho 5\r\nif ==\r\necho 6\r\n"
                    "if \"\"==\"\" echo 7\r\n"},
  };
  // clang-format on
  const std::string syntax = "Syntax error\r\n";
  // clang-format off
  RunRows(files, {
      {"CHECK play", "", "Playing\r\nnext\r\n"},
      {"CHECK stop", "", "Not playing\r\nnext\r\n"},
      {"CHECK", "", syntax + syntax + "next\r\n"},
      {"FORMS", "", syntax + "1\r\n" + syntax + "2\r\n" + syntax + "3\r\n" + syntax + "4\r\n" + syntax + "5\r\n" +
                        syntax + "6\r\n7\r\n"},
  });
  // clang-format on
}

TEST_F(BatchFiles, EchoOnShowsAnEmptyLineAsAPrompt) {
  // clang-format off
  RunRows({{"ECHOON.BAT", "echo one\r\n\r\n@echo two\r\n   \r\necho off\r\n\r\necho three\r\n"}}, {
      {"ECHOON", "", "\r\nC:\\>echo one\r\none\r\n\r\nC:\\>\r\ntwo\r\n\r\nC:\\>   \r\n\r\nC:\\>echo off\r\nthree\r\n"},
  });
  // clang-format on
}

TEST_F(BatchFiles, ALonePercentIsDroppedAndTwoAreOne) {
  RunRows({{"PCT.BAT",
            "@echo off\r\necho end%>>F.TXT\r\necho 100%% sure>>F.TXT\r\necho %1% done>>F.TXT\r\n"
            // clang-format off
                       "echo 5% of 10%>>F.TXT\r\necho %\r\n"}}, {
      {"PCT half", "", "ECHO is off\r\n", {{"F.TXT", "end\r\n100% sure\r\nhalf done\r\n5\r\n"}}},
  });
  // clang-format on
}

TEST_F(BatchFiles, ALineIsReadUpTo127Characters) {
  // Line 2 is 130 characters: its redirection is past the cut. Line 3 is 127
  // with its redirection at the end; line 4's file name is cut to OUT2.T.
  const std::string a(125, 'a'), b(114, 'b'), c(115, 'c');
  RunRows({{"LONG.BAT", "@echo off\r\necho " + a + " > LONG.TXT\r\necho " + b + ">OUT.TXT\r\necho " + c +
                            // clang-format off
                            ">OUT2.TXT\r\necho done\r\n"}}, {
      {"LONG", "", a.substr(0, 122) + "\r\ndone\r\n", {{"OUT.TXT", b + "\r\n"}, {"OUT2.T", c + "\r\n"}}},
  });
  // clang-format on
}

TEST_F(BatchFiles, MessagesAsDosWordsThem) {
  // clang-format off
  const Tree files = {
      {"TEMP/A.TMP", "x"},
      {"CLEAN.BAT", "@echo off\r\ndel TEMP\\*.*\r\nrd TEMP\r\n"},
      {"MSGS.BAT", "@echo off\r\ncd \\nowhere\r\ntype NONE.TXT\r\ndel\r\ncopy NONE.TXT X\r\nmd TEMP\r\n"
                   "ren NONE.TXT X\r\nrd TEMP\\A.TMP\r\nnosuch\r\nQ:\r\ngoto nolabel\r\necho never\r\n"},
  };
  // clang-format on
  const std::string question = "All files in directory will be deleted!\r\nAre you sure (Y/N)?";
  // clang-format off
  RunRows(files, {
      {"CLEAN", "n", question + "N\r\nInvalid path, not directory,\r\nor directory not empty\r\n"},
      {"CLEAN", "y", question + "Y\r\n", {{"TEMP/A.TMP", std::nullopt}}},
      {"MSGS", "",
       "Invalid directory\r\nFile not found - NONE.TXT\r\nRequired parameter missing\r\nFile not found - NONE.TXT\r\n"
       "        0 file(s) copied\r\nUnable to create directory\r\nDuplicate file name or file not found\r\n"
       "Invalid path, not directory,\r\nor directory not empty\r\nBad command or file name\r\n"
       "Invalid drive specification\r\nLabel not found\r\n"},
  });
  // clang-format on
}

// COMSPEC names the interpreter; "%COMSPEC% /C line" runs the line in a
// second one with a copy of the environment, so its SET stays its own, and
// a batch file's output can be redirected that way (a batch file's own
// redirection ends before its lines run, as on DOS).
TEST_F(BatchFiles, ComspecRunsALineInASecondInterpreter) {
  // clang-format off
  const Tree files = {
      {"SUB.BAT", "@echo sub [%1][%2]\r\n"},
      {"EXITN.EXE", "#!/bin/sh\nexit $1\n"},
      {"CS.BAT", "@echo off\r\necho [%COMSPEC%]\r\n%COMSPEC% /C echo inner %1>INNER.TXT\r\n%COMSPEC% /c SUB a,b\r\n"
                 "SET QX=parent\r\n%COMSPEC% /C SET QX=child\r\necho QX is %QX%\r\n"
                 "command /C EXITN 3\r\nif errorlevel 3 echo level 3\r\nC:\\COMMAND.COM /C TYPE C:\\SUB.BAT\r\n"
                 "call sub c > CALLED.TXT\r\n%COMSPEC% /C sub d > CAPTURED.TXT\r\n"},
  };
  // clang-format on
  const std::map<std::string, std::optional<std::string>> written = {{"CALLED.TXT", ""},
                                                                     {"CAPTURED.TXT", "sub [d][]\r\n"}};
  auto with = [&](std::string file, std::string bytes) {
    auto all = written;
    all[file] = bytes;
    return all;
  };
  const std::string rest = "sub [a][b]\r\nQX is parent\r\nlevel 3\r\n@echo sub [%1][%2]\r\nsub [c][]\r\n";
  RunRows(files, {{"CS x", "", "[C:\\COMMAND.COM]\r\n" + rest, with("INNER.TXT", "inner x\r\n")}});
  RunRows(files, {{"CS", "", "[D:\\DOS\\COMMAND.COM]\r\n" + rest, with("INNER.TXT", "inner \r\n")}},
          {"COMSPEC=D:\\DOS\\COMMAND.COM"});
}

TEST_F(BatchFiles, RemAndLabelLinesOpenNoRedirection) {
  RunRows({{"REMS.BAT",
            "@echo off\r\nrem > REM1.TXT\r\nREM>REM2.TXT\r\nrem | sort > REM3.TXT\r\n"
            // clang-format off
                        ":label > REM4.TXT\r\nrem.>REM5.TXT\r\n@rem < NONE.TXT\r\necho done\r\n"}}, {
      {"REMS", "", "done\r\n"},
      {"REM > TYPED.TXT", "", ""},
  });
  // clang-format on
}

// SET, a batch line and the programs run see the user's variables, not the
// descriptor numbers of QORM's session files; QORM's own program gets them.
// The session's bookkeeping (QORM_SESSION, QORM_SWAP_ACTIVE, ...) is neither
// listed, expanded nor changed by SET, and still reaches every program.
TEST_F(BatchFiles, SetAndProgramsLeaveOutQormsSessionVariables) {
  // (dosshell makes its own keyboard page: QORM_KBD_FD's number is its own.)
  const std::string envShown =
      "#!/bin/sh\nenv | grep -e _HISTORY_FD= -e _REASONS_FD= -e _FILES= -e _ACTIVE= -e MYVAR= | sort\n";
  const Tree files = {{"SHOWENV.BAT", "@echo [%QORM_KBD_FD%][%qorm_history_fd%][%MYVAR%][%QORM_SWAP_ACTIVE%][%Qorm_Session%]\r\n"},
                      {"BREAK.BAT",
                       "@SET QORM_SWAP_ACTIVE=\r\n@set qorm_session=0\r\n@SET QORM_SWAP_ACTIVE=X\r\n"
                       "@ENVFD\r\n@SET | FIND \"QORM_S\"\r\n"},
                      {"HOSTPATH.BAT", "@PATH C:\\\r\n@SET | FIND \"QORM_HOST\"\r\n@ECHO [%QORM_HOST_PATH%]\r\n"},
                      {"ENVFD.EXE", envShown},
                      {"QORM/STANDIN", envShown}};
  // clang-format off
  RunRows(files, {
      {"SET | FIND \"_FD=\"", "", ""},
      {"SET | FIND \"QORM_SESSION_FILES\"", "", ""},
      {"SET | FIND \"QORM_S\"", "", ""},
      {"SET | FIND \"DOSSHELL\"", "", ""},
      {"SET | FIND \"MYVAR\"", "", "MYVAR=mine\r\n"},
      {"SHOWENV", "", "[][][mine][][]\r\n"},
      {"ENVFD", "", "MYVAR=mine\nQORM_SWAP_ACTIVE=QORM\n"},
      {"BREAK", "", "MYVAR=mine\nQORM_SWAP_ACTIVE=QORM\n"},
      {"HOSTPATH", "", "[]\r\n"},  // the host's PATH, kept aside while PATH is the DOS one
      {"QORM.EXE", "", "MYVAR=mine\nQORM_HISTORY_FD=8\nQORM_REASONS_FD=9\n"
                       "QORM_SESSION_FILES=QORM_REASONS_FD:QORM_HISTORY_FD:QORM_KBD_FD\nQORM_SWAP_ACTIVE=QORM\n"},
  }, {"QORM_REASONS_FD=9", "QORM_HISTORY_FD=8", "QORM_SESSION_FILES=QORM_REASONS_FD:QORM_HISTORY_FD", "MYVAR=mine",
      "QORM_SWAP_ACTIVE=QORM", "QORM_SESSION=1", "QORM_DOSSHELL=" + std::string(DOSSHELL_BIN),
      "QORM_PROGRAM_STANDIN=" + (root_ / "c/QORM/STANDIN").string()});
  // clang-format on
}

}  // namespace
