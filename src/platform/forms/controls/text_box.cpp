#include "platform/forms/controls/text_box.h"

#include <algorithm>
#include <cstdlib>

#include "platform/forms/paint.h"

namespace forms {

using namespace detail;

namespace {
bool isPrintable(uint8_t ch) { return ch >= 32 && ch != 127; }

// What Ctrl+Left and Ctrl+Right step over and a double click takes: letters
// and digits (the code page's accented letters too) and the underscore, so a
// path's parts and a switch's name are words of their own.
bool isWordChar(char c) {
  auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 128;
}

bool isWordAt(const std::string& text, int i) { return isWordChar(text[static_cast<size_t>(i)]); }

// The start of the next word after pos, or the end.
int nextWordStart(const std::string& text, int pos) {
  int n = static_cast<int>(text.size());
  while (pos < n && isWordAt(text, pos)) ++pos;
  while (pos < n && !isWordAt(text, pos)) ++pos;
  return pos;
}

// The start of the word before pos (or the one pos is inside), or 0.
int previousWordStart(const std::string& text, int pos) {
  while (pos > 0 && !isWordAt(text, pos - 1)) --pos;
  while (pos > 0 && isWordAt(text, pos - 1)) --pos;
  return pos;
}

bool has(int shift, int bits) { return (shift & bits) != 0; }
}  // namespace

void TextBox::SetText(std::string text) {
  State& t = properties_.now;
  t.text = std::move(text);
  t.caret = t.anchor = std::min(t.caret, length());
}

int TextBox::SelStart() const { return std::min(properties_.now.caret, properties_.now.anchor); }
int TextBox::SelLength() const { return std::abs(properties_.now.caret - properties_.now.anchor); }

void TextBox::SetSelStart(int i) {
  properties_.now.caret = properties_.now.anchor = std::clamp(i, 0, length());
  scrollIntoView();
}

void TextBox::SetSelLength(int n) {
  int start = SelStart();
  properties_.now.anchor = start;
  properties_.now.caret = std::clamp(start + std::max(n, 0), start, length());
  scrollIntoView();
}

std::string TextBox::SelText() const {
  return properties_.now.text.substr(static_cast<size_t>(SelStart()), static_cast<size_t>(SelLength()));
}

void TextBox::SetSelText(std::string_view text) {
  eraseSelection();
  State& t = properties_.now;
  t.text.insert(static_cast<size_t>(t.caret), text);
  t.caret = t.anchor = t.caret + static_cast<int>(text.size());
  scrollIntoView();
}

Box TextBox::field() const {
  int x = screenLeft(), y = screenTop();
  if (Height() >= 3) return {x + 1, y + 1, Width() - 2, 1};
  return {x, y, Width(), 1};
}

void TextBox::draw(screen::TextScreen& s, bool focused) const {
  int x = screenLeft(), y = screenTop();
  uint8_t attr = plainAttr();
  s.fill(x, y, Width(), std::max(Height(), 1), ' ', attr);
  if (Height() >= 3) drawBox(s, x, y, Width(), Height(), attr);
  Box f = field();
  const std::string& text = Text();
  int first = std::clamp(properties_.now.scroll, 0, length());
  int shown = std::min(std::max(f.width, 0), length() - first);
  s.putText(f.left, f.top, std::string_view(text).substr(static_cast<size_t>(first), static_cast<size_t>(shown)), attr);
  if (!focused) return;  // an unfocused box keeps its selection hidden
  uint8_t selected = inverted(attr);
  int from = std::max(SelStart(), first), to = std::min(SelStart() + SelLength(), first + shown);
  for (int i = from; i < to; ++i)
    s.set(f.left + i - first, f.top, {static_cast<uint8_t>(text[static_cast<size_t>(i)]), selected});
}

CursorPos TextBox::cursor() const {
  Box f = field();
  return {f.left + std::clamp(properties_.now.caret - properties_.now.scroll, 0, std::max(f.width - 1, 0)), f.top};
}

int TextBox::charAt(int col) const { return std::clamp(properties_.now.scroll + col - field().left, 0, length()); }

void TextBox::scrollIntoView() {
  State& t = properties_.now;
  t.caret = std::clamp(t.caret, 0, length());
  t.anchor = std::clamp(t.anchor, 0, length());
  int w = std::max(field().width, 1);
  if (t.caret < t.scroll) t.scroll = t.caret;
  if (t.caret >= t.scroll + w) t.scroll = t.caret - w + 1;
  t.scroll = std::max(t.scroll, 0);
}

void TextBox::moveTo(int pos, bool extend) {
  properties_.now.caret = std::clamp(pos, 0, length());
  if (!extend) properties_.now.anchor = properties_.now.caret;
}

void TextBox::eraseSelection() {
  State& t = properties_.now;
  int start = SelStart();
  t.text.erase(static_cast<size_t>(start), static_cast<size_t>(SelLength()));
  t.caret = t.anchor = start;
}

void TextBox::selectWordAt(int pos) {
  const std::string& text = properties_.now.text;
  if (pos >= length()) return moveTo(length(), false);
  // A word, or a run of the blanks and marks between words.
  bool word = isWordAt(text, pos);
  int start = pos, end = pos;
  while (start > 0 && isWordAt(text, start - 1) == word) --start;
  while (end < length() && isWordAt(text, end) == word) ++end;
  properties_.now.anchor = start;
  properties_.now.caret = end;
}

void TextBox::insert(std::string_view text) {
  std::string printable;
  for (char c : text)
    if (isPrintable(static_cast<uint8_t>(c))) printable.push_back(c);
  if (printable.empty()) return;  // nothing to put in: a selection stays
  scrollIntoView();
  // Text put over a selection takes its place, in overwrite mode too.
  bool replacing = SelLength() > 0;
  eraseSelection();
  State& t = properties_.now;
  for (char c : printable) {
    size_t at = static_cast<size_t>(t.caret);
    bool overwrite = !replacing && !state().insertMode && at < t.text.size();
    if (!overwrite && t.maxLength > 0 && length() >= t.maxLength) break;
    if (overwrite) t.text[at] = c;
    else t.text.insert(at, 1, c);
    ++t.caret;
  }
  t.anchor = t.caret;
  scrollIntoView();
}

// The keys that move the insertion point: with Shift they carry the
// selection along; without, a selection ends (Left and Right at its edge).
bool TextBox::moveKey(const term::KeyEvent& k) {
  const State& t = properties_.now;
  bool extend = has(k.shift, term::kShift), byWord = has(k.shift, term::kCtrl);
  bool selected = SelLength() > 0 && !extend;
  switch (k.keyCode) {
    case term::kKeyLeft:
      moveTo(byWord ? previousWordStart(t.text, t.caret) : selected ? SelStart()
                                                                    : t.caret - 1,
             extend);
      return true;
    case term::kKeyRight:
      moveTo(byWord ? nextWordStart(t.text, t.caret) : selected ? SelStart() + SelLength()
                                                                : t.caret + 1,
             extend);
      return true;
    case term::kKeyHome: moveTo(0, extend); return true;
    case term::kKeyEnd: moveTo(length(), extend); return true;
    default: return false;
  }
}

// Shift+Del cuts, Ctrl+Ins copies, Shift+Ins pastes: the DOS keys for the
// clipboard. Nothing selected, nothing is cut or copied.
bool TextBox::clipboardKey(const term::KeyEvent& k) {
  bool shift = has(k.shift, term::kShift), ctrl = has(k.shift, term::kCtrl);
  std::string& clipboard = state().clipboard;
  if (k.keyCode == term::kKeyDelete && shift && !ctrl) {
    if (SelLength() > 0) {
      clipboard = SelText();
      eraseSelection();
    }
    return true;
  }
  if (k.keyCode != term::kKeyInsert || shift == ctrl) return false;
  if (ctrl && SelLength() > 0) clipboard = SelText();
  if (shift) insert(clipboard);
  return true;
}

bool TextBox::key(const term::KeyEvent& k) {
  scrollIntoView();
  if (moveKey(k) || clipboardKey(k)) {
    scrollIntoView();
    return true;
  }
  State& t = properties_.now;
  switch (k.keyCode) {
    case term::kKeyInsert: state().insertMode = !state().insertMode; break;
    case term::kKeyDelete:
      if (SelLength() > 0) eraseSelection();
      else if (t.caret < length()) t.text.erase(static_cast<size_t>(t.caret), 1);
      break;
    case term::kKeyBack:
      if (SelLength() > 0) {
        eraseSelection();
      } else if (t.caret > 0) {
        t.text.erase(static_cast<size_t>(t.caret - 1), 1);
        t.anchor = --t.caret;
      }
      break;
    default:
      if (has(k.shift, term::kCtrl | term::kAlt) || !isPrintable(k.ch)) return false;
      insert(std::string(1, static_cast<char>(k.ch)));
      return true;
  }
  scrollIntoView();
  return true;
}

void TextBox::press(const term::MouseEvent& m) {
  SetFocus();
  pointerCol_ = m.col;
  // A press on the border's left edge counts as on the first column.
  int pos = charAt(std::max(m.col, field().left));
  // A double click is both presses on this box (the terminal only knows the row).
  if (m.doubleClick && state().pressBefore.control == this) selectWordAt(pos);
  else moveTo(pos, has(m.shift, term::kShift));
  scrollIntoView();
}

void TextBox::drag(const term::MouseEvent& m) {
  // Only a move to another column moves the insertion point, so the release
  // of a double click keeps its word.
  if (m.col == pointerCol_) return;
  pointerCol_ = m.col;
  // Off either end of the line each step of the pointer scrolls one character on.
  Box f = field();
  int rel = m.col - f.left;
  int pos = rel < 0 ? properties_.now.scroll - 1 : rel >= f.width ? properties_.now.scroll + f.width
                                                                  : properties_.now.scroll + rel;
  moveTo(pos, true);
  scrollIntoView();
}

// Pasted line breaks end nothing here: insert drops them with the other
// control characters, so a one-line box takes the text joined.
void TextBox::paste(std::string_view text) { insert(text); }

}  // namespace forms
