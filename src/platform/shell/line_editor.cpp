#include "platform/shell/line_editor.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/keyboard/keyboard_buffer.h"
#include "platform/process/process.h"
#include "platform/shell/console.h"
#include "platform/shell/io.h"
#include "platform/terminal/key_decoder.h"

namespace shell {

namespace {

constexpr const char* kHistoryVar = "QORM_HISTORY_FD";

int historyFd() { return process::sessionFile(kHistoryVar); }

// The file holds the template, then the lines, each ended by a line feed.
void saveHistory(const LineHistory& h) {
  int fd = historyFd();
  if (fd < 0) return;
  std::string text = h.last + "\n";
  for (const std::string& l : h.lines) text += l + "\n";
  if (ftruncate(fd, 0) != 0) return;
  ssize_t ignored = pwrite(fd, text.data(), text.size(), 0);
  (void)ignored;
}

}  // namespace

void keepSessionHistory() { process::keepSessionFile(kHistoryVar, "qorm-history"); }

void LineHistory::add(const std::string& line) {
  last = line;
  if (!detail::trimBlanks(line).empty() && (lines.empty() || lines.back() != line)) {
    lines.push_back(line);
    if (lines.size() > kMaxLines) lines.erase(lines.begin());
  }
  saveHistory(*this);
}

void LineHistory::load() {
  int fd = historyFd();
  if (fd < 0) return;
  const std::string text = process::sessionFileText(fd);
  if (text.empty()) return;
  lines.clear();
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) break;
    std::string line = text.substr(pos, nl - pos);
    if (first) last = line;
    else lines.push_back(line);
    first = false;
    pos = nl + 1;
  }
  // A file written elsewhere may hold more: the newest are kept.
  if (lines.size() > kMaxLines) lines.erase(lines.begin(), lines.end() - kMaxLines);
}

namespace detail {

namespace {

bool isCtrlC(const term::KeyEvent& k) {
  return k.ch == kCtrlC || (k.keyCode == 'C' && (k.shift & term::kCtrl) && !(k.shift & term::kAlt));
}

constexpr char kTab = '\t';
constexpr char kCtrlZ = 0x1A;  // DOS's end of file, F6 or Ctrl+Z in the line

// The characters a key puts in the line beyond the printable ones: a TAB, and
// the end-of-file mark.
std::optional<char> controlCharacterOf(const term::KeyEvent& k) {
  if (k.keyCode == term::kKeyTab && k.shift == 0) return kTab;
  if (k.keyCode == term::kKeyF1 + 5 && k.shift == 0) return kCtrlZ;  // F6
  if (k.keyCode == 'Z' && k.shift == term::kCtrl) return kCtrlZ;
  return std::nullopt;
}

// The line's text as the screen shows it from column `col` on: a TAB as
// blanks up to the next column of 8, the end-of-file mark as ^Z.
std::string shownCells(std::string_view text, std::size_t col) {
  std::string cells;
  for (char c : text) {
    if (c == kTab) cells.append(8 - (col + cells.size()) % 8, ' ');
    else if (c == kCtrlZ) cells += "^Z";
    else cells += c;
  }
  return cells;
}

// A continue after a stop (fg in a job-control shell) while a line is edited:
// the shell had the terminal meanwhile, so its modes and the line are put
// back at once, not at the next key. SIGCONT is held off except while the
// editor waits, so none comes between a look at the flag and the wait.
volatile sig_atomic_t g_continued = 0;

void onContinue(int) { g_continued = 1; }

class ContinueWatch : platform::NonCopyable {
 public:
  ContinueWatch() {
    struct sigaction action {};
    action.sa_handler = onContinue;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCONT, &action, &replaced_);
    sigset_t cont;
    sigemptyset(&cont);
    sigaddset(&cont, SIGCONT);
    sigprocmask(SIG_BLOCK, &cont, &mask_);
    waitMask_ = mask_;
    sigdelset(&waitMask_, SIGCONT);
  }
  ~ContinueWatch() {
    sigprocmask(SIG_SETMASK, &mask_, nullptr);
    sigaction(SIGCONT, &replaced_, nullptr);
  }
  const sigset_t* waitMask() const { return &waitMask_; }
  bool continued() {
    const bool was = g_continued != 0;
    g_continued = 0;
    return was;
  }

 private:
  struct sigaction replaced_ {};
  sigset_t mask_{}, waitMask_{};
};

int64_t nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Draws the prompt's last line and the text, rows wrapped at the terminal's
// width, and keeps track of the row the cursor is on below the first one.
class LineView {
 public:
  LineView(int fd, const std::string& prompt) : fd_(fd) {
    std::size_t nl = prompt.find_last_of('\n');
    promptLine_ = nl == std::string::npos ? prompt : prompt.substr(nl + 1);
    promptWidth_ = 0;
    for (unsigned char c : promptLine_)
      if (c >= 0x20) ++promptWidth_;
    // A prompt wider than the terminal wrapped: the cursor after it is that
    // many rows below the prompt's start (on its last column, after exactly
    // full rows).
    const auto cols = static_cast<std::size_t>(terminalCols(fd_));
    if (promptWidth_ > 0) row_ = static_cast<int>((promptWidth_ - (promptWidth_ % cols == 0 ? 1 : 0)) / cols);
  }

  void draw(const LineEdit& edit) {
    int cols = terminalCols(fd_);
    std::string s;
    if (row_ > 0) s += "\x1b[" + std::to_string(row_) + "A";
    const std::string cells = shownCells(edit.text(), promptWidth_);
    s += "\r" + shownOnTerminal(promptLine_ + cells);
    s += "\x1b[J";
    std::size_t total = promptWidth_ + cells.size();
    int endRow = static_cast<int>(total / static_cast<std::size_t>(cols));
    if (total > 0 && total % static_cast<std::size_t>(cols) == 0) s += "\r\n";  // leave the pending wrap
    std::size_t at = promptWidth_ + shownCells(std::string_view(edit.text()).substr(0, edit.cursor()), promptWidth_).size();
    int wantRow = static_cast<int>(at / static_cast<std::size_t>(cols));
    int wantCol = static_cast<int>(at % static_cast<std::size_t>(cols));
    if (endRow > wantRow) s += "\x1b[" + std::to_string(endRow - wantRow) + "A";
    s += "\r";
    if (wantCol > 0) s += "\x1b[" + std::to_string(wantCol) + "C";
    s += edit.insertMode() ? "\x1b[2 q" : "\x1b[4 q";  // block for insert, underline for overwrite
    row_ = wantRow;
    outAsIs(s);
  }

  // After a stop the shell's lines stand above: the line is drawn again on
  // the row the cursor is on.
  void afresh() { row_ = 0; }

  // F7: the lines recalled so far, numbered as DOSKEY numbers them, below the
  // line; the line is drawn again after them.
  void listBelow(const LineHistory& history) {
    std::string s(kCrLf);
    for (std::size_t i = 0; i < history.lines.size(); ++i)
      s += std::to_string(i + 1) + ": " + shownOnTerminal(history.lines[i]) + std::string(kCrLf);
    outAsIs(s);
    row_ = 0;
  }

 private:
  int fd_;
  std::string promptLine_;
  std::size_t promptWidth_;
  int row_ = 0;
};

}  // namespace

bool LineEdit::put(char c) {
  if (cursor_ < text_.size() && !insert_) {
    text_[cursor_++] = c;
    return true;
  }
  if (text_.size() >= kMaxLength) return false;
  text_.insert(cursor_++, 1, c);
  return true;
}

void LineEdit::copyFromTemplate(std::size_t count) {
  const std::string& tmpl = template_;
  for (std::size_t n = 0; n < count && cursor_ < tmpl.size(); ++n) {
    // The template's character at the cursor replaces the one typed there.
    char c = tmpl[cursor_];
    if (cursor_ < text_.size()) text_[cursor_] = c;
    else if (text_.size() < kMaxLength) text_ += c;
    else return;
    ++cursor_;
  }
}

void LineEdit::recall(int step) {
  if (step < 0 && recall_ == 0) return;
  if (step > 0 && recall_ >= history_.lines.size()) return;
  recallAt(step < 0 ? recall_ - 1 : recall_ + 1);
}

void LineEdit::recallAt(std::size_t index) {
  const std::vector<std::string>& lines = history_.lines;
  recall_ = index;
  text_ = recall_ < lines.size() ? lines[recall_] : std::string();
  cursor_ = text_.size();
}

// F8: the next earlier line that begins with what stands before the cursor;
// the cursor stays where it was.
void LineEdit::recallStartingLikeThis() {
  const std::vector<std::string>& lines = history_.lines;
  std::string start = text_.substr(0, cursor_);
  for (std::size_t step = 1; step <= lines.size(); ++step) {
    std::size_t i = (recall_ + lines.size() * 2 - step) % lines.size();
    if (lines[i].compare(0, start.size(), start) == 0) {
      std::size_t keep = cursor_;
      recallAt(i);
      cursor_ = keep;
      return;
    }
  }
}

// The character typed after F2 or F4: copy the template (F2), or delete the
// line (F4), from the cursor up to where that character next stands.
void LineEdit::finishPending(char c) {
  Pending what = pending_;
  pending_ = Pending::kNone;
  const std::string& from = what == Pending::kCopyUpTo ? template_ : text_;
  std::size_t at = cursor_ + 1 <= from.size() ? from.find(c, cursor_ + 1) : std::string::npos;
  if (at == std::string::npos) return;
  if (what == Pending::kCopyUpTo) copyFromTemplate(at - cursor_);
  else text_.erase(cursor_, at - cursor_);
}

LineEdit::Outcome LineEdit::apply(const term::KeyEvent& key) {
  if (isCtrlC(key)) return Outcome::kCancelled;
  if (pending_ != Pending::kNone && key.ch >= 0x20 && key.ch != 0x7f) {
    finishPending(static_cast<char>(key.ch));
    return Outcome::kEditing;
  }
  pending_ = Pending::kNone;
  switch (key.keyCode) {
    case term::kKeyReturn: return Outcome::kEntered;
    case term::kKeyEscape:
      text_.clear();
      cursor_ = 0;
      return Outcome::kEditing;
    case term::kKeyBack:
      if (cursor_ > 0) text_.erase(--cursor_, 1);
      return Outcome::kEditing;
    case term::kKeyDelete:
      if (cursor_ < text_.size()) text_.erase(cursor_, 1);
      return Outcome::kEditing;
    case term::kKeyLeft:
      if (cursor_ > 0) --cursor_;
      return Outcome::kEditing;
    case term::kKeyRight:
      if (cursor_ < text_.size()) ++cursor_;
      else copyFromTemplate(1);  // as F1 at the end of the line
      return Outcome::kEditing;
    case term::kKeyHome: cursor_ = 0; return Outcome::kEditing;
    case term::kKeyEnd: cursor_ = text_.size(); return Outcome::kEditing;
    case term::kKeyInsert: insert_ = !insert_; return Outcome::kEditing;
    case term::kKeyUp: recall(-1); return Outcome::kEditing;
    case term::kKeyDown: recall(+1); return Outcome::kEditing;
    case term::kKeyF1: copyFromTemplate(1); return Outcome::kEditing;
    case term::kKeyF1 + 1: pending_ = Pending::kCopyUpTo; return Outcome::kEditing;           // F2
    case term::kKeyF1 + 2: copyFromTemplate(LineEdit::kMaxLength); return Outcome::kEditing;  // F3
    case term::kKeyF1 + 3: pending_ = Pending::kDeleteUpTo; return Outcome::kEditing;         // F4
    case term::kKeyF1 + 4:                                                                    // F5: the line becomes the template, a fresh line begins
      template_ = text_;
      text_.clear();
      cursor_ = 0;
      return Outcome::kEditing;
    case term::kKeyF1 + 6: return Outcome::kListHistory;                        // F7
    case term::kKeyF1 + 7: recallStartingLikeThis(); return Outcome::kEditing;  // F8
    case term::kKeyPageUp:
      if (!history_.lines.empty()) recallAt(0);
      return Outcome::kEditing;
    case term::kKeyPageDown:
      if (!history_.lines.empty()) recallAt(history_.lines.size() - 1);
      return Outcome::kEditing;
    default: break;
  }
  if (std::optional<char> control = controlCharacterOf(key)) return put(*control) ? Outcome::kEditing : Outcome::kLineFull;
  if (key.ch >= 0x20 && key.ch != 0x7f && !(key.shift & (term::kCtrl | term::kAlt)) && !put(static_cast<char>(key.ch)))
    return Outcome::kLineFull;
  return Outcome::kEditing;
}

std::optional<std::string> editLine(int fd, const std::string& prompt, const LineHistory& history,
                                    bool& cancelled) {
  cancelled = false;
  RawInput raw(fd);
  ContinueWatch watch;
  LineEdit edit(history);
  LineView view(fd, prompt);
  term::KeyDecoder decoder;
  constexpr int64_t kBeepMs = 150;
  int64_t lastBeepMs = -kBeepMs;
  // The whole line drawn with the cursor after it, before what follows below.
  auto drawToEnd = [&] {
    LineEdit atEnd = edit;
    atEnd.apply(term::KeyEvent{term::kKeyEnd, 0, 0});
    view.draw(atEnd);
  };
  auto finish = [&](LineEdit::Outcome outcome) -> std::optional<std::string> {
    drawToEnd();
    cancelled = outcome == LineEdit::Outcome::kCancelled;
    // A cancelled line is left as typed, with ^C after it and a blank line.
    out(cancelled ? "^C\r\n\r\n\x1b[0 q" : "\r\n\x1b[0 q");
    return cancelled ? std::string() : edit.text();
  };
  // Keys left in the keyboard buffer come first, as typed.
  while (std::optional<unsigned char> k = keyboard::pop()) {
    LineEdit::Outcome o = edit.apply(term::keyForByte(*k));
    if (o == LineEdit::Outcome::kEntered || o == LineEdit::Outcome::kCancelled) return finish(o);
  }
  view.draw(edit);
  for (;;) {
    while (std::optional<term::Event> e = decoder.next()) {
      const term::KeyEvent* key = std::get_if<term::KeyEvent>(&*e);
      if (key == nullptr) continue;
      LineEdit::Outcome o = edit.apply(*key);
      if (o == LineEdit::Outcome::kListHistory) {
        drawToEnd();
        view.listBelow(history);
      } else if (o == LineEdit::Outcome::kLineFull) {
        // A beep lasts a while: a pasted text far too long gives a few, not hundreds.
        if (nowMs() - lastBeepMs >= kBeepMs) {
          out("\a");
          lastBeepMs = nowMs();
        }
      } else if (o != LineEdit::Outcome::kEditing) {
        return finish(o);
      }
      view.draw(edit);
    }
    timespec timeout{};
    std::optional<int64_t> deadline = decoder.pollDeadline();
    if (deadline) {
      const int64_t ms = std::max<int64_t>(0, *deadline - nowMs());
      timeout = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    }
    pollfd p{fd, POLLIN, 0};
    int n = ppoll(&p, 1, deadline ? &timeout : nullptr, watch.waitMask());
    if (n < 0 && errno == EINTR) {
      if (watch.continued()) {
        raw.again();
        view.afresh();
        view.draw(edit);
      }
      continue;
    }
    if (n == 0) {
      decoder.tick(nowMs());
      continue;
    }
    // One byte at a time: keys typed ahead past the line's Enter stay queued
    // for whatever reads next (COPY CON's text, a program's keys).
    char byte;
    ssize_t got = read(fd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      out("\x1b[0 q");
      return std::nullopt;
    }
    decoder.feed(std::string_view(&byte, 1), nowMs());
  }
}

}  // namespace detail
}  // namespace shell
