/*
 * Keeps at most one button chosen among those sharing a container, and lets the group act as one
 * tab stop. The group is gathered afresh from the form on each call, so no list of members has to
 * be kept in step. User choices go through activate, which alone fires Click.
 */
#include "platform/forms/controls/option_button.h"

#include <algorithm>

#include "platform/forms/internal.h"

namespace forms {

using namespace detail;

void OptionButton::SetValue(int v) {
  if (v != 0)
    for (OptionButton* other : group())
      if (other != this) other->value_.now = 0;
  value_.now = v != 0 ? -1 : 0;
}

std::vector<OptionButton*> OptionButton::group() const {
  std::vector<OptionButton*> out;
  auto add = [&](Control* c) {
    auto* o = dynamic_cast<OptionButton*>(c);
    if (o && o->container() == container()) out.push_back(o);
  };
  for (Control* c : tabOrder(form())) add(c);
  for (const auto& c : form().controls())
    if (c->TabIndex() <= 0) add(c.get());
  return out;
}

bool OptionButton::isTabStop() const {
  if (!canFocus()) return false;
  if (Value() != 0) return true;
  const auto buttons = group();
  for (OptionButton* other : buttons)
    if (other->canFocus() && other->Value() != 0) return false;
  // None is chosen, so the first usable button in group order takes the stop.
  for (OptionButton* other : buttons)
    if (other->canFocus()) return other == this;
  return false;
}

void OptionButton::activate() {
  // Read before SetValue overwrites it: choosing the chosen button again takes the focus but runs
  // no Click.
  bool changed = Value() == 0;
  SetFocus();
  SetValue(-1);
  if (changed) fire(Click);
}

// Space chooses it; the arrows choose the next or previous usable button of
// the group, round and round.
bool OptionButton::key(const term::KeyEvent& k) {
  if (k.keyCode == term::kKeySpace) {
    activate();
    return true;
  }
  int step = (k.keyCode == term::kKeyDown || k.keyCode == term::kKeyRight) ? 1
             : (k.keyCode == term::kKeyUp || k.keyCode == term::kKeyLeft)  ? -1
                                                                           : 0;
  if (step == 0) return false;
  auto buttons = group();
  std::erase_if(buttons, [](OptionButton* b) { return !b->canFocus(); });
  auto it = std::find(buttons.begin(), buttons.end(), this);
  // A button that cannot take the focus is not in the filtered list; the arrow is used up without
  // effect.
  if (it == buttons.end()) return true;
  int n = static_cast<int>(buttons.size());
  // Adding n keeps the index from going negative: Up on the first of 3 gives (0 - 1 + 3) % 3 = 2,
  // the last.
  buttons[static_cast<size_t>((it - buttons.begin() + step + n) % n)]->activate();
  return true;
}

}  // namespace forms
