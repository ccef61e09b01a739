#pragma once
// The main screen: the choice of player, the module browser with its play
// queue, the Play command and the menus that reach the rest of the program.
#include <span>
#include <string>

#include "config/config.h"
#include "core/player_table.h"
#include "platform/forms/forms.h"

namespace screens {

// The nine players (core/player_table.h), under the names the screens use.
using core::kPlayerCount;
using core::PlayerInfo;
using core::PlayerTable;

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
  void List1_DblClick();  // plays the file at once
  void List1_KeyDown(int& KeyCode, int Shift);
  void List2_DblClick();                        // plays the queue's first entry and takes it off
  void List2_KeyDown(int& KeyCode, int Shift);  // F3: the highlighted entry's module information

  // Player choice and playing.
  void Option1_Click(int Index);   // chooses player Index
  void Command1_Click(int Index);  // opens player Index's settings
  void Command2_Click();           // "&P l a y"

  // Commands.
  void Command3_Click();        // "&Go to Emulators"
  void Command4_Click();        // "E&xit QORM"
  void mnuPrompt_Click();       // File, "&DOS Command Prompt"
  void mnuExit_Click();         // File, "E&xit"
  void mnuOtherLocate_Click();  // Other, "&Locate Emulators/Players"
  void mnuOtherNative_Click();  // Other, "Locate &Native Players": the players found on this system offered
  void mnuInitialize_Click();   // Other, "&Initialize the Gravis UltraSound" (Ctrl+I): ULTRINIT
  void mnuCheckDRAM_Click();    // Other, "&Check UltraSound DRAM" (Ctrl+C): GUSDRAM
  void mnuKeys_Click();         // Help, "&Keys": F1's help
  void mnuAbout_Click();        // Help, "&About"
  void mnuModuleInfo_Click();   // File, "&Module Information" (F3 in the lists)

  // The controls by their designer names.
  forms::OptionButton& Option1(int i) const { return get<forms::OptionButton>("Option1", i); }      // "Choose Player": one option per player (core/player_table.h)
  forms::CommandButton& Command1(int i) const { return get<forms::CommandButton>("Command1", i); }  // "Setup Players": a Set button per player
  forms::DriveList& Drive1() const { return get<forms::DriveList>("Drive1"); }                      // the drive list
  forms::DirList& Dir1() const { return get<forms::DirList>("Dir1"); }                              // the directory list
  forms::ListBox& List1() const { return get<forms::ListBox>("List1"); }                            // the file list: the modules of the chosen player's kinds
  forms::ListBox& List2() const { return get<forms::ListBox>("List2"); }                            // the play queue
  forms::Label& Label1() const { return get<forms::Label>("Label1"); }                              // below the file list: the count of files listed

 private:
  // The locate dialog of a first start; after its search, the native players
  // on the drives and on the host's PATH are looked for and offered.
  void FirstStartSearch();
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
