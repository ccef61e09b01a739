#pragma once
// QORMBAS: the routines every screen shares. The program-wide values live here
// too; they outlive the forms.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "platform/dos/dos.h"
#include "platform/forms/forms.h"

namespace core {

// Program-wide values.
extern std::string PlayerPath;  // the chosen player's program path, cleaned; " " for none
extern std::string BatchName;   // "Q$$.BAT"
extern std::string JunkChars;   // NUL, backspace, blank, 255
extern int SetPlayerIndex;
constexpr int kQueueSize = 100;
extern std::string PlayQueue[kQueueSize + 1];  // entries 1..100; 0 unused
extern int QueueCount;

constexpr const char* kQueueListFile = "QORM$$$$.$$$";

// --- Helpers every screen uses ---------------------------------------------------

// NUL, backspace, blank and character 255: what a stored or typed path may be
// padded with. The one definition of the set; JunkChars starts as it.
std::string JunkCharSet();
// text with every JunkChars character removed, wherever it stands.
std::string Clean(std::string_view text);
// A field of the configuration record, cleaned (the field itself stays as it is).
std::string CleanField(config::Field field);
// Writes the record; a failure is shown naming QORM.DAT and the system's reason,
// and the program goes on with the record in memory.
void SaveConfigOrReport();
// The same for the saves the program makes by itself (each change of the
// browser's directory, each player choice, the end): a failure already shown
// is not shown again until a save has succeeded, so a read-only QORM.DAT does
// not stop the user with the same box at every step.
void SaveConfigReportingOnce();
// Replaces the record with QORM.DAT's; a failure is shown naming the file and
// the system's reason, and the record in memory is kept.
void LoadConfigOrReport();
// "Directory " + path + " does not exist!" and path + " does not exist!" in a
// modal OK box; after OK the focus goes to focusAfter (the offending box) if given.
void ReportMissingDirectory(const std::string& path, forms::Control* focusAfter = nullptr);
void ReportMissingFile(const std::string& path, forms::Control* focusAfter = nullptr);
// Puts the form in the middle of the screen (what is seen of it).
using forms::CentreForm;

// Returns when the file exists; otherwise "Could not find file " + name in a
// modal OK box, then ExitProgram (does not return).
void CheckFile(std::string name);
// The same for one of the program's own files (the screen images), which an
// installed QORM also finds among its installed data.
void CheckProgramFile(const std::string& name);
// Saves the record, leaves Q$$.BAT holding CR LF, unloads the forms, clears the
// screen and ends the program's process. Never returns.
[[noreturn]] void ExitProgram();
// Ends the program's process at once (after restoring the terminal).
[[noreturn]] void EndProgram();
// For a harness that runs the program in its own process (the forms fuzz
// target): runs instead of the end; it must not return (it throws). Empty for
// the real end.
void SetEndProgramHook(std::function<void()> hook);

// Copies a screen image's data bytes (the program file of that name) to the text screen. An invalid image gives
// a message naming the file and the fault, then the program ends.
void ShowScreenImage(const std::string& fileName);

// Deletes a work file in the current directory if it exists.
void DeleteIfExists(const std::string& fileName);

// Creates a text file anew holding the lines, each ended by CR LF.
dos::Status WriteTextLines(const std::string& fileName, const std::vector<std::string>& lines);
// A failed write is shown naming the file and the system's reason; the
// program goes on.
void ReportWriteFailure(const dos::Status& status, const std::string& fileName);

// The launcher.
void SwapRun(std::string command, bool pause);
void RunPlayer(std::string program, std::string arguments);
void RunFromEmulators(std::string program, std::string arguments, bool wait);
void RunBatchAndRestart(std::string program, std::string arguments);
void DosPrompt();

}  // namespace core
