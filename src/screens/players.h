#pragma once
// The main screen: the choice of player, the module browser with its play
// queue, the Play command and the menus that reach the rest of the program.
#include <span>
#include <string>

#include "config/config.h"
#include "platform/forms/forms.h"

namespace screens {

// What the program knows of each of the nine players, indexed by player number
// (which is also the element index of Option1 and Command1 and ChosenPlayer).
struct PlayerInfo {
  const char* optionCaption;
  const char* setCaption;
  config::Field pathField;
  config::Field defaultDirField;
};
constexpr int kPlayerCount = 9;
const PlayerInfo& PlayerTable(int player);

// The file patterns searched for a player, in listing order ("*.*" for a
// custom player or none chosen).
constexpr int kMaxPatterns = 20;
std::span<const char* const> PatternsFor(int chosenPlayer);

// Sets PlayerPath from player k's program path and returns its default module
// directory (cleaned, possibly empty); a non-empty one becomes ModuleDirectory.
std::string ApplyPlayerChoice(int k);

class Players : public forms::Form {
 public:
  Players();

  void Form_Load() override;

  // Browser and queue.
  void FillFileList();
  void Dir1_Change();
  void Drive1_Change();
  void List1_DblClick();
  void List1_KeyDown(int& KeyCode, int Shift);
  void List2_DblClick();
  void List2_KeyDown(int& KeyCode, int Shift);

  // Player choice and playing.
  void Option1_Click(int Index);
  void Command1_Click(int Index);
  void Command2_Click();

  // Commands.
  void Command3_Click();
  void Command4_Click();
  void mnuPrompt_Click();
  void mnuExit_Click();
  void mnuOtherLocate_Click();
  void mnuInitialize_Click();
  void mnuCheckDRAM_Click();
  void mnuAbout_Click();
  void mnuModuleInfo_Click();

  // The controls by their designer names.
  forms::OptionButton& Option1(int i) const { return get<forms::OptionButton>("Option1", i); }
  forms::CommandButton& Command1(int i) const { return get<forms::CommandButton>("Command1", i); }
  forms::DriveList& Drive1() const { return get<forms::DriveList>("Drive1"); }
  forms::DirList& Dir1() const { return get<forms::DirList>("Dir1"); }
  forms::ListBox& List1() const { return get<forms::ListBox>("List1"); }
  forms::ListBox& List2() const { return get<forms::ListBox>("List2"); }
  forms::Label& Label1() const { return get<forms::Label>("Label1"); }

 private:
  void PlayOneFile();
  void PlayQueueWithDmp();
  void QueueHighlightedFile();
  // The module information of the highlighted entry of the file list, or of
  // the queue list when it has the focus.
  void ShowModuleInfo(bool ofQueue);
  // Moves the browser to d, or to the current directory with a message when d
  // does not exist; the drive list follows without running Drive1_Change.
  void MoveBrowserTo(std::string d);
  std::string Dir1PathWithBackslash() const;
  // The PlayQueue entry List2's first line names.
  int FirstListedQueueEntry() const;
  void RunCardUtility(config::Field pathField, const std::string& switches, const std::string& missing);
};

}  // namespace screens
