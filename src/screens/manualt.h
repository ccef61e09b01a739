#pragma once
// The manual path entry dialog: one row per program path of the record, each
// tested when it is left, all of them tested and stored on Accept.
#include <optional>
#include <string>
#include <string_view>

#include "config/config.h"
#include "platform/forms/forms.h"

namespace screens {

constexpr int kManualRows = 19;
// The record field row r (0..18) edits.
config::Field ManualRowField(int row);

// The row test: text with every character of `removed` taken out names an
// existing file (wildcards allowed, one trailing backslash ignored), or is
// empty. Nothing when it passes, else the path the message names.
std::optional<std::string> MissingRowPath(std::string_view text, std::string_view removed);

class ManualSearch : public forms::Form {
 public:
  ManualSearch();

  void Form_Load() override;
  void Text1_KeyDown(int Index, int& KeyCode, int Shift);  // Enter and the arrows test the row left
  void Command1_Click();                                   // &Accept
  void Command2_Click();                                   // &Cancel

  forms::TextBox& Text1(int i) const { return get<forms::TextBox>("Text1", i); }            // one path box per program, row by row
  forms::CommandButton& Command1() const { return get<forms::CommandButton>("Command1"); }  // "&Accept"
  forms::CommandButton& Command2() const { return get<forms::CommandButton>("Command2"); }  // "&Cancel"

 private:
  // Runs the row test on row i; a failure is shown and the focus stays there.
  bool RowPasses(int i);
};

}  // namespace screens
