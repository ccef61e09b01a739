#pragma once
// The module directory of P669, Metal, PlayMIDI, FarPlay or GusMOD: one
// dialog for whichever Set button (1 to 5) put its index in SetPlayerIndex.
#include "platform/forms/forms.h"

namespace screens {

class Otherpl : public forms::Form {
 public:
  Otherpl();

  void Form_Load() override;
  void Command1_Click();  // Accept
  void Command2_Click();  // Cancel

  forms::Label& Label1() const { return get<forms::Label>("Label1"); }
  forms::TextBox& Text1() const { return get<forms::TextBox>("Text1"); }
};

}  // namespace screens
