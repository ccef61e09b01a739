// Stands in for the program in the session test: does what the program does
// around the batch-file restart. At start it deletes Q$$.BAT and counts its run
// in RUNS.TXT; on the first run it writes the restart batch for C:\EMU\EMU.EXE -F
// and leaves "Q$$.BAT" and Enter in the keyboard buffer; later runs leave
// Q$$.BAT holding one empty line, as the program's exit does.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/keyboard/keyboard_buffer.h"

int main() {
  std::filesystem::remove("Q$$.BAT");
  int runs = 0;
  std::ifstream("RUNS.TXT") >> runs;
  std::ofstream("RUNS.TXT") << ++runs;
  std::ofstream("PWD.TXT", std::ios::app) << std::filesystem::current_path().string() << "\n";
  std::ofstream batch("Q$$.BAT", std::ios::binary);
  if (runs == 1) {
    for (const char* line : {"@echo off", "cls", "C:", "CD\\EMU", "C:\\EMU\\EMU.EXE -F", "D:",
                             "CD\\QORM", "QORM.EXE /NOSCREEN"})
      batch << line << "\r\n";
    keyboard::pushText("Q$$.BAT\r");
  } else {
    batch << "\r\n";
  }
  return 0;
}
