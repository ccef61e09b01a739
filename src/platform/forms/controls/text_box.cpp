#include "platform/forms/controls/text_box.h"

#include <algorithm>

#include "platform/forms/paint.h"

namespace forms {

using namespace detail;

namespace {
bool isPrintable(uint8_t ch) { return ch >= 32 && ch != 127; }
}  // namespace

void TextBox::SetText(std::string text) {
  t_.now.text = std::move(text);
  t_.now.selStart = std::min(t_.now.selStart, static_cast<int>(t_.now.text.size()));
}

void TextBox::SetSelStart(int i) { t_.now.selStart = std::clamp(i, 0, static_cast<int>(t_.now.text.size())); }

Box TextBox::field() const {
  int x = screenLeft(), y = screenTop();
  if (Height() >= 3) return {x + 1, y + 1, Width() - 2, 1};
  return {x, y, Width(), 1};
}

void TextBox::draw(screen::TextScreen& s, bool /*focused*/) const {
  int x = screenLeft(), y = screenTop();
  uint8_t attr = plainAttr();
  s.fill(x, y, Width(), std::max(Height(), 1), ' ', attr);
  if (Height() >= 3) drawBox(s, x, y, Width(), Height(), attr);
  Box f = field();
  const std::string& text = Text();
  int first = std::clamp(t_.now.scroll, 0, static_cast<int>(text.size()));
  s.putText(f.left, f.top,
            std::string_view(text).substr(static_cast<size_t>(first), static_cast<size_t>(std::max(f.width, 0))),
            attr);
}

CursorPos TextBox::cursor() const {
  Box f = field();
  return {f.left + std::clamp(SelStart() - t_.now.scroll, 0, std::max(f.width - 1, 0)), f.top};
}

void TextBox::scrollIntoView() {
  State& t = t_.now;
  t.selStart = std::clamp(t.selStart, 0, static_cast<int>(t.text.size()));
  int w = std::max(field().width, 1);
  if (t.selStart < t.scroll) t.scroll = t.selStart;
  if (t.selStart >= t.scroll + w) t.scroll = t.selStart - w + 1;
  t.scroll = std::max(t.scroll, 0);
}

void TextBox::insert(std::string_view text) {
  scrollIntoView();
  State& t = t_.now;
  for (char c : text) {
    if (!isPrintable(static_cast<uint8_t>(c))) continue;
    size_t at = static_cast<size_t>(t.selStart);
    bool overwrite = !state().insertMode && at < t.text.size();
    if (!overwrite && t.maxLength > 0 && static_cast<int>(t.text.size()) >= t.maxLength) break;
    if (overwrite) t.text[at] = c;
    else t.text.insert(at, 1, c);
    ++t.selStart;
  }
  scrollIntoView();
}

bool TextBox::key(const term::KeyEvent& k) {
  scrollIntoView();
  State& t = t_.now;
  size_t at = static_cast<size_t>(t.selStart);
  switch (k.keyCode) {
    case term::kKeyLeft: t.selStart = std::max(t.selStart - 1, 0); break;
    case term::kKeyRight: t.selStart = std::min(t.selStart + 1, static_cast<int>(t.text.size())); break;
    case term::kKeyHome: t.selStart = 0; break;
    case term::kKeyEnd: t.selStart = static_cast<int>(t.text.size()); break;
    case term::kKeyInsert: state().insertMode = !state().insertMode; break;
    case term::kKeyDelete:
      if (at < t.text.size()) t.text.erase(at, 1);
      break;
    case term::kKeyBack:
      if (at > 0) {
        t.text.erase(at - 1, 1);
        --t.selStart;
      }
      break;
    default:
      if ((k.shift & (term::kCtrl | term::kAlt)) != 0 || !isPrintable(k.ch)) return false;
      insert(std::string(1, static_cast<char>(k.ch)));
      return true;
  }
  scrollIntoView();
  return true;
}

void TextBox::press(const term::MouseEvent& m) {
  SetFocus();
  t_.now.selStart = t_.now.scroll + std::max(m.col - field().left, 0);
  scrollIntoView();
}

void TextBox::paste(std::string_view text) {
  // Pasted line breaks end nothing here: a one-line box takes the text joined.
  std::string joined;
  for (char ch : text)
    if (ch != '\r' && ch != '\n') joined.push_back(ch);
  insert(joined);
}

}  // namespace forms
