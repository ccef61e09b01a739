#pragma once
// What a dialog shows while the drive search walks: the directory being read
// on a status line, drawn at most every kStatusIntervalMs; Esc, looked for as
// often, stops the walk. With the native players to look for too, it has the
// walk read every directory and hands it what each one lists.
#include <cstdint>
#include <functional>

#include "platform/forms/forms.h"
#include "screens/drive_search.h"
#include "screens/native_players.h"

namespace screens {

// The status line is redrawn (and Esc looked for) at most this often.
constexpr int kStatusIntervalMs = 33;

class SearchStatus : public SearchObserver {
 public:
  // found runs for each program slot found; natives, when given, collects the
  // native players among the files walked.
  SearchStatus(forms::Label& line, std::function<void(int)> found, NativeFinds* natives = nullptr);

  // The caption follows every directory; only the drawing is rationed.
  void Entering(std::string_view dosDir) override;
  void Found(int slot) override;
  bool StopRequested() override { return stop_; }
  void Listed(std::string_view dosDir, std::span<const dos::DirEntry> entries) override;
  bool WalksEverything() override { return natives_ != nullptr; }

 private:
  // Keys typed meanwhile: Esc stops the walk, the others before it are
  // dropped (the dialog has nothing to press while it searches); what comes
  // after Esc is left for what the dialog shows next.
  void TakeKeys();

  forms::Label& line_;
  std::function<void(int)> found_;
  NativeFinds* natives_;
  int64_t lastDraw_;
  bool stop_ = false;
};

}  // namespace screens
