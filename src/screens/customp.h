#pragma once
// One of the three custom players (Set buttons 6 to 8, by SetPlayerIndex):
// its name, command-line switches, program and module directory.
#include "platform/forms/forms.h"
#include "screens/player_settings.h"

namespace screens {

class Customp : public SettingsDialog {
 public:
  Customp();

  void Form_Load() override;
  // A name left in the box goes on the title and on the main screen at once.
  void Text1_LostFocus();
  void Command1_Click();  // Accept

  forms::Label& Label1() const { return get<forms::Label>("Label1"); }    // the title: the player's name
  forms::TextBox& Text1() const { return get<forms::TextBox>("Text1"); }  // "&Name of Custom Player:"
  forms::TextBox& Text2() const { return get<forms::TextBox>("Text2"); }  // "Command Line &Switches:"
  forms::TextBox& Text3() const { return get<forms::TextBox>("Text3"); }  // "Full Path:": the program
  forms::TextBox& Text4() const { return get<forms::TextBox>("Text4"); }  // "Default Module Path:"
};

}  // namespace screens
