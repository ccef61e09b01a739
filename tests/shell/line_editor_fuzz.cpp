// The DOS prompt's line editor, keys in, the line and the screen bytes out:
// arbitrary bytes typed (escape sequences, function keys, Ctrl+C, bytes cut
// anywhere) after a prompt, with a history of earlier lines. The line entered
// is at most DOS's 127 characters and holds only what can be typed or
// recalled (TAB and the end-of-file mark the only control characters); the
// screen bytes are well-formed UTF-8 text and the few cursor
// sequences the editor uses; and played on a small terminal model of 80
// columns they leave the prompt and the line (wrapped; a TAB as blanks to the
// next column of 8, the end-of-file mark as ^Z) on the rows above the cursor
// once the line is entered.
//
// An input is a prompt line, a history line (entries between '|'), then the
// bytes typed.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process/process.h"
#include "platform/shell/line_editor.h"
#include "platform/terminal/cp437.h"

namespace {

constexpr int kCols = 80;

std::string printable(std::string_view s, size_t max) {
  std::string out;
  for (char c : s)
    if (c >= 0x20 && c < 0x7f && out.size() < max) out += c;
  return out;
}

size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// A terminal of kCols columns as far as the editor drives one: text with the
// pending wrap at the last column, CR, LF, CSI n A (up), CSI n C (right),
// CSI J (erase below), CSI n SP q (cursor shape), BEL (a beep; nothing moves).
// Anything else is a fault.
// The erase at a pending wrap keeps the last column, as xterm and tmux do.
struct Screen {
  std::vector<std::vector<std::string>> rows{std::vector<std::string>(kCols)};
  int row = 0, col = 0;
  bool pendingWrap = false;

  void ensureRow() {
    while (static_cast<int>(rows.size()) <= row) rows.emplace_back(kCols);
  }
  bool play(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == '\r') {
        col = 0;
        pendingWrap = false;
        ++i;
      } else if (c == '\n') {
        ++row;
        pendingWrap = false;
        ensureRow();
        ++i;
      } else if (c == '\a') {
        ++i;
      } else if (c == 0x1b) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return false;
        size_t j = i + 2;
        int n = 0;
        bool digits = false;
        while (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9') {
          n = std::min(n * 10 + (bytes[j] - '0'), 10000);
          digits = true;
          ++j;
        }
        if (j >= bytes.size()) return false;
        const char final = bytes[j];
        if (final == 'A') {
          row = std::max(0, row - (digits ? n : 1));
        } else if (final == 'C') {
          col = std::min(kCols - 1, col + (digits ? n : 1));
        } else if (final == 'J') {
          // At the pending wrap the last column's character stays (xterm and tmux keep it).
          const int from = pendingWrap ? col + 1 : col;
          for (int r = row; r < static_cast<int>(rows.size()); ++r)
            for (int k = (r == row ? from : 0); k < kCols; ++k) rows[r][k].clear();
        } else if (final == ' ' && j + 1 < bytes.size() && bytes[j + 1] == 'q') {
          ++j;
        } else {
          return false;
        }
        pendingWrap = false;
        i = j + 1;
      } else if (c < 0x20 || c == 0x7f) {
        return false;
      } else {
        const size_t len = utf8Length(c);
        if (len == 0 || i + len > bytes.size()) return false;
        for (size_t k = 1; k < len; ++k)
          if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        if (pendingWrap) {
          ++row;
          col = 0;
          pendingWrap = false;
        }
        ensureRow();
        rows[row][col] = bytes.substr(i, len);
        if (col == kCols - 1) pendingWrap = true;
        else ++col;
        i += len;
      }
    }
    return true;
  }
};

// Stdout into a file in memory for one line's editing.
class Captured {
 public:
  Captured() : fd_(memfd_create("qorm-fuzz-screen", 0)), saved_(dup(STDOUT_FILENO)) {
    if (fd_ < 0 || saved_ < 0) std::abort();
    dup2(fd_, STDOUT_FILENO);
  }
  std::string take() {
    dup2(saved_, STDOUT_FILENO);
    return process::sessionFileText(fd_);  // reads a whole file by its descriptor
  }
  ~Captured() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    close(fd_);
  }

 private:
  int fd_, saved_;
};

std::string g_input;

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "line editor: %s\n", what);
  if (const char* dump = std::getenv("QORM_FUZZ_DUMP")) {
    FILE* f = std::fopen(dump, "wb");
    if (f) {
      std::fwrite(g_input.data(), 1, g_input.size(), f);
      std::fclose(f);
    }
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  g_input = input;
  const size_t nl1 = input.find('\n');
  const size_t nl2 = nl1 == std::string::npos ? nl1 : input.find('\n', nl1 + 1);
  if (nl2 == std::string::npos) return 0;
  const std::string prompt = printable(input.substr(0, nl1), 60);
  shell::LineHistory history;
  std::string entries = input.substr(nl1 + 1, nl2 - nl1 - 1);
  for (size_t at = 0; at <= entries.size();) {
    size_t bar = std::min(entries.find('|', at), entries.size());
    std::string line = printable(entries.substr(at, bar - at), shell::detail::LineEdit::kMaxLength);
    if (!line.empty()) history.lines.push_back(line);
    history.last = line;
    at = bar + 1;
  }
  const std::string typed = input.substr(nl2 + 1);

  int keys[2];
  if (pipe(keys) != 0) std::abort();
  if (!typed.empty() && write(keys[1], typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
    close(keys[0]);
    close(keys[1]);
    return 0;  // more than a pipe holds at once
  }
  close(keys[1]);
  bool cancelled = false;
  std::optional<std::string> line;
  std::string screen;
  {
    Captured captured;
    line = shell::detail::editLine(keys[0], prompt, history, cancelled);
    screen = captured.take();
  }
  close(keys[0]);

  Screen model;
  if (!model.play(screen)) fault("the screen bytes hold something the editor does not send");
  if (!line) return 0;  // the input ended before Enter
  if (line->size() > shell::detail::LineEdit::kMaxLength) fault("the line is longer than DOS takes");
  for (char c : *line)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != 0x1A) || c == 0x7f)
      fault("the line holds a control character");
  // The prompt and the line as entered (or as typed, with ^C), wrapped at kCols.
  std::vector<std::string> glyphs;
  for (char c : prompt) glyphs.push_back(std::string(1, c));
  const std::string shownLine = cancelled ? std::string() : *line;
  if (!cancelled) {
    for (char c : shownLine) {
      if (c == '\t') {
        do glyphs.push_back(" ");
        while (glyphs.size() % 8 != 0);
      } else if (c == 0x1A) {
        glyphs.insert(glyphs.end(), {"^", "Z"});
      } else {
        glyphs.push_back(std::string(term::cp437ToUtf8(static_cast<uint8_t>(c))));
      }
    }
    const size_t rowsWanted = glyphs.empty() ? 1 : (glyphs.size() + kCols - 1) / kCols + (glyphs.size() % kCols == 0);
    if (model.row < static_cast<int>(rowsWanted)) fault("the line ends above where it began");
    const int first = model.row - static_cast<int>(rowsWanted);
    for (size_t g = 0; g < glyphs.size(); ++g) {
      const int r = first + static_cast<int>(g / kCols), k = static_cast<int>(g % kCols);
      if (model.rows[r][k] != glyphs[g]) fault("the screen does not show the prompt and the line");
    }
    // Nothing stands after the line on its last row.
    const int lastRow = first + static_cast<int>(glyphs.size() / kCols);
    for (int k = static_cast<int>(glyphs.size() % kCols); k < kCols && lastRow < model.row; ++k)
      if (!model.rows[lastRow][k].empty()) fault("something stands after the line");
  }
  return 0;
}
