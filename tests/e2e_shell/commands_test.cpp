// The interpreter's commands as a DOS user types them, through build/dosshell
// /C on a small drive tree: what each prints (questions answered from standard
// input) and every file's bytes afterwards. One table per command: main paths,
// its messages, wildcards, aliases (host names DOS shows as NAME~N.EXT), and
// the drive map's limits (a link out of the drive, ".." above the root).
#include <gtest/gtest.h>

#include "e2e_shell/dosshell_run.h"
#include "support/e2e_util.h"

namespace {

namespace fs = std::filesystem;
using dosshell_run::Case;
using dosshell_run::Tree;

// Ten bytes, five for each line, with no Ctrl+Z. The DIR tests print this size and its sums, so a
// change here also changes the expected columns and totals there.
const std::string kA = "one\r\ntwo\r\n";
// Twelve bytes: seven of text, the Ctrl+Z and four after it. DIR reports all twelve, while text
// reads such as TYPE and SORT give only "three". The tail shows whether a command works on text or
// on bytes.
const std::string kB = std::string("three\r\n\x1a") + "junk";

// C:\MODS holds two text files (B.TXT with bytes after its Ctrl+Z), a long host
// name shown as LONGNA~1.MOD and a lower-case one; C:\EMPTY is empty; C:\OUTSIDE
// is a link to a directory beside the drive, holding F.TXT; C:\INSIDE a link
// to C:\EMPTY.
Tree BaseTree() {
  // Keys are host paths below the case's root, and "c/" becomes drive C:. A key ending in "/" is a
  // directory with nothing in it; MODS needs no such key because its files imply it. The two links
  // are not listed here, since RunCases makes them itself. A file added to MODS shifts the DIR
  // listings, the wildcard copies and the count of 4 file(s), 28 bytes (10+12+2+4).
  return {{"c/MODS/A.TXT", kA}, {"c/MODS/B.TXT", kB}, {"c/MODS/Long Name.mod", "LN"}, {"c/MODS/song.mod", "SONG"}, {"c/EMPTY/", ""}, {"beside/F.TXT", "outside"}};
}

// Fixture that runs a table of command lines against the real shell binary. A case fails if its
// output differs or if any file in the tree differs from the starting tree plus the changes the
// case lists.
class Commands : public ::testing::Test {
 protected:
  // A fresh tree for each case; the case's output and the whole tree after it.
  void RunCases(const std::vector<Case>& cases, const Tree& extra = {},
                const std::vector<std::string>& env = {}) {
    // Every case starts from a newly built tree, so the cases of a table don't depend on each
    // other and can be reordered.
    for (const Case& c : cases) {
      // On the first case there is nothing to remove, which remove_all accepts. Links are removed
      // as links, without entering the directories they point to.
      fs::remove_all(root_ / "t");
      fs::create_directories(root_ / "t");
      Tree before = BaseTree();
      // Assignment lets an extra entry replace a base file of the same key as well as add a new
      // one.
      for (const auto& [k, v] : extra) before[k] = v;
      dosshell_run::WriteTree(root_ / "t", before);
      // The links come after WriteTree because "t/c" must exist by then. OUTSIDE points next to
      // the drive's root and INSIDE below it, which is the difference the containment cases rely
      // on.
      fs::create_directory_symlink(root_ / "t/beside", root_ / "t/c/OUTSIDE");
      fs::create_directory_symlink(root_ / "t/c/EMPTY", root_ / "t/c/INSIDE");
      // The temporary directory sits inside the compared tree, so a pipe file left behind there
      // makes the case fail.
      fs::create_directories(root_ / "t/tmp");
      // Copied for each case, so that TMPDIR is appended once and the caller's list stays as it
      // was.
      std::vector<std::string> fullEnv = env;
      fullEnv.push_back("TMPDIR=" + (root_ / "t/tmp").string());
      // The host working directory and the root of C: are the same directory, so relative names in
      // the tables start at C:\.
      dosshell_run::Result r = dosshell_run::Run(DOSSHELL_BIN, root_ / "t/c",
                                                 "C=" + (root_ / "t/c").string(), c.line, c.input, fullEnv);
      // Steady puts fixed marks where the output varies from run to run, such as <serial>, <stamp>
      // and <free>; the tables must use those marks. EXPECT rather than ASSERT lets the remaining
      // cases run after a failure, and the command line in the message tells which case it was.
      EXPECT_EQ(dosshell_run::Steady(r.out), c.out) << c.line;
      // Starting from the tree as written means that a file the case doesn't mention must still be
      // there with the same bytes. In the changes, std::nullopt stands for an entry that must be
      // gone.
      Tree expected = before;
      // ReadTree reports a link under its name plus "@", with the target as its value, so a
      // command that replaced or retargeted a link would show up here.
      expected["c/OUTSIDE@"] = (root_ / "t/beside").string();
      expected["c/INSIDE@"] = (root_ / "t/c/EMPTY").string();
      // The trailing "/" with an empty value demands that the directory still exists and holds
      // nothing.
      expected["tmp/"] = "";
      // Reads from "t", not "t/c", so that a change to "beside" is noticed too.
      EXPECT_EQ(dosshell_run::ReadTree(root_ / "t"), dosshell_run::Changed(expected, c.changes)) << c.line;
    }
  }

  // Must stay declared before root_: members are initialised in declaration order, and root_
  // refers to the path this object holds.
  e2e::TempDir dir_{"qorm-commands"};
  const fs::path& root_ = dir_.path();
};

// A single plain source prints only the count; wildcards, directories and joins name each source
// first. A join counts as one file, and without a destination it goes into the first source.
// Copies get the 8.3 name, so "Long Name.mod" arrives as LONGNA~1.MOD and LONGERNAME.TEXT as
// LONGERNA.TEX. At the overwrite question other keys are skipped ("xy" answers Y), and end of
// input leaves the target alone. Reading through OUTSIDE works, writing through it doesn't.
TEST_F(Commands, Copy) {
  // The result of a text join: A.TXT whole, B.TXT up to its Ctrl+Z, then one Ctrl+Z to close the
  // file, 10+7+1 = 18 bytes. With /B the same sources give kA + kB, 22 bytes with the tail kept.
  const std::string ab = kA + "three\r\n\x1a";
  // clang-format off
  RunCases({
      {"COPY MODS\\A.TXT EMPTY", "        1 file(s) copied\r\n", {{"c/EMPTY/A.TXT", kA}}},
      {"copy mods\\*.txt empty\\", "MODS\\A.TXT\r\nMODS\\B.TXT\r\n        2 file(s) copied\r\n",
       {{"c/EMPTY/A.TXT", kA}, {"c/EMPTY/B.TXT", kB}}},
      {"COPY MODS EMPTY", "MODS\\A.TXT\r\nMODS\\B.TXT\r\nMODS\\LONGNA~1.MOD\r\nMODS\\SONG.MOD\r\n        4 file(s) copied\r\n",
       {{"c/EMPTY/A.TXT", kA}, {"c/EMPTY/B.TXT", kB}, {"c/EMPTY/LONGNA~1.MOD", "LN"}, {"c/EMPTY/SONG.MOD", "SONG"}}},
      {"COPY MODS\\A.TXT+MODS\\B.TXT AB.TXT", "MODS\\A.TXT\r\nMODS\\B.TXT\r\n        1 file(s) copied\r\n",
       {{"c/AB.TXT", ab}}},
      {"COPY /B MODS\\A.TXT + MODS\\B.TXT AB.TXT", "MODS\\A.TXT\r\nMODS\\B.TXT\r\n        1 file(s) copied\r\n",
       {{"c/AB.TXT", kA + kB}}},
      {"COPY MODS\\*.TXT ALL.TXT", "MODS\\A.TXT\r\nMODS\\B.TXT\r\n        1 file(s) copied\r\n", {{"c/ALL.TXT", ab}}},
      {"COPY MODS\\A.TXT+MODS\\B.TXT", "MODS\\A.TXT\r\nMODS\\B.TXT\r\n        1 file(s) copied\r\n",
       {{"c/MODS/A.TXT", ab}}},
      {"COPY MODS\\LONGNA~1.MOD EMPTY", "        1 file(s) copied\r\n", {{"c/EMPTY/LONGNA~1.MOD", "LN"}}},
      {"COPY MODS\\*.MOD MODS\\*.BAK", "MODS\\LONGNA~1.MOD\r\nMODS\\SONG.MOD\r\n        2 file(s) copied\r\n",
       {{"c/MODS/LONGNA~1.BAK", "LN"}, {"c/MODS/SONG.BAK", "SONG"}}},
      {"COPY MODS\\A.TXT EMPTY\\LONGERNAME.TEXT", "        1 file(s) copied\r\n", {{"c/EMPTY/LONGERNA.TEX", kA}}},
      {"COPY MODS\\A.TXT MODS\\B.TXT", "Overwrite C:\\MODS\\B.TXT (Yes/No/All)?N\r\n        0 file(s) copied\r\n", {}, "n"},
      {"COPY MODS\\A.TXT MODS\\B.TXT", "Overwrite C:\\MODS\\B.TXT (Yes/No/All)?Y\r\n        1 file(s) copied\r\n",
       {{"c/MODS/B.TXT", kA}}, "xy"},
      {"COPY MODS\\A.TXT MODS\\B.TXT /Y", "        1 file(s) copied\r\n", {{"c/MODS/B.TXT", kA}}},
      {"COPY MODS\\A.TXT MODS\\SONG.MOD", "Overwrite C:\\MODS\\SONG.MOD (Yes/No/All)?\r\n        0 file(s) copied\r\n", {}, ""},
      {"COPY MODS\\NONE.TXT EMPTY", "File not found - MODS\\NONE.TXT\r\n        0 file(s) copied\r\n", {}},
      {"COPY MODS\\A.TXT MODS", "File cannot be copied onto itself\r\n        0 file(s) copied\r\n", {}},
      {"COPY MODS\\A.TXT NODIR\\X.TXT", "Path not found\r\n        0 file(s) copied\r\n", {}},
      {"COPY Q:\\A.TXT EMPTY", "Invalid drive specification\r\n        0 file(s) copied\r\n", {}},
      {"COPY CON NEW.TXT", "        1 file(s) copied\r\n", {{"c/NEW.TXT", "typed\r\n"}}, "typed\r\n\x1a\r\nafter"},
      {"COPY MODS\\A.TXT CON", kA + "        1 file(s) copied\r\n", {}},
      {"COPY CON", "Required parameter missing\r\n", {}},
      {"COPY", "Required parameter missing\r\n", {}},
      {"COPY A B C", "Too many parameters - C\r\n", {}},
      {"COPY MODS\\A.TXT EMPTY /Q", "Invalid switch - /Q\r\n", {}},
      // Names are only names; nothing leaves the drive.
      {"COPY MODS\\A.TXT `rm`", "        1 file(s) copied\r\n", {{"c/`RM`", kA}}},
      {"COPY MODS\\A.TXT ..\\..\\UP.TXT", "        1 file(s) copied\r\n", {{"c/UP.TXT", kA}}},
      {"COPY MODS\\A.TXT OUTSIDE", "Access denied\r\n        0 file(s) copied\r\n", {}},
      {"COPY OUTSIDE\\F.TXT EMPTY", "        1 file(s) copied\r\n", {{"c/EMPTY/F.TXT", "outside"}}},
      {"COPY MODS\\A.TXT INSIDE", "        1 file(s) copied\r\n", {{"c/EMPTY/A.TXT", kA}}},
  });
  // clang-format on
}

// The same COPY asks before overwriting when typed, as the table above shows; run from GO.BAT it
// overwrites at once.
TEST_F(Commands, CopyInABatchFileDoesNotAsk) {
  // The SET case checks only that setting the variable is silent. Each case starts the shell anew,
  // so the value doesn't reach later cases.
  RunCases({{"GO", "        1 file(s) copied\r\n", {{"c/MODS/B.TXT", kA}}},
            {"SET COPYCMD=/-Y", "", {}}},
           {{"c/GO.BAT", "@COPY MODS\\A.TXT MODS\\B.TXT\r\n"}});
  // Here COPYCMD comes from the host environment, and its /-Y brings the question back inside the
  // batch file. The "n" then keeps B.TXT.
  RunCases({{"GO", "Overwrite C:\\MODS\\B.TXT (Yes/No/All)?N\r\n        0 file(s) copied\r\n", {}, "n"}},
           {{"c/GO.BAT", "@COPY MODS\\A.TXT MODS\\B.TXT\r\n"}}, {"COPYCMD=/-Y"});
}

// Aliases are matched back to host names, so LONGNA~1.MOD removes "Long Name.mod". A directory
// name means all its files and asks first; end of input counts as no. Once its last file is gone,
// MODS needs its own "c/MODS/" entry, because the tree lists a directory by itself only when
// empty. With /P, "ny" answers file by file: A.TXT stays, B.TXT goes. A semicolon separates
// parameters, hence the complaint about "rm".
TEST_F(Commands, DelAndErase) {
  // clang-format off
  RunCases({
      {"DEL MODS\\A.TXT", "", {{"c/MODS/A.TXT", std::nullopt}}},
      {"erase mods\\*.txt", "", {{"c/MODS/A.TXT", std::nullopt}, {"c/MODS/B.TXT", std::nullopt}}},
      {"DEL MODS\\LONGNA~1.MOD", "", {{"c/MODS/Long Name.mod", std::nullopt}}},
      {"DEL MODS\\SONG.MOD", "", {{"c/MODS/song.mod", std::nullopt}}},
      {"DEL MODS", "All files in directory will be deleted!\r\nAre you sure (Y/N)?N\r\n", {}, "n"},
      {"DEL MODS\\*.*", "All files in directory will be deleted!\r\nAre you sure (Y/N)?Y\r\n",
       {{"c/MODS/A.TXT", std::nullopt}, {"c/MODS/B.TXT", std::nullopt},
        {"c/MODS/Long Name.mod", std::nullopt}, {"c/MODS/song.mod", std::nullopt}, {"c/MODS/", ""}}, "y"},
      {"DEL MODS\\*.*", "All files in directory will be deleted!\r\nAre you sure (Y/N)?\r\n", {}, ""},
      {"DEL /P MODS\\*.TXT", "C:\\MODS\\A.TXT,    Delete (Y/N)?N\r\nC:\\MODS\\B.TXT,    Delete (Y/N)?Y\r\n",
       {{"c/MODS/B.TXT", std::nullopt}}, "ny"},
      {"DEL NONE.TXT", "File not found\r\n", {}},
      {"DEL NODIR\\X.TXT", "Path not found\r\n", {}},
      {"DEL", "Required parameter missing\r\n", {}},
      {"DEL A B", "Too many parameters - B\r\n", {}},
      {"DEL OUTSIDE\\F.TXT", "Access denied - OUTSIDE\\F.TXT\r\n", {}},
      {"DEL MODS\\A.TXT;rm", "Too many parameters - rm\r\n", {}},
  });
  // clang-format on
}

// The new name is filled in from the old one: for A.TXT, "?X.*" takes A, adds X and keeps the
// extension, giving AX.TXT. It must be a bare name, as a path in it is an invalid parameter. A
// taken name, a missing source and a source behind OUTSIDE all give the same message and change
// nothing.
TEST_F(Commands, RenAndRename) {
  // clang-format off
  RunCases({
      {"REN MODS\\A.TXT C.TXT", "", {{"c/MODS/A.TXT", std::nullopt}, {"c/MODS/C.TXT", kA}}},
      {"rename mods\\*.txt *.bak", "",
       {{"c/MODS/A.TXT", std::nullopt}, {"c/MODS/B.TXT", std::nullopt}, {"c/MODS/A.BAK", kA}, {"c/MODS/B.BAK", kB}}},
      {"REN MODS\\LONGNA~1.MOD SHORT.MOD", "", {{"c/MODS/Long Name.mod", std::nullopt}, {"c/MODS/SHORT.MOD", "LN"}}},
      {"REN MODS\\?.TXT ?X.*", "",
       {{"c/MODS/A.TXT", std::nullopt}, {"c/MODS/B.TXT", std::nullopt}, {"c/MODS/AX.TXT", kA}, {"c/MODS/BX.TXT", kB}}},
      {"REN MODS\\A.TXT B.TXT", "Duplicate file name or file not found\r\n", {}},
      {"REN MODS\\A.TXT song.mod", "Duplicate file name or file not found\r\n", {}},
      {"REN MODS\\NONE.TXT X.TXT", "Duplicate file name or file not found\r\n", {}},
      {"REN MODS\\A.TXT EMPTY\\X.TXT", "Invalid parameter\r\n", {}},
      {"REN MODS\\A.TXT", "Required parameter missing\r\n", {}},
      {"REN OUTSIDE\\F.TXT G.TXT", "Duplicate file name or file not found\r\n", {}},
  });
  // Case twins on the host, shown as ABC.TXT and ABC~1.TXT: the second keeps
  // its place in the wildcard rename although its alias is ABC.TXT once its
  // twin is renamed.
  RunCases({
      {"REN TWINS\\*.TXT *.OLD", "",
       {{"c/TWINS/ABC.txt", std::nullopt}, {"c/TWINS/abc.TXT", std::nullopt}, {"c/TWINS/ABC.OLD", "1"},
        {"c/TWINS/ABC~1.OLD", "2"}}},
  }, {{"c/TWINS/ABC.txt", "1"}, {"c/TWINS/abc.TXT", "2"}});
  // clang-format on
}

// New directories get upper-case names cut to eight characters, so LONGDIRNAME becomes LONGDIRN.
// Removing EMPTY leaves INSIDE pointing at nothing, and the fixture still expects that link. The
// last run needs a batch file, because CD must still hold when RD is reached within the same
// shell.
TEST_F(Commands, MdAndRd) {
  // clang-format off
  RunCases({
      {"MD NEW", "", {{"c/NEW/", ""}}},
      {"mkdir mods\\sub", "", {{"c/MODS/SUB/", ""}}},
      {"MD LONGDIRNAME", "", {{"c/LONGDIRN/", ""}}},
      {"MD EMPTY", "Unable to create directory\r\n", {}},
      {"MD NODIR\\X", "Unable to create directory\r\n", {}},
      {"MD OUTSIDE\\X", "Unable to create directory\r\n", {}},
      {"MD", "Required parameter missing\r\n", {}},
      {"RD EMPTY", "", {{"c/EMPTY/", std::nullopt}}},
      {"rmdir \\empty", "", {{"c/EMPTY/", std::nullopt}}},
      {"RD MODS", "Invalid path, not directory,\r\nor directory not empty\r\n", {}},
      {"RD MODS\\A.TXT", "Invalid path, not directory,\r\nor directory not empty\r\n", {}},
      {"RD NONE", "Invalid path, not directory,\r\nor directory not empty\r\n", {}},
      {"RD OUTSIDE", "Invalid path, not directory,\r\nor directory not empty\r\n", {}},
      {"RD", "Required parameter missing\r\n", {}},
      {"CD EMPTY", "", {}},
  });
  // clang-format on
  RunCases({{"GO", "Attempt to remove current directory - .\r\n", {}}},
           {{"c/GO.BAT", "@CD EMPTY\r\n@RD .\r\n"}});
}

// On the command line echo is on, so each generated command appears after a blank line and the
// prompt; GO.BAT turns it off and doubles the percent sign. Commas and spaces both separate items:
// "a,b MODS\*.MOD" gives four lines in OUT.TXT. A plain item is used whether or not such a file
// exists, while a wildcard without matches runs nothing. In the nested case the outer loop runs
// once and its inner FOR is refused.
TEST_F(Commands, ForRunsTheCommandForEachItem) {
  // clang-format off
  RunCases({
      {"FOR %F IN (MODS\\*.TXT) DO TYPE %F",
       "\r\nC:\\>TYPE MODS\\A.TXT\r\none\r\ntwo\r\n\r\nC:\\>TYPE MODS\\B.TXT\r\nthree\r\n", {}},
      {"GO", "", {{"c/OUT.TXT", "a\r\nb\r\nMODS\\LONGNA~1.MOD\r\nMODS\\SONG.MOD\r\n"}}},
      {"FOR %F IN MODS DO ECHO %F", "Syntax error\r\n", {}},
      {"FOR %F IN (a) DO FOR %G IN (b) DO ECHO %G", "\r\nC:\\>FOR %G IN (b) DO ECHO %G\r\nFOR cannot be nested\r\n", {}},
      {"FOR %F IN (NODIR\\*.*) DO ECHO %F", "", {}},
      {"FOR %F IN (X) DO CALL SUB %F", "\r\nC:\\>CALL SUB X\r\nsub X\r\n", {}},
  },
           // clang-format on
           {{"c/GO.BAT", "@echo off\r\nfor %%x in (a,b MODS\\*.MOD) do echo %%x>>OUT.TXT\r\n"}, {"c/SUB.BAT", "@echo sub %1\r\n"}});
}

// GO.BAT goes through the states in order: with BIN on the path both TOOL.BAT and the host script
// HOSTY.EXE are found, then "path ;" empties the path and TOOL is unknown. CALL is needed for
// control to return to GO.BAT. The host program's line ends in a bare \n because its output is
// passed on unconverted.
TEST_F(Commands, PathIsSearchedAfterTheCurrentDirectory) {
  // clang-format off
  RunCases({
      {"GO", "tool in C:\\BIN\r\nhost program ran\nPATH=C:\\BIN;C:\\NONE\r\nNo Path\r\nBad command or file name\r\n", {}},
  },
           // clang-format on
           {{"c/BIN/TOOL.BAT", "@echo tool in C:\\BIN\r\n"}, {"c/BIN/HOSTY.EXE", "#!/bin/sh\necho host program ran | cat\n"}, {"c/GO.BAT", "@echo off\r\npath c:\\bin;c:\\none\r\ncall tool\r\nhosty\r\npath\r\npath ;\r\npath\r\ntool\r\n"}});
}

// DATE and TIME check the value before declining to set it: February 30 and hour 25 are invalid,
// while 11:30p passes. TRUENAME accepts a last name that doesn't exist, such as NEW.TXT, but the
// directory before it must; ".." at the root stays at the root.
TEST_F(Commands, PauseVolDateTimeAndTruename) {
  // clang-format off
  RunCases({
      {"PAUSE", "Press any key to continue . . .\r\n", {}, "x"},
      {"VOL", "\r\n Volume in drive C has no label\r\n Volume Serial Number is <serial>\r\n", {}},
      {"VOL Q:", "Invalid drive specification\r\n", {}},
      {"DATE 12-25-2026", "Date not changed: QORM keeps to the host's clock and does not set it\r\n", {}},
      {"DATE 02-30-26", "Invalid date\r\n", {}},
      {"TIME 25:00", "Invalid time\r\n", {}},
      {"TIME 11:30p", "Time not changed: QORM keeps to the host's clock and does not set it\r\n", {}},
      {"TRUENAME MODS\\LONGNA~1.MOD", "C:\\MODS\\LONGNA~1.MOD\r\n", {}},
      {"TRUENAME ..\\..\\mods\\new.txt", "C:\\MODS\\NEW.TXT\r\n", {}},
      {"TRUENAME", "C:\\\r\n", {}},
      {"TRUENAME NODIR\\X", "Path not found\r\n", {}},
      {"TRUENAME Q:X", "Invalid drive specification\r\n", {}},
  });
  // clang-format on
}

// An empty line keeps the date and ends the command. These cases have their own loop because the
// current date in the output changes daily; only the output is compared, not the tree.
TEST_F(Commands, DateAndTimeAskForANewValue) {
  // The prompt's answer comes from standard input; a wrong one is asked again.
  // clang-format off
  std::vector<Case> cases = {
      {"DATE", "Current date is <day>\r\nEnter new date (mm-dd-yy): \r\n", {}, "\r\n"},
      {"DATE", "Current date is <day>\r\nEnter new date (mm-dd-yy): 13-45-99\r\nInvalid date\r\n"
               "Enter new date (mm-dd-yy): 12-24-99\r\n"
               "Date not changed: QORM keeps to the host's clock and does not set it\r\n", {}, "13-45-99\r\n12-24-99\r\n"},
  };
  // clang-format on
  for (Case& c : cases) {
    // An empty drive is enough, as DATE reads no files. The second round finds the directory
    // already there, which is no error.
    fs::create_directories(root_ / "c");
    dosshell_run::Result r =
        dosshell_run::Run(DOSSHELL_BIN, root_ / "c", "C=" + (root_ / "c").string(), c.line, c.input);
    // Turns "is Thu 12-24-2026" into "is <day>". A typed date such as 12-24-99 has no weekday
    // before it and stays as it is. A date printed in another form isn't replaced, so the
    // comparison fails.
    std::string out = std::regex_replace(r.out, std::regex(R"(is [A-Z][a-z]{2} \d\d-\d\d-\d{4})"), "is <day>");
    EXPECT_EQ(out, c.out);
  }
}

// Names sort alphabetically by default, /O-S by size downwards (12, 10, 4, 2) and /OE by
// extension, then name. The file count leaves out "." and "..". Links to directories are listed by
// /AD like directories.
TEST_F(Commands, DirSwitches) {
  Tree many;
  // Numbering from 10 to 39 keeps every name at two digits, so that alphabetical order is also
  // numeric order; F2 would sort after F10.
  for (int i = 0; i < 30; ++i) many["c/MANY/F" + std::to_string(10 + i) + ".TXT"] = "x";
  // A leading dot makes the file hidden, with the alias HIDDEN~1. It must appear with /A, /A:H and
  // /A-D, and be absent from the plain listing and its 28 bytes.
  many["c/MODS/.hidden"] = "h";
  // Shared by the full listings; /B leaves it out.
  const std::string head = "\r\n Volume in drive C has no label\r\n Volume Serial Number is <serial>\r\n";
  // clang-format off
  RunCases({
      {"DIR MODS", head + " Directory of C:\\MODS\r\n\r\n"
                   ".            <DIR>         <stamp>\r\n..           <DIR>         <stamp>\r\n"
                   "A        TXT            10 <stamp>\r\nB        TXT            12 <stamp>\r\n"
                   "LONGNA~1 MOD             2 <stamp>\r\nSONG     MOD             4 <stamp>\r\n"
                   "        4 file(s)             28 bytes\r\n <free> bytes free\r\n", {}},
      {"DIR /B MODS", "A.TXT\r\nB.TXT\r\nLONGNA~1.MOD\r\nSONG.MOD\r\n", {}},
      {"DIR /B /L MODS\\*.MOD", "longna~1.mod\r\nsong.mod\r\n", {}},
      {"DIR /B /O-S MODS", "B.TXT\r\nA.TXT\r\nSONG.MOD\r\nLONGNA~1.MOD\r\n", {}},
      {"DIR /B /OE MODS", "LONGNA~1.MOD\r\nSONG.MOD\r\nA.TXT\r\nB.TXT\r\n", {}},
      {"DIR /B /A MODS", "A.TXT\r\nB.TXT\r\nHIDDEN~1\r\nLONGNA~1.MOD\r\nSONG.MOD\r\n", {}},
      {"DIR /B /A:H MODS", "HIDDEN~1\r\n", {}},
      {"DIR /B /A-D MODS", "A.TXT\r\nB.TXT\r\nHIDDEN~1\r\nLONGNA~1.MOD\r\nSONG.MOD\r\n", {}},
      {"DIR /B /A-D", "File not found\r\n", {}},
      {"DIR /B /AD", "EMPTY\r\nINSIDE\r\nMANY\r\nMODS\r\nOUTSIDE\r\n", {}},
      {"DIR /B /S MODS\\*.MOD", "C:\\MODS\\LONGNA~1.MOD\r\nC:\\MODS\\SONG.MOD\r\n", {}},
      {"DIR /S MODS\\*.TXT", head + " Directory of C:\\MODS\r\n\r\n"
                   "A        TXT            10 <stamp>\r\nB        TXT            12 <stamp>\r\n"
                   "        2 file(s)             22 bytes\r\n\r\nTotal files listed:\r\n"
                   "        2 file(s)             22 bytes\r\n <free> bytes free\r\n", {}},
      {"DIR /W MODS", head + " Directory of C:\\MODS\r\n\r\n"
                   "[.]             [..]            A.TXT           B.TXT           LONGNA~1.MOD\r\n"
                   "SONG.MOD\r\n        4 file(s)             28 bytes\r\n <free> bytes free\r\n", {}},
      {"DIR /X", "Invalid switch - /X\r\n", {}},
      {"DIR /O:Q", "Invalid switch - /O:Q\r\n", {}},
      {"DIR A B", "Too many parameters - B\r\n", {}},
      {"DIR NONE.TXT", head + " Directory of C:\\\r\n\r\nFile not found\r\n", {}},
  },
           // clang-format on
           many);
  // DIRCMD gives the switches by default; /P stops after a screenful.
  RunCases({{"DIR MODS\\*.MOD", "LONGNA~1.MOD\r\nSONG.MOD\r\n", {}}}, {}, {"DIRCMD=/B"});
  // The expected text is built by a lambda called on the spot: 30 names with one pause among them,
  // which the input "x" answers.
  RunCases({{"DIR /P /B MANY", [] {
               std::string s;
               // The first screen holds 23 names, F10 to F32.
               for (int i = 0; i < 23; ++i) s += "F" + std::to_string(10 + i) + ".TXT\r\n";
               // The key pressed isn't echoed. A blank line and the directory's name open the next
               // screen.
               s += "Press any key to continue . . .\r\n\r\n(continuing C:\\MANY)\r\n";
               // The other seven names, F33 to F39, don't fill a screen, so no second pause
               // follows.
               for (int i = 23; i < 30; ++i) s += "F" + std::to_string(10 + i) + ".TXT\r\n";
               return s;
             }(),
             {},
             "x"}},
           many);
}

// ECHO keeps the space before ">", hence "one " in OUT.TXT, and "two>>" has none. Appending drops
// a Ctrl+Z only at the very end of the file: Z.TXT loses it and reads on as text, whereas B.TXT,
// whose Ctrl+Z lies further in, gets the line after "junk". FIND prints a heading for named files
// but not for piped input, /N counts lines before filtering (SONG.MOD is the fourth), and a
// doubled quote inside the search string stands for one quote.
TEST_F(Commands, PipesAndFilters) {
  // The pipe's temporary files are gone afterwards (the fixture checks the
  // whole tree, TMPDIR included).
  // clang-format off
  RunCases({
      {"TYPE MODS\\A.TXT | SORT /R", "two\r\none\r\n", {}},
      {"DIR /B MODS | SORT /R | MORE", "SONG.MOD\r\nLONGNA~1.MOD\r\nB.TXT\r\nA.TXT\r\n", {}},
      {"DIR /B MODS | FIND \"TXT\"", "A.TXT\r\nB.TXT\r\n", {}},
      {"DIR /B MODS|FIND /C \"MOD\"", "2\r\n", {}},
      {"DIR /B MODS | FIND /I /N \"song\"", "[4]SONG.MOD\r\n", {}},
      {"TYPE MODS\\A.TXT | FIND /V \"one\" > OUT.TXT", "", {{"c/OUT.TXT", "two\r\n"}}},
      {"FIND \"t\" MODS\\*.TXT", "\r\n---------- MODS\\A.TXT\r\ntwo\r\n\r\n---------- MODS\\B.TXT\r\nthree\r\n", {}},
      {"FIND /C \"e\" MODS\\B.TXT", "\r\n---------- MODS\\B.TXT: 1\r\n", {}},
      {"FIND \"x\" NONE.TXT", "File not found - NONE.TXT\r\n", {}},
      {"FIND x", "FIND: Parameter format not correct\r\n", {}},
      {"FIND \"two", "FIND: Parameter format not correct\r\n", {}},
      {"FIND /X \"two\" MODS\\A.TXT", "FIND: Invalid switch\r\n", {}},
      {"ECHO say \"hi\" | FIND \"\"\"hi\"\"\"", "say \"hi\" \r\n", {}},
      {"SORT < MODS\\B.TXT", "three\r\n", {}},
      {"MORE < MODS\\A.TXT", "one\r\ntwo\r\n", {}},
      {"TYPE MODS\\A.TXT |", "Syntax error\r\n", {}},
      {"ECHO one > OUT.TXT", "", {{"c/OUT.TXT", "one \r\n"}}},
      {"ECHO two>>MODS\\B.TXT", "", {{"c/MODS/B.TXT", kB + "two\r\n"}}},
      {"ECHO two>>Z.TXT", "", {{"c/Z.TXT", "one\r\ntwo\r\n"}}},
      {"ECHO x > OUTSIDE\\G.TXT", "File creation error\r\n", {}},
  },
           // clang-format on
           {{"c/Z.TXT", "one\r\n\x1a"}});
}

// NUL, with any extension, is the null device in every existing directory:
// nothing is written to a file of that name, and IF EXIST DIR\NUL is DOS's
// test for a directory.
TEST_F(Commands, NulIsTheNullDeviceInEveryDirectory) {
  // clang-format off
  RunCases({
      {"COPY MODS\\A.TXT NUL", "        1 file(s) copied\r\n", {}},
      {"COPY MODS\\A.TXT EMPTY\\NUL", "        1 file(s) copied\r\n", {}},
      {"ECHO x > EMPTY\\NUL", "", {}},
      {"ECHO x > MODS\\NUL.TXT", "", {}},
      {"ECHO x > NODIR\\NUL", "File creation error\r\n", {}},
      {"TYPE NUL > NEW.TXT", "", {{"c/NEW.TXT", ""}}},
      {"SORT < EMPTY\\NUL", "", {}},
      {"IF EXIST NUL ECHO yes", "yes\r\n", {}},
      {"IF EXIST EMPTY\\NUL ECHO yes", "yes\r\n", {}},
      {"IF EXIST C:\\MODS\\NUL ECHO yes", "yes\r\n", {}},
      {"IF EXIST NODIR\\NUL ECHO yes", "", {}},
      {"IF EXIST MODS\\A.TXT\\NUL ECHO yes", "", {}},
      {"IF NOT EXIST NODIR\\NUL ECHO no", "no\r\n", {}},
  });
  // clang-format on
}

}  // namespace
