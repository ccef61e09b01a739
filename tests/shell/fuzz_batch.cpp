// Fuzzes the batch interpreter: arbitrary bytes as a batch file on a temporary
// drive, run with program execution off and a cap on lines (GOTO loops).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos.h"
#include "platform/shell/shell.h"

namespace {

namespace fs = std::filesystem;

struct Drive {
  fs::path root;
  Drive() {
    // In memory where the machine has it: the target writes a file per input.
    std::string tmpl = fs::is_directory("/dev/shm") ? "/dev/shm/qorm-fuzz-XXXXXX"
                                                    : "/tmp/qorm-fuzz-XXXXXX";
    root = mkdtemp(tmpl.data());
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDOUT_FILENO);  // the interpreter's output is not looked at
    dup2(null, STDIN_FILENO);   // questions and PAUSE read an empty input
    close(null);
  }
  ~Drive() {
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(root, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Drive drive;
  static int runs = 0;
  if (runs++ % 1000 == 0) {  // now and then, a fresh tree (files made by > pile up)
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(drive.root / "c", ec);
    fs::create_directories(drive.root / "c" / "SUB");
    dos::configureDrives("C=" + (drive.root / "c").string());
  }
  std::ofstream(drive.root / "c" / "FUZZ.BAT", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  dos::setCurrentDrive('C');
  dos::changeDir("C:\\");
  unsetenv("PROMPT");

  shell::Options options;
  options.runPrograms = false;
  options.lineLimit = 50;
  shell::Interpreter interpreter(options);
  interpreter.runLine("FUZZ.BAT a b");
  return 0;
}
