#pragma once
// DMP's settings dialog: the directory DMP's modules are kept in and DMP's
// four command-line options. Opened by the main screen's "Set DMP".
#include "platform/forms/forms.h"
#include "screens/player_settings.h"

namespace screens {

class Dmppl : public SettingsDialog {
 public:
  Dmppl();

  void Form_Load() override;
  // Ticks the four boxes from the stored switch string.
  void ShowDmpSwitches();
  void Command1_Click();  // Accept
  void Command3_Click();  // Default

  forms::Label& Label1() const { return get<forms::Label>("Label1"); }                // the title, "DMP Player"
  forms::TextBox& Text1() const { return get<forms::TextBox>("Text1"); }              // "Default Module Path:"
  forms::CheckBox& Check1(int i) const { return get<forms::CheckBox>("Check1", i); }  // DMP's four switches, one box each
};

}  // namespace screens
