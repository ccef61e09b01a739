// The message box: centred, the given title, the text split at carriage
// returns and fitted to the screen, one OK button; a modal form of its own.
#include <algorithm>

#include "platform/forms/internal.h"
#include "platform/screen/text_lines.h"

namespace forms {

namespace {

std::vector<std::string> splitAtReturns(const std::string& text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

// Long lines are broken to fit the screen, at a blank where there is one.
std::vector<std::string> fitLines(const std::vector<std::string>& lines, size_t width) {
  std::vector<std::string> out;
  for (const std::string& line : lines)
    for (std::string& part : screen::wrapLines(line, width)) out.push_back(std::move(part));
  return out;
}

class MessageBox : public Form {
 public:
  MessageBox(const std::string& text, const std::string& title) : Form("MsgBox", title) {
    constexpr int kMaxText = screen::kCols - 6;
    const std::vector<std::string> lines = fitLines(splitAtReturns(text), kMaxText);
    size_t longest = title.size() + 2;
    for (const std::string& l : lines) longest = std::max(longest, l.size());
    SetWidth(std::max(static_cast<int>(longest) + 6, 16));
    SetHeight(std::min(static_cast<int>(lines.size()) + 6, Engine::instance().ScreenHeight()));
    const int rows = Height() - 6;
    // The lines are plain text: an `&` in a message is printed, not a hot key.
    std::vector<std::string> captions;
    for (int i = 0; i < rows; ++i) captions.push_back(LiteralCaption(lines[static_cast<size_t>(i)]));
    std::vector<LayoutRow> layout;
    for (int i = 0; i < rows; ++i)
      layout.push_back({Kind::Label, "Line", i, nullptr, 2, 1 + i, Width() - 6, 1, captions[static_cast<size_t>(i)].c_str(), 0});
    layout.push_back({Kind::CommandButton, "OK", -1, nullptr, (Width() - 2 - 8) / 2, rows + 2, 8, 1, "OK", 1, -1, -1, Align::Left, {.cancel = true, .click = [this] { Unload(); }}});
    declare(layout);
    SetShadow(true);
    CentreForm(*this);
  }
};

}  // namespace

void MsgBox(const std::string& text, const std::string& title) {
  MessageBox box(text, title.empty() ? "QORM" : title);
  box.Show(true);
}

}  // namespace forms
