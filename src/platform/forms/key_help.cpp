// F1's key help: a box over the form in front with the keys of that form. The
// form's own lines come first, then the keys of every kind of control it
// holds (so a dialog's help says how its text boxes edit without saying it
// itself), then the form's remarks. A help longer than the screen scrolls.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/internal.h"
#include "platform/screen/text_lines.h"

namespace forms {

namespace {

constexpr int kTextWidth = 74;  // the box is this and its margins wide
// A box one row shorter than the screen, so that an 80 x 24 terminal shows it whole.
constexpr int kMostRows = screen::kRows - 7;
constexpr int kKeysWidth = 22;  // the widest keys column

struct Line {
  std::string keys, does;  // keys empty: a remark
};

template <class T>
bool holds(const Form& f) {
  return std::any_of(f.controls().begin(), f.controls().end(),
                     [](const auto& c) { return dynamic_cast<const T*>(c.get()) != nullptr; });
}

// The keys every form with these kinds of control has.
std::vector<Line> commonLines(const Form& f) {
  std::vector<Line> lines = {{"Tab, Shift+Tab", "move to the next or the previous control"}};
  if (detail::hasMenu(f)) {
    lines.push_back({"Alt+letter", "act on the control, frame or menu whose letter is highlighted"});
    lines.push_back({"F10, Alt", "open the menu bar; the arrows, Enter or a letter choose, Esc closes it"});
  } else {
    lines.push_back({"Alt+letter", "act on the control or frame whose letter is highlighted"});
  }
  if (holds<CommandButton>(f)) lines.push_back({"Enter, Space", "press the focused button"});
  if (holds<OptionButton>(f)) lines.push_back({"Arrows", "choose the next or the previous option of a group"});
  if (holds<CheckBox>(f)) lines.push_back({"Space", "tick or clear the focused check box"});
  if (holds<ListBox>(f) || holds<DirList>(f)) {
    lines.push_back({"Arrows, PgUp, PgDn", "move in a list; Home and End go to its first and last line"});
    lines.push_back({"A letter", "in a list: the next line beginning with it, round and round"});
  }
  if (holds<DirList>(f)) lines.push_back({"Enter", "in the directory list: open the highlighted directory"});
  if (holds<DriveList>(f))
    lines.push_back({"Enter, Space, F4", "open the drive list; a letter or the arrows pick a drive at once"});
  if (holds<TextBox>(f)) {
    lines.push_back({"Insert", "in a text box: switch between inserting and overwriting"});
    lines.push_back({"Shift+arrows", "select text (Shift+Home and Shift+End too, or drag the mouse)"});
    lines.push_back({"Ctrl+Left, Ctrl+Right", "move by words"});
    lines.push_back({"Shift+Del, Ctrl+Ins", "cut and copy the selection; Shift+Ins pastes"});
  }
  for (const auto& c : f.controls())
    if (c->isCancelButton()) lines.push_back({"Esc", "press " + CaptionText(c->Caption())});
  lines.push_back({"Mouse",
                   "a click focuses and presses; a double click on a line is its Enter; "
                   "the wheel scrolls a list"});
  lines.push_back({"Ctrl+O", "what the last program printed, until a key (or Ctrl+O again)"});
  lines.push_back({"F1", "this help"});
  return lines;
}

// A form's own line for one Alt+letter is left out while the control with that
// letter is hidden or disabled (Accept when there is nothing to accept).
bool offeredNow(const Form& f, std::string_view keys) {
  if (keys.size() != 5 || !keys.starts_with("Alt+")) return true;
  const char letter = detail::upper(keys[4]);
  for (const auto& c : f.controls())
    if (detail::parseCaption(c->Caption()).key() == letter) return c->effectivelyVisible() && c->effectivelyEnabled();
  return true;
}

std::vector<Line> helpLines(const Form& f) {
  std::vector<Line> keyed, remarks;
  for (const KeyHelp& h : f.keyHelp())
    if (!h.keys || offeredNow(f, h.keys)) (h.keys ? keyed : remarks).push_back({h.keys ? h.keys : "", h.does});
  std::vector<Line> common = commonLines(f);
  keyed.insert(keyed.end(), common.begin(), common.end());
  keyed.insert(keyed.end(), remarks.begin(), remarks.end());
  return keyed;
}

// The rows the box shows: the keys in a column of their own, what they do
// beside them (its further rows under it), a remark across the whole width
// after an empty row.
std::vector<std::string> helpRows(const std::vector<Line>& lines) {
  size_t keysWidth = 0;
  for (const Line& l : lines) keysWidth = std::max(keysWidth, l.keys.size());
  keysWidth = std::min<size_t>(keysWidth, kKeysWidth);
  const size_t doesAt = keysWidth + 2;
  std::vector<std::string> rows;
  bool inRemarks = false;
  for (const Line& l : lines) {
    if (l.keys.empty()) {
      if (!inRemarks) rows.emplace_back();
      inRemarks = true;
      for (std::string& part : screen::wrapLines(l.does, kTextWidth)) rows.push_back(std::move(part));
      continue;
    }
    bool first = true;
    for (const std::string& part : screen::wrapLines(l.does, kTextWidth - doesAt)) {
      std::string row = first ? l.keys : "";
      row.resize(doesAt, ' ');
      rows.push_back(row + part);
      first = false;
    }
  }
  return rows;
}

class KeyHelpBox : public Form {
 public:
  KeyHelpBox(const Form& of, std::vector<std::string> rows)
      : Form("KeyHelp", of.Caption().empty() ? "Keys" : "Keys: " + of.Caption()), rows_(std::move(rows)) {
    const int shown = std::min(static_cast<int>(rows_.size()), kMostRows);
    SetWidth(kTextWidth + 4);
    SetHeight(shown + 6);
    std::vector<LayoutRow> layout;
    for (int i = 0; i < shown; ++i) layout.push_back({Kind::Label, "Line", i, nullptr, 1, 1 + i, kTextWidth, 1, "", 0});
    if (shown < static_cast<int>(rows_.size()))
      layout.push_back({Kind::Label, "More", -1, nullptr, 1, shown + 2, 24, 1, "\x18\x19 PgUp PgDn: more", 0});
    layout.push_back({Kind::CommandButton, "OK", -1, nullptr, (Width() - 2 - 8) / 2, shown + 2, 8, 1, "OK", 1, -1, -1, Align::Left, {.cancel = true, .click = [this] { Unload(); }, .keyDown = [this](int& keyCode, int) { if (scrollKey(keyCode)) keyCode = 0; }}});
    declare(layout);
    shown_ = shown;
    SetShadow(true);
    CentreForm(*this);
    showFrom(0);
  }

 private:
  // The arrows, PgUp, PgDn, Home and End move the rows shown.
  bool scrollKey(int keyCode) {
    const int page = shown_;
    switch (keyCode) {
      case term::kKeyUp: showFrom(top_ - 1); return true;
      case term::kKeyDown: showFrom(top_ + 1); return true;
      case term::kKeyPageUp: showFrom(top_ - page); return true;
      case term::kKeyPageDown: showFrom(top_ + page); return true;
      case term::kKeyHome: showFrom(0); return true;
      case term::kKeyEnd: showFrom(static_cast<int>(rows_.size())); return true;
      default: return false;
    }
  }
  void showFrom(int top) {
    top_ = std::clamp(top, 0, static_cast<int>(rows_.size()) - shown_);
    for (int i = 0; i < shown_; ++i)
      get<Label>("Line", i).SetCaption(LiteralCaption(rows_[static_cast<size_t>(top_ + i)]));
  }

  std::vector<std::string> rows_;
  int shown_ = 0;
  int top_ = 0;
};

bool gShowing = false;  // F1 in the help itself opens no second one

}  // namespace

void ShowKeyHelp(const Form& form) {
  if (gShowing) return;
  gShowing = true;
  KeyHelpBox box(form, helpRows(helpLines(form)));
  box.Show(true);
  gShowing = false;
}

}  // namespace forms
