// The interpreter's line parsing: command word, internal names, expansion,
// redirections, word split and the prompt codes.
#include <gtest/gtest.h>

#include <map>

#include "platform/shell/shell.h"

namespace {

// The word runs to the first delimiter and the delimiter stays at the head of the tail, so
// "ECHO=x" splits into "ECHO" and "=x". Blanks before the word go to neither part. Colon, dot and
// backslash do not end a word, which keeps a full path such as C:\ULTRASND\ULTRAMID.EXE whole.
TEST(CommandWord, EndsAtBlankTabSlashEqualsOrQuote) {
  struct Case {
    const char* line;
    const char* word;
    const char* tail;
  };
  for (Case c : {Case{"  DIR /W", "DIR", " /W"}, Case{"ECHO=x", "ECHO", "=x"},
                 Case{"DMP.EXE\t-L", "DMP.EXE", "\t-L"}, Case{"SET\"A", "SET", "\"A"},
                 Case{"C:\\ULTRASND\\ULTRAMID.EXE -F", "C:\\ULTRASND\\ULTRAMID.EXE", " -F"},
                 Case{"", "", ""}, Case{"   ", "", ""}}) {
    shell::Split s = shell::splitCommandWord(c.line);
    EXPECT_EQ(s.word, c.word) << c.line;
    EXPECT_EQ(s.tail, c.tail) << c.line;
  }
}

// The split runs first and leaves "echo." as one word with the tail " two words". findInternal
// then cuts the name out of that word and puts the remainder in front of the tail, giving ". two
// words". The name comes back in upper case however it was typed.
TEST(CommandWord, InternalNamesAreFoundBeforeDotOrBackslash) {
  struct Case {
    const char* line;
    const char* name;
    const char* rest;
  };
  for (Case c : {Case{"CD\\ULTRASND", "CD", "\\ULTRASND"}, Case{"cd..", "CD", ".."},
                 Case{"ECHO.", "ECHO", "."}, Case{"echo. two words", "ECHO", ". two words"},
                 Case{"chdir \\QORM", "CHDIR", " \\QORM"}, Case{"Cls", "CLS", ""}}) {
    auto in = shell::findInternal(shell::splitCommandWord(c.line));
    ASSERT_TRUE(in.has_value()) << c.line;
    EXPECT_EQ(in->name, c.name);
    EXPECT_EQ(in->rest, c.rest);
  }
  // A name that merely begins the word is not enough: in DIRT a letter follows DIR, and in C:\CD
  // the name stands after a path.
  for (const char* programLike : {"CDPLAYER", "ECHOER.EXE", "C:\\CD", "DIRT", "QORM.EXE"})
    EXPECT_FALSE(shell::findInternal(shell::splitCommandWord(programLike))) << programLike;
}

TEST(BatchExpansion, ParametersVariablesAndPercentSigns) {
  std::map<std::string, std::string> env = {{"MODS", "C:\\MODS"}};
  // The count test keeps env[n] from inserting an empty entry for a name that is not set.
  auto lookup = [&](const std::string& n) { return env.count(n) ? env[n] : std::string(); };
  std::vector<std::string> params = {"GO.BAT", "one", "two"};
  struct Case {
    const char* in;
    const char* out;
  };
  // %9 lies past the three parameters and gives nothing. A parameter is one digit and needs no
  // closing sign, so "%1%2" is two parameters and not a variable named 1. A percent sign without a
  // partner is dropped and the text after it stays, as in "%open".
  for (Case c : {Case{"echo %0 %1 %2 [%3] [%9]", "echo GO.BAT one two [] []"},
                 Case{"%MODS%\\A.MOD", "C:\\MODS\\A.MOD"}, Case{"[%UNSET%]", "[]"},
                 Case{"100%%", "100%"}, Case{"tail %", "tail "}, Case{"%open", "open"},
                 Case{"%1%2", "onetwo"}}) {
    EXPECT_EQ(shell::expandBatchLine(c.in, params, lookup), c.out) << c.in;
  }
}

TEST(Redirections, AreTakenOutOfTheCommandLine) {
  struct Case {
    const char* line;
    const char* command;
    const char* in;
    const char* out;
    bool append, bad;
  };
  // Only the sign and its file name are removed. The blanks before < and before > both stay, hence
  // "SORT" with two blanks after it. A sign with no name after it sets bad, and the command is
  // still cut there.
  for (Case c : {Case{"echo hi > OUT.TXT", "echo hi ", "", "OUT.TXT", false, false},
                 Case{"echo hi>>LOG", "echo hi", "", "LOG", true, false},
                 Case{"SORT < IN.TXT > OUT", "SORT  ", "IN.TXT", "OUT", false, false},
                 Case{"echo >", "echo ", "", "", false, true},
                 Case{"echo <", "echo ", "", "", false, true},
                 Case{"PLAY C:\\A.MOD", "PLAY C:\\A.MOD", "", "", false, false}}) {
    shell::Redirect r = shell::parseRedirections(c.line);
    EXPECT_EQ(r.command, c.command) << c.line;
    EXPECT_EQ(r.input, c.in) << c.line;
    EXPECT_EQ(r.output, c.out) << c.line;
    EXPECT_EQ(r.append, c.append) << c.line;
    EXPECT_EQ(r.bad, c.bad) << c.line;
  }
}

TEST(Words, SplitAtBlanksAndTabs) {
  EXPECT_EQ(shell::splitWords("  -L -B\tC:\\MODS\\SONG.MOD  "),
            (std::vector<std::string>{"-L", "-B", "C:\\MODS\\SONG.MOD"}));
  EXPECT_TRUE(shell::splitWords(" \t ").empty());
}

TEST(Prompt, CodesExpand) {
  struct Case {
    const char* prompt;
    const char* out;
  };
  // Codes are read in pairs from the left, so "$$$S" is a dollar sign and then a blank. $H takes
  // back the character before it, turning "ab" into "a". An unknown code and a lone $ at the end
  // give nothing.
  for (Case c : {Case{"$P$G", "C:\\QORM>"}, Case{"QORM DOS - $p$g", "QORM DOS - C:\\QORM>"},
                 Case{"$N$L$B$Q$$$S.", "C<|=$ ."}, Case{"a$_b", "a\r\nb"}, Case{"$E[1m", "\x1b[1m"},
                 Case{"ab$Hc", "ac"}, Case{"$V", shell::kVersionText}, Case{"x$Yy$", "xy"}}) {
    EXPECT_EQ(shell::expandPrompt(c.prompt, "C:\\QORM"), c.out) << c.prompt;
  }
  EXPECT_EQ(shell::expandPrompt("$P$G", ""), ">") << "a drive that is not ready";
  // Date and time have their DOS shapes: "Www mm-dd-yyyy" and "hh:mm:ss.hh".
  EXPECT_EQ(shell::expandPrompt("$D", "").size(), 14u);
  std::string t = shell::expandPrompt("$T", "");
  // An assertion that ends the test, since the lines below index into the string.
  ASSERT_EQ(t.size(), 11u);
  EXPECT_EQ(t[2], ':');
  EXPECT_EQ(t[8], '.');
}

}  // namespace
