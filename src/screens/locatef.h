#pragma once
// The locate dialog: searches every drive for the twelve programs, or hands
// over to the manual path entry.
#include <string>

#include "platform/forms/forms.h"

namespace screens {

// The drive and directory current when the locate dialog was loaded.
extern std::string SavedDirectory;

class Locatef : public forms::Form {
 public:
  Locatef();

  void Form_Load() override;
  void Command1_Click();  // &Start Searching
  void Command2_Click();  // &Cancel
  void Command3_Click();  // &Enter Manually

  // Searches the drives with the status line and the check marks kept up to
  // date (Esc stops the walk), then stores and writes what was found.
  void SearchAllDrives();

  forms::Label& Label2(int i) const { return get<forms::Label>("Label2", i); }              // the twelve programs' names, ticked when found
  forms::Label& Label4() const { return get<forms::Label>("Label4"); }                      // the status line: the directory being searched
  forms::CommandButton& Command1() const { return get<forms::CommandButton>("Command1"); }  // "&Start Searching"
  forms::CommandButton& Command2() const { return get<forms::CommandButton>("Command2"); }  // "&Cancel"
  forms::CommandButton& Command3() const { return get<forms::CommandButton>("Command3"); }  // "&Enter Manually"

  // Puts the check mark on slot g's label.
  void MarkFound(int slot);

  // Whether Start Searching ran in this showing.
  bool Searched() const { return searched_; }

 private:
  void RestoreSavedDirectory();
  bool searched_ = false;
};

}  // namespace screens
