#pragma once
// The emulators screen: loads and unloads MEGA-EM, UltraMID and SBOS. The
// MEGA-EM buttons run their programs swapped and the screen comes back; the
// UltraMID and SBOS buttons end the program through the restart batch, which
// runs the emulator and starts the program again at the main screen.
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "platform/forms/forms.h"

namespace screens {

// The screen's three button arrays: Command1 (MEGA-EM), Command2 (UltraMID),
// Command3 (SBOS).
enum class EmulatorGroup { kMegaEm = 1,
                           kUltraMid = 2,
                           kSbos = 3 };

// How a program reaches the launcher.
enum class EmulatorLaunch {
  kSwapped,  // RunFromEmulators: the screen hides and comes back
  kRestart,  // RunBatchAndRestart: the program ends and starts again
};

// One program a button hands to the launcher.
struct EmulatorStep {
  EmulatorLaunch launch;
  std::string program;  // the stored path, cleaned; empty when never set
  std::string arguments;
  bool wait = false;  // the key prompt after a swapped run
  bool operator==(const EmulatorStep&) const = default;
};

// What button index of a group hands to the launcher, in order, from the
// record's program paths and the text of the volume box (both cleaned).
// An unknown button gives nothing.
std::vector<EmulatorStep> EmulatorSteps(EmulatorGroup group, int index, const config::ConfigRecord& record,
                                        std::string_view volume);

// The form: 76 x 20, caption "Emulators", black on cyan; no setting made here
// is kept (the volume box starts with "120" at every load).
class Qorm : public forms::Form {
 public:
  Qorm();

  void Form_Load() override;
  void Command1_Click(int Index);  // MEGA-EM
  void Command2_Click(int Index);  // UltraMID
  void Command3_Click(int Index);  // SBOS
  void Command4_Click();           // E&xit QORM
  void Command5_Click();           // &Return to Players

  forms::CommandButton& Command1(int i) const { return get<forms::CommandButton>("Command1", i); }  // the MEGA-EM buttons: Unload, MT-32, SCC-1
  forms::CommandButton& Command2(int i) const { return get<forms::CommandButton>("Command2", i); }  // the UltraMID buttons: Unload, Load Cached, Load Not Cached
  forms::CommandButton& Command3(int i) const { return get<forms::CommandButton>("Command3", i); }  // the SBOS buttons: Unload, Load Default
  forms::TextBox& Text1() const { return get<forms::TextBox>("Text1"); }                            // "&Volume:", UltraMID's volume

 private:
  static void RunSteps(const std::vector<EmulatorStep>& steps);
};

}  // namespace screens
