// The launcher: every external program runs through here, either swapped (the
// program waits while the command runs) or by the batch-file restart (the
// program ends and the interpreter runs Q$$.BAT, whose last line starts it
// again).
#include <cctype>
#include <string>
#include <vector>

#include "config/config.h"
#include "core/program_forms.h"
#include "core/launch_text.h"
#include "core/player_table.h"
#include "core/qormbas.h"
#include "platform/dos/dos.h"
#include "platform/swap/swap.h"
#include "util/util.h"

namespace core {
namespace {

using detail::Screen;

enum class SwapOutcome { kRan,
                         kRefused,
                         kFailed };

forms::Engine& Engine() { return forms::Engine::instance(); }

void PresentScreen() { Engine().presentScreen(); }

void SetSwapOptions(bool pause) {
  swap::SwapUseEms(1);
  swap::SwapUseXms(1);
  swap::SwapUseUmb(1);
  swap::SwapDisableReboot(1);
  swap::SwapPauseAfter(pause ? 1 : 0);
  swap::SwapRestoreDirectory(1);
  swap::SwapRestoreVideo(1);
}

void ShowRefusal() {
  auto& screen = Screen();
  screen.setColor(14, 0);
  screen.printLine(kRefusalText);
  screen.printLine("");
  screen.setColor(7, 0);
  screen.printLine(kContinuePrompt);
  forms::Engine::instance().waitKey();
}

void ShowSwapError(int major, int minor) {
  auto& screen = Screen();
  screen.clear();
  screen.print(kMinorErrorLabel);
  screen.nextZone();
  screen.printLine(PrintedNumber(minor));
  screen.printLine(MajorErrorText(major));
  forms::Engine::instance().waitKey();
}

SwapOutcome RunSwapped(const std::string& command, bool pause) {
  auto& screen = Screen();
  screen.setColor(7, 0);
  screen.clear();
  swap::SwapSetProgramId(kProgramId);
  if (swap::SwapIsProgramActive(kProgramId)) {
    ShowRefusal();
    return SwapOutcome::kRefused;
  }
  if (command.empty()) {
    screen.printLine(DosPromptBanner());
    screen.showCursor(true);
    swap::SwapAddEnvironment(kPromptEnvironment);
  }
  SetSwapOptions(pause);
  PresentScreen();
  swap::SwapRunCommand(command, 0, "", dos::currentPath());
  const int major = swap::SwapMajorError();
  if (major == 0) return SwapOutcome::kRan;
  ShowSwapError(major, swap::SwapMinorError());
  return SwapOutcome::kFailed;
}

// Hides the caller's form and clears the screen before a swapped run; the
// caller shows its form again afterwards.
template <class F>
SwapOutcome RunFromForm(const std::string& command) {
  detail::HideIfLoaded<F>();
  Screen().clear();
  return RunSwapped(command, false);
}

// Writes Q$$.BAT for the restart; false, after the message, when it cannot.
// Nothing half-written is left: a user typing its name would run part of it.
bool WriteRestartBatch(const std::string& p, const std::string& arguments) {
  const auto lines = PaddedToRestartLength(BatchFileLines(p, arguments, dos::currentPath()));
  if (!lines) {
    forms::MsgBox("Could not write " + BatchName + ": the command line is too long");
    return false;
  }
  DeleteIfExists(BatchName);
  const dos::Status st = WriteTextLines(BatchName, *lines);
  if (st.ok()) return true;
  ReportWriteFailure(st, BatchName);
  DeleteIfExists(BatchName);
  return false;
}

// The restart batch changes to the program's drive and directory before it
// runs it, and takes both from the path: a path relative to the current
// directory or drive ("SBOS.BAT", "C:SBOS.BAT", "\SBOS.BAT") would send it
// elsewhere. A full path stays exactly as it is.
std::string FullProgramPath(const std::string& p) {
  const bool full = p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && p[2] == '\\';
  if (full) return p;
  return dos::fullPath(p).value_or(p);
}

}  // namespace

void SwapRun(std::string command, bool pause) { RunSwapped(command, pause); }

void RunPlayer(std::string program, std::string arguments) {
  std::string p = Clean(program);
  if (p.empty()) {
    forms::MsgBox(kNoPlayerMessage);
    return;
  }
  CheckFile(p);
  const int chosen = config::Config().chosenPlayer();
  const std::optional<config::Field> switches =
      chosen >= 0 && chosen < kPlayerCount ? PlayerTable(chosen).switchesField : std::nullopt;
  const std::string command = switches
                                  ? CommandWithSwitches(p, util::TrimBlanks(config::Config().read(*switches)), arguments)
                                  : p + " " + arguments;
  RunFromForm<screens::Players>(command);
  detail::ShowIfLoaded<screens::Players>();
}

void RunFromEmulators(std::string program, std::string arguments, bool wait) {
  const std::string p = Clean(program);
  if (p.empty()) return;
  CheckFile(p);
  const SwapOutcome outcome = RunFromForm<screens::Qorm>(p + " " + arguments);
  // A program that failed has had its key prompt already.
  if (wait && !(outcome == SwapOutcome::kRan && swap::SwapWaitedForKey())) {
    auto& screen = Screen();
    screen.printLine("");
    screen.printLine(kReturnPrompt);
    if (outcome == SwapOutcome::kRan) {
      // The prompt follows the program's output on the terminal, as on DOS.
      Engine().writeThrough(std::string("\n") + kReturnPrompt + "\n");
      // After a child ran, the terminal still shows its output; a wait through
      // the forms would repaint the text screen over it.
      Engine().waitKeyKeepingTerminal();
    } else {
      forms::Engine::instance().waitKey();
    }
  }
  // The emulators screen leaves a margin of the bare screen: what the run
  // printed there must not stay around it.
  Screen().clear();
  detail::ShowIfLoaded<screens::Qorm>();
}

void DosPrompt() {
  RunFromForm<screens::Players>("");
  detail::ShowIfLoaded<screens::Players>();
}

void RunBatchAndRestart(std::string program, std::string arguments) {
  const std::string p = Clean(program);
  if (p.empty()) return;
  CheckFile(p);
  // The batch file is written while the caller's screen still shows: when it
  // cannot be, the message shows over it and the program goes on there.
  if (!WriteRestartBatch(FullProgramPath(p), arguments)) return;
  forms::Engine::instance().hideAll();
  detail::UnloadIfLoaded<screens::Qorm>();
  detail::UnloadIfLoaded<screens::Players>();
  Screen().clear();
  util::StuffKeys(BatchName + "\r");
  PresentScreen();
  EndProgram();
}

}  // namespace core
