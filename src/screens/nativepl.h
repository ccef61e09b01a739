#pragma once
// The offer of the native players QORM found: one check box per player, the
// ticked ones filling the free custom players on Accept. Also the search for
// them that Other, Locate Native Players runs, with its status dialog.
#include <vector>

#include "platform/forms/forms.h"
#include "screens/native_players.h"
#include "screens/player_settings.h"

namespace screens {

// Looks on the host's PATH and walks every drive (Esc stops the walk),
// showing the directory being read in a status dialog.
NativeFinds LocateNativePlayers();

// Shows the offer of the finds and waits for its end; when nothing was found,
// one message that says which packages would bring a player. Accept chooses
// the first player it fills on a first start, and otherwise when the chosen
// player has no program.
void OfferNativePlayers(const NativeFinds& finds, bool firstStart = false);

// What the message says when nothing was found.
constexpr const char* kNoNativePlayers =
    "QORM found no module or MIDI player on this system.\r"
    "apt-get install xmp timidity brings both.";

class Nativepl : public SettingsDialog {
 public:
  Nativepl();

  void Form_Load() override;
  // A tick beyond the free custom players is taken back.
  void Check1_Click(int Index);
  void Command1_Click();  // Accept

  forms::Label& Label2() const { return get<forms::Label>("Label2"); }                // the line above the players
  forms::CheckBox& Check1(int i) const { return get<forms::CheckBox>("Check1", i); }  // one per find
  forms::Label& Label3(int i) const { return get<forms::Label>("Label3", i); }        // its path, or why not
  forms::Label& Label4() const { return get<forms::Label>("Label4"); }                // where ticks go
  forms::CommandButton& Command1() const { return get<forms::CommandButton>("Command1"); }

  // What the dialog offers, and whether for a first start; set by
  // OfferNativePlayers while it is shown.
  const NativeFinds* offered = nullptr;
  bool firstStart = false;

 private:
  int TickedCount() const;
  std::vector<int> free_;  // the free custom players, as the dialog was loaded
};

// The status dialog of LocateNativePlayers.
class Nativesr : public forms::Form {
 public:
  Nativesr();
  void Form_Load() override;
  forms::Label& Label4() const { return get<forms::Label>("Label4"); }  // the directory being read
};

}  // namespace screens
