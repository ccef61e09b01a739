#pragma once
// The module directory of P669, Metal, PlayMIDI, FarPlay or GusMOD: one
// dialog for whichever Set button (1 to 5) put its index in SetPlayerIndex.
#include "platform/forms/forms.h"
#include "screens/player_settings.h"

namespace screens {

class Otherpl : public SettingsDialog {
 public:
  Otherpl();

  void Form_Load() override;
  void Command1_Click();  // Accept

  forms::Label& Label1() const { return get<forms::Label>("Label1"); }    // the title: the player's name
  forms::TextBox& Text1() const { return get<forms::TextBox>("Text1"); }  // "&Default Module Path:"
};

}  // namespace screens
