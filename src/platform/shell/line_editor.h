#pragma once
// The line typed at the prompt, edited as DOS users know it: Left and Right,
// Home and End, Insert (overwrite is the default, as in DOS) and Delete,
// Backspace; F1, F2 (up to a character) and F3 copying from the last line
// entered (the template), F4 deleting up to a character, F5 taking the line as
// the new template; Up and Down (PgUp, PgDn: the oldest, the newest) recalling
// earlier lines as DOSKEY does, F7 listing them, F8 finding the next earlier one
// that begins as the line does before the cursor; Esc clearing the line;
// Ctrl+C cancelling it.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/events.h"

namespace shell {

// The lines entered at the prompt, oldest first, and the last one (the template).
// Within a session they live in a file all its interpreters share (as DOSKEY
// stays resident), so each DOS prompt opened from QORM recalls the earlier ones.
struct LineHistory {
  static constexpr std::size_t kMaxLines = 100;
  std::vector<std::string> lines;
  std::string last;
  void add(const std::string& line);
  void load();  // from the session's file, when there is one
};

// Makes the session's history file (once, before its first interpreter).
void keepSessionHistory();

namespace detail {

// The editing itself, without a terminal.
class LineEdit {
 public:
  static constexpr std::size_t kMaxLength = 127;  // DOS's line buffer
  enum class Outcome { kEditing,
                       kEntered,
                       kCancelled,
                       kListHistory,
                       kLineFull };  // a character typed with the line at its limit: DOS beeps

  explicit LineEdit(const LineHistory& history)
      : history_(history), recall_(history.lines.size()), template_(history.last) {}
  Outcome apply(const term::KeyEvent& key);

  const std::string& text() const { return text_; }
  std::size_t cursor() const { return cursor_; }
  bool insertMode() const { return insert_; }

 private:
  bool put(char c);  // false when the line is full
  void copyFromTemplate(std::size_t count);
  void recall(int step);
  void recallAt(std::size_t index);
  void recallStartingLikeThis();
  void finishPending(char c);

  enum class Pending { kNone,
                       kCopyUpTo,
                       kDeleteUpTo };  // F2 and F4 wait for a character

  const LineHistory& history_;
  std::size_t recall_;  // index into history_.lines; size() is the new line
  std::string text_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
  std::string template_;
  Pending pending_ = Pending::kNone;
};

// Reads a line on the terminal fd (keys left in the keyboard buffer first),
// drawn after the prompt already shown (its last line is what `prompt` ends
// with). Nothing at the end of the terminal's input; a line cancelled with
// Ctrl+C is "" with cancelled set.
std::optional<std::string> editLine(int fd, const std::string& prompt, const LineHistory& history,
                                    bool& cancelled);

}  // namespace detail
}  // namespace shell
