#pragma once
// The swap kernel: runs a command line through the command interpreter in a
// child while the program waits, then gives the program its terminal, drive and
// directories back. Operations keep the kernel's names.
#include <functional>
#include <string>
#include <vector>

namespace swap {

int SwapSetProgramId(const std::string& id);
bool SwapIsProgramActive(const std::string& id);
int SwapAddEnvironment(const std::string& entry);  // for the next child only

void SwapUseEms(int on);
void SwapUseXms(int on);
void SwapUseUmb(int on);
void SwapDisableReboot(int on);
void SwapPauseAfter(int on);
void SwapRestoreDirectory(int on);
void SwapRestoreVideo(int on);

// Runs command (an empty one starts the interactive prompt). memory, startDir and
// swapDir are accepted as the kernel takes them. Returns the major error code.
int SwapRunCommand(const std::string& command, int memory, const std::string& startDir,
                   const std::string& swapDir);
int SwapMajorError();
int SwapMinorError();
// Whether the last run waited for a key after the command: the pause option,
// or a command that could not start or failed (a non-zero exit status, a
// signal other than Ctrl+C's), whose output stays with a line saying how it
// ended. A caller with a key prompt of its own then needs no second one.
bool SwapWaitedForKey();

// Test seam: when set, SwapRunCommand hands its request to the hook instead of
// running anything, and reports the hook's major and minor codes.
struct RunRequest {
  std::string command;
  std::vector<std::string> environment;  // entries added with SwapAddEnvironment
  bool pauseAfter = false;
  std::string swapDir;
};
struct RunResult {
  int major = 0;
  int minor = 0;
};
void setRunHook(std::function<RunResult(const RunRequest&)> hook);

}  // namespace swap
