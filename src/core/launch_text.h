#pragma once
// The texts the launcher builds: pure functions, so the exact bytes handed to
// the swap kernel, written to Q$$.BAT and printed in reports can be checked
// without running anything.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace core {

constexpr const char* kProgramId = "QORM";
constexpr const char* kRefusalText =
    "This is the second invocation of QORM. No more than 1 invocation is allowed.";
constexpr const char* kPromptEnvironment = "PROMPT=QORM DOS - $p$g";
constexpr const char* kContinuePrompt = "Press any key to continue";
constexpr const char* kReturnPrompt = "Press any key to return to QORM.";
constexpr const char* kNoPlayerMessage = "There is no player to run.";
constexpr const char* kMinorErrorLabel = "Minor error code                : ";
constexpr const char* kRestartCommand = "QORM.EXE /NOSCREEN";

// 20 asterisks, " Type EXIT to return to QORM ", 20 asterisks.
std::string DosPromptBanner();

// The text shown for a swap kernel major error code (non-zero).
std::string MajorErrorText(int major);

// A number as BASIC prints it: a sign position (blank when not negative), the
// digits, one trailing blank.
std::string PrintedNumber(int value);

// The command line for a program with extra switches between it and its
// arguments: program, a blank, the switches, a blank, the arguments. The
// switches are typed by the user, so they are made literal (CommandLiteral):
// they can add arguments, never a second command or a redirection. The caller
// trims them; empty ones leave two blanks, as players expect from the stored
// settings.
std::string CommandWithSwitches(const std::string& program, const std::string& switches,
                                const std::string& arguments);

// The eight lines of Q$$.BAT for program p with arguments a, started from the
// current directory c (drive, colon and path, such as C:\QORM or D:\). What
// they take from p, a and c is made literal for the interpreter (BatchLiteral).
std::vector<std::string> BatchFileLines(const std::string& p, const std::string& a,
                                        const std::string& c);

// Text as it must stand on a command line to run nothing else: control
// characters and the redirection and pipe characters < > | left out.
std::string CommandLiteral(const std::string& text);

// Text as it must stand in a batch line to reach the program unchanged and
// run nothing else: '%' doubled (the interpreter expands "%%" to one '%'), and
// control characters (a line break would start a second command, Ctrl+Z end
// the batch file) and the redirection and pipe characters < > | left out.
std::string BatchLiteral(const std::string& text);

// Every restart batch file is exactly this long. When the run that the last
// line of one restart batch started writes the next one and ends, the
// interpreter reads on in the file at the old batch's end; in a file of the
// same length nothing is there, so the new batch runs once, whole, when its
// typed-ahead name is read.
constexpr std::size_t kRestartBatchLength = 4096;

// The lines with lines of blanks put in before the last one, so that with
// their CR LF endings they are kRestartBatchLength bytes; nothing when the
// lines are too long for that.
std::optional<std::vector<std::string>> PaddedToRestartLength(std::vector<std::string> lines);

}  // namespace core
