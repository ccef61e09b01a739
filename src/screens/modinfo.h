#pragma once
// The module information dialog (F3 on the file list or the queue): what is
// inside a music file before it is played. For a tracker module its format,
// title, channels, patterns, orders, instruments, samples and playing time,
// with the instrument and sample names (and its message) in a list; for a
// MIDI file its type, tracks, division, playing time and texts. Any other
// file gets one line in a message box.
#include <string>

#include "platform/forms/forms.h"
#include "platform/modinfo/modinfo.h"

namespace screens {

class Modinfo : public forms::Form {
 public:
  Modinfo();

  // Reads the file a DOS path names and shows what it is: this dialog,
  // modally, for a module or MIDI file, else a message box.
  void ShowFor(const std::string& dosPath);

  void Form_Load() override;
  void Command1_Click();  // OK
  void List1_KeyDown(int& KeyCode, int Shift);

  // The dialog's rows of field names and values, from the top.
  static constexpr int kFieldRows = 10;
  forms::Label& Label2(int i) const { return get<forms::Label>("Label2", i); }  // a field's name
  forms::Label& Label3(int i) const { return get<forms::Label>("Label3", i); }  // its value
  forms::ListBox& List1() const { return get<forms::ListBox>("List1"); }        // names and texts

 private:
  void ShowFields(const std::vector<std::pair<std::string, std::string>>& fields);
  std::string fileName_;
  modinfo::Info info_;
};

}  // namespace screens
