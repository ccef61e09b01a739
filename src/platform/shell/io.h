#pragma once
// Small helpers shared by the interpreter's files: output on fd 1 (where
// redirection points it), case folding, environment lookup.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/names.h"
#include "platform/thousands.h"
#include "platform/run/run.h"

namespace shell::detail {

// Every line the interpreter writes ends in CR LF, on the screen and in files.
constexpr std::string_view kCrLf = "\r\n";

// On the terminal the text (CP437, as DOS text is) shows in the terminal's
// own characters; a file or a pipe gets its bytes as they are.
void out(std::string_view text);
void outLine(std::string_view text);  // text and CR LF
// The bytes as they are (text already in the terminal's characters).
void outAsIs(std::string_view text);
// CP437 text as the terminal shows it; and text typed on the terminal (UTF-8
// where the terminal takes it) as CP437.
std::string shownOnTerminal(std::string_view cp437);
std::string typedOnTerminal(std::string_view typed);

using dos::names::upper;                          // ASCII case folding, as DOS names fold
bool isBlank(char c);                             // a blank or a tab
std::string_view skipBlanks(std::string_view s);  // blanks and tabs off the front
std::string trimBlanks(std::string_view s);
std::string trimLeadingBlanks(std::string_view s);
using dos::names::equalsNoCase;
std::string padLeft(const std::string& s, std::size_t width);
std::string padRight(std::string s, std::size_t width);
using platform::withThousands;

// The text after ECHO, PROMPT or PATH: one separator character is not part of it.
std::string_view dropSeparator(std::string_view rest);

// "Sun 12-20-2026" and "09:04:15.00" (the prompt's $D and $T).
std::string dateText(const std::tm& t);
std::string timeText(const std::tm& t);
std::tm localNow();

// The interpreter's variables, which are the process's environment (see
// variables.cpp). Names are looked up case-insensitively, as DOS does.
std::optional<std::string> envLookup(std::string_view name);
// Removes every variable of that name, whatever its case.
void unsetNoCase(std::string_view name);
// Removes every variable of that name, whatever its case, and with a value
// adds NAME=value as the last entry (where SET lists a variable it set).
void setNoCase(std::string_view name, std::string_view value);
// Every entry (NAME=value) in the environment's order; valid until a change.
std::vector<std::string_view> environmentEntries();

// A variable of the session's own bookkeeping: the descriptor number of one
// of QORM's session files (QORM_..._FD) or their list (QORM_SESSION_FILES),
// or what QORM's processes tell one another (QORM_SESSION, QORM_SWAP_ACTIVE,
// ...). SET neither lists nor changes it and a batch line does not expand
// it, so a DOS user cannot see or break it.
bool isSessionVariable(std::string_view name);
// Leaves the session files' variables out of the environment of a program
// that is not QORM's own (the rest it keeps: a second QORM started from a
// player still finds its session).
void leaveOutSessionVariables(run::Environment& env);

// PATH holds the DOS search path once the user sets one (PATH, SET PATH=); the
// host's own search path is kept in QORM_HOST_PATH then, and host programs get
// it back as their PATH, with the DOS one in QORM_DOS_PATH for an interpreter
// started below them.
void rememberHostPath();                   // before PATH is given a DOS value
std::string hostSearchPath();              // the host's PATH, whatever PATH holds now
void giveHostPath(run::Environment& env);  // in a host program's environment
void adoptDosPath();                       // at an interpreter's start

}  // namespace shell::detail
