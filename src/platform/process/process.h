#pragma once
// The processes of one DOS session as one tree: a termination or crash signal
// that ends any process of it first reaches the processes below, so none is left
// running on the terminal; the terminal's own interrupts (Ctrl+C, Ctrl+\ while
// a child has the cooked terminal) stay with that child.
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/non_copyable.h"

namespace process {

// Installs the handler for the termination and crash signals (once per process;
// a signal ignored at start, as under nohup, stays ignored). The handler passes
// the signal on (see passOn), runs cleanup (the terminal restore; may be null),
// gives the terminal back (see releaseTree) and ends the process by the same
// signal. cleanup must be async-signal-safe.
void installFatalHandlers(void (*cleanup)() noexcept);
// Whether installFatalHandlers takes that signal: a process ended by one it
// does not (SIGKILL) ran no cleanup.
bool fatalSignalHandled(int sig);

// The session: its own process group (taking the terminal's foreground when its
// parent's group had it) and the reaper of every orphan below it, so that the
// group and the session's children are the whole tree.
void leadTree();
// Gives the terminal's foreground back to the group the session started in.
// Async-signal-safe; does nothing when leadTree changed nothing.
void releaseTree() noexcept;

// Passes sig on to the processes below this one and waits briefly (about a
// second) until they have ended, then kills what is left: the session's whole
// group (also from any process whose parent has died: the session's processes
// end with it, however it ended), or else the child a ChildRun registered. A
// crash signal is passed on as SIGTERM: the children did not crash.
// Async-signal-safe.
void passOn(int sig) noexcept;

// After the program died of sig: what is left of the session's tree (orphans of
// the program's players) gets sig too, and the session waits briefly for it.
void endRestOfTree(int sig);

// While this process waits for a child: the child is where a fatal signal goes
// (passOn), the handler is installed for the signals still at their default
// action, and a terminal interrupt is left to the child instead of ending this
// process.
class ChildRun : platform::NonCopyable {
 public:
  explicit ChildRun(pid_t child);
  ~ChildRun();
};

// After the child a ChildRun waited for has ended: what it left running (a
// player's own children, handed to this process as their subreaper, which
// run::spawn makes it) gets a short grace to end, then SIGTERM, then SIGKILL.
void endLeftovers();

// What a fatal signal that arrives while a ChildRun waits must also undo, once
// the child has had the signal passed on: files made for the run (null: none).
// Async-signal-safe.
void setRunCleanup(void (*cleanup)() noexcept);

// What a fatal signal must do first when the session above this process has
// gone (killed outright, so its shell has the terminal back at once): put the
// terminal back as the session would have, screen included. Without it the
// cleanup given to installFatalHandlers runs first. Async-signal-safe.
void setSessionGoneCleanup(void (*cleanup)() noexcept);

// Whether a stop of the session's job can be undone: its parent started it as a
// job of its own (an interactive shell with job control), which `fg` resumes.
// Otherwise (a shell script, tmux or xterm starting it) nothing would continue
// a stopped process of the tree. Decided by leadTree and inherited by every
// process below it; a process without a session decides for itself.
bool jobCanStop();

// Waits for pid, through interruptions; returns its wait status. When the job
// cannot stop (see jobCanStop), a stop of pid or of a process below it (Ctrl+Z
// on the terminal a program has) is undone within a fifth of a second: the
// session's whole group is continued.
int waitFor(pid_t pid);

// The exit status a shell shows for a wait status: the code, or 128 + signal.
int shellStatus(int waitStatus);

}  // namespace process

namespace process {

// A file the processes of a session share (in memory, handed to QORM's own
// processes only), named by the descriptor number in the environment variable
// var: made by the session (a new one each time), found by every process of
// QORM's below it (-1 when none, or when the number names some other file by
// now).
void keepSessionFile(const char* var, const char* name);
int sessionFile(const char* var);
// The descriptors of every session file this process has.
std::vector<int> sessionFiles();
// The variable that lists the session files' variables, ':'-separated, so
// that every process of QORM's knows which descriptors to hand to the next.
constexpr const char* kSessionFilesVar = "QORM_SESSION_FILES";
// Everything a session file (a descriptor sessionFile gave) holds.
std::string sessionFileText(int fd);

// Why a process of the session ends early ("QORM needs a terminal: ..."). Once
// the session keeps them (keepEndReasons, while its alternate screen would hide
// standard error) the lines are kept for it; otherwise they go to standard error.
void sayWhyItEnds(const char* line) noexcept;
void keepEndReasons();
// The lines kept so far (each ended by a line feed); they are forgotten.
std::string takeEndReasons();

}  // namespace process
