#pragma once
// The interpreter's keyboard side: Ctrl+C and Ctrl+Break (a flag set by the
// key or by SIGINT), single keys for questions and pauses, and the terminal's
// raw mode while a key or a line is read.
#include <signal.h>
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/non_copyable.h"

namespace shell::detail {

constexpr unsigned char kCtrlC = 3;

// --- Ctrl+C and Ctrl+Break ----------------------------------------------------
void noteInterrupt();
bool interrupted();
void clearInterrupt();

// A command's long output (a file, sorted lines) on standard output, in
// pieces, so that Ctrl+C stops it as on DOS instead of after the last byte.
void outUntilInterrupted(std::string_view text);

// While it lives, the terminal's SIGINT (Ctrl+C or Ctrl+Break on a terminal
// in its normal mode) sets the flag instead of ending the interpreter; a
// SIGINT sent by another process still acts as before. Blocking reads return
// early (no SA_RESTART), so a command waiting for input sees it.
class InterruptCatcher : platform::NonCopyable {
 public:
  InterruptCatcher();
  ~InterruptCatcher();

 private:
  bool installed_ = false;
};

// While a child program runs, the interrupt is the child's: the handler the
// catcher replaced is back meanwhile (the child's end by SIGINT is what counts).
class InterruptsToChild : platform::NonCopyable {
 public:
  InterruptsToChild();
  ~InterruptsToChild();

 private:
  bool swapped_ = false;
};

// The terminal on fd in raw input mode (no line input, no echo, keys such as
// Ctrl+C arrive as bytes) for the life of the object; output processing stays.
// Does nothing when fd is not a terminal.
class RawInput : platform::NonCopyable {
 public:
  explicit RawInput(int fd);
  ~RawInput();
  bool active() const { return active_; }
  // Raw mode again after another process set the terminal's modes (a
  // job-control shell while this one was stopped).
  void again();

 private:
  int fd_;
  bool active_ = false;
  termios saved_{};
  termios raw_{};
};

// All of standard input up to the end or the first Ctrl+Z (kept in the text),
// as SORT, FIND, MORE and COPY CON read it. From a terminal, lines are typed
// and edited as usual and Ctrl+Z then Enter ends the text (Ctrl+Z does not
// stop the interpreter meanwhile). False when Ctrl+C ended the reading.
bool readDosText(std::string& bytes);

// --- The terminal's modes ------------------------------------------------------
// The modes of the terminal on standard input as the first interpreter of the
// process found them (its normal mode), and putting them back before a typed
// line or a program runs: a program that left the terminal raw (no echo,
// Ctrl+C a plain key) leaves it so for none of the next ones.
void keepTerminalModes();
void restoreTerminalModes();

// --- Keys ---------------------------------------------------------------------
// One key for a question or a pause: a key left in the keyboard buffer first,
// then standard input (a terminal key by key without echo, a file or pipe a
// byte at a time, as DOS reads its standard input). An extended key (arrow,
// function key) gives 0. Ctrl+C, typed or as a signal, gives kCtrlC; the end
// of the input gives nothing.
std::optional<unsigned char> readKey();
// The same, waiting at most ms milliseconds for it: nothing when the time ran
// out or the input ended.
std::optional<unsigned char> readKeyWithin(int ms);
// The same from the terminal itself (/dev/tty), for a command whose standard
// input is its data (MORE). Nothing when there is no terminal.
std::optional<unsigned char> readConsoleKey();

// A question answered by one of the letters in `choices` (upper case): the
// question is shown, other keys are ignored, the answer is echoed with CR LF.
// Ctrl+C or the end of the input answers with `onCancel`.
char ask(std::string_view question, std::string_view choices, char onCancel);

// Rows and columns of the terminal on fd (25 and 80 when it is none).
int terminalRows(int fd);
int terminalCols(int fd);

}  // namespace shell::detail
