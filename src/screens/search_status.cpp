/*
 * Shows the drive search's progress in a label and turns Esc into the flag that the walk reads
 * through StopRequested.
 */
#include "screens/search_status.h"

#include <utility>

namespace screens {
namespace {
forms::Engine& engine() { return forms::Engine::instance(); }
}  // namespace

SearchStatus::SearchStatus(forms::Label& line, std::function<void(int)> found)
    : line_(line), found_(std::move(found)), lastDraw_(engine().nowMs()) {}

void SearchStatus::Entering(std::string_view dosDir) {
  line_.SetCaption(forms::LiteralCaption(dosDir));  // a name may hold an "&"
  const int64_t now = engine().nowMs();
  // Returning here skips the key poll too: with the last draw at 100 ms, a directory entered at
  // 132 only changes the caption, one at 133 draws and polls.
  if (now - lastDraw_ < kStatusIntervalMs) return;
  lastDraw_ = now;
  engine().refresh();
  TakeKeys();
}

void SearchStatus::Found(int slot) {
  if (found_) found_(slot);
}

void SearchStatus::TakeKeys() {
  while (!stop_) {
    const auto e = engine().pollEvent();
    if (!e) return;
    const auto* key = std::get_if<term::KeyEvent>(&*e);
    if (key && key->keyCode == term::kKeyEscape) stop_ = true;
  }
}

}  // namespace screens
