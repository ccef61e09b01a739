#pragma once
// Terminal restore on every way out of the process. The session screen and a
// console each register what undoes their modes; a normal exit (atexit), the
// termination signals and the crash signals all write those bytes and put the
// saved terminal attributes back; an outside stop (SIGTSTP) does the same until
// the process continues. The signal path only uses write(2) and
// tcsetattr, on buffers prepared in advance.
#include <string>
#include <string_view>

struct termios;

namespace term::restore {

// Who registered the state; the console's bytes are written before the session's.
enum class Owner { kConsole = 0,
                   kSession = 1 };

// Records what to write and which attributes to restore for an owner, and installs
// the exit hook and signal handlers (once per process). The bytes are truncated to
// an internal limit of a few hundred bytes, far above what any owner needs.
void arm(Owner owner, int fd, std::string_view resetBytes, const termios& saved);

// What brings an owner's modes back when the process continues after a stop
// (SIGTSTP from outside, then fg or SIGCONT): while stopped the terminal is put
// back as on exit; on continuing the resume bytes are written, the active
// attributes set again (when given) and the byte 2 written to wakeFd (when >= 0)
// so the event loop repaints everything; without active attributes, the modes
// a program run from QORM had set when the stop came are set again. arm()
// forgets it; an owner without it (a console whose child program has the
// terminal) is left alone by a stop.
void armResume(Owner owner, std::string_view resumeBytes, const termios* active, int wakeFd);

// The byte a continue writes to the wake descriptor.
constexpr char kWakeAfterStop = 2;

// Forgets an owner's state (it has restored the terminal itself).
void disarm(Owner owner);

// Writes every armed owner's bytes and attributes, then disarms them all. Safe to
// call from a signal handler.
void restoreAll() noexcept;

// What ends a control string (device control, operating system command,
// privacy message) that a program run from QORM left open, and means nothing
// otherwise. Until it comes, a terminal takes every byte written after the
// program, escape sequences too, as the string's text. CAN cancels a string
// in the terminals that follow the VT rules (xterm, VTE, kitty, the Linux
// console) and is silent outside one; tmux and screen end a device control
// string only on the string terminator ESC \, so under them that follows (a
// terminal such as kitty would log a stray one).
std::string endControlString();

// The bytes that undo what a program run from QORM may have left set on the
// screen (a crashed full-screen program does): the scroll region (which homes
// the cursor), origin and insert mode, the line-drawing set, the application
// cursor keys and keypad.
std::string screenModesOff();

}  // namespace term::restore
