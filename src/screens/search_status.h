#pragma once
// What a dialog shows while the drive search walks: the directory being read
// on a status line, drawn at most every kStatusIntervalMs; Esc, looked for as
// often, stops the walk.
#include <cstdint>
#include <functional>

#include "platform/forms/forms.h"
#include "screens/drive_search.h"

namespace screens {

// The status line is redrawn (and Esc looked for) at most this often.
constexpr int kStatusIntervalMs = 33;

class SearchStatus : public SearchObserver {
 public:
  // found runs for each program slot found.
  SearchStatus(forms::Label& line, std::function<void(int)> found);

  // The caption follows every directory; only the drawing is rationed.
  void Entering(std::string_view dosDir) override;
  void Found(int slot) override;
  bool StopRequested() override { return stop_; }

 private:
  // Keys typed meanwhile: Esc stops the walk, the others before it are
  // dropped (the dialog has nothing to press while it searches); what comes
  // after Esc is left for what the dialog shows next.
  void TakeKeys();

  forms::Label& line_;
  std::function<void(int)> found_;
  int64_t lastDraw_;
  bool stop_ = false;
};

}  // namespace screens
