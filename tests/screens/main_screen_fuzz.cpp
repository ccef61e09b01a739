// Random keys, presses, releases, drags, wheel turns and pastes into the main screen, run
// headless on a small drive tree, with whatever dialogs and screens they
// reach. The engine must never crash, and whenever it waits for input the
// active form, if it has any tab stop, has the focus on one of its own
// controls. Programs are never run (the swap kernel only records), and the
// program's end ends the input instead of the process.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "config/config.h"
#include "core/qormbas.h"
#include "platform/dos/dos.h"
#include "platform/forms/headless.h"
#include "platform/swap/swap.h"
#include "platform/terminal/key_decoder.h"
#include "screens/players.h"

namespace {

namespace fs = std::filesystem;

struct InputEnded {};    // the input is used up while the engine waits
struct ProgramEnded {};  // ExitProgram or the restart ended the run

constexpr int kF4 = term::kKeyF1 + 3, kF10 = term::kKeyF1 + 9, kAltAlone = 18;
// clang-format off
constexpr int kKeys[] = {
    term::kKeyReturn, term::kKeyEscape, term::kKeySpace, term::kKeyTab,    term::kKeyUp,     term::kKeyDown,
    term::kKeyLeft,   term::kKeyRight,  term::kKeyPageUp, term::kKeyPageDown, term::kKeyHome, term::kKeyEnd,
    term::kKeyInsert, term::kKeyDelete, term::kKeyBack,   kF4,              kF10,             kAltAlone,
};
// clang-format on
constexpr int kShifts[] = {0, term::kShift, term::kCtrl, term::kAlt};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "main_screen_fuzz: %s\n", what);
  std::abort();
}

// The focus rule the engine keeps whenever it waits for input.
void checkFocus() {
  forms::Engine& engine = forms::Engine::instance();
  if (engine.allHidden()) return;
  forms::Form* f = engine.activeForm();
  if (!f) return;
  bool anyStop = false;
  for (const auto& c : f->controls()) anyStop = anyStop || (c->TabIndex() > 0 && c->isTabStop());
  if (!anyStop) return;
  forms::Control* focused = f->focused();
  if (!focused) fail("the active form has tab stops but no focus");
  if (&focused->form() != f) fail("the focus is on another form's control");
}

// Events made from the input's bytes, checked before each is handed out.
class FuzzConsole : public forms::HeadlessConsole {
 public:
  FuzzConsole(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  std::optional<term::Event> waitEvent(int timeoutMs) override {
    if (timeoutMs >= 0) return forms::HeadlessConsole::waitEvent(timeoutMs);
    checkFocus();
    if (pos_ >= size_) throw InputEnded{};
    return next();
  }

 private:
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

  term::Event next() {
    const uint8_t op = byte();
    switch (op % 8) {
      case 0:
      case 1:
      case 2: {
        const int key = kKeys[byte() % std::size(kKeys)];
        const int shift = kShifts[(op >> 3) % std::size(kShifts)];
        const uint8_t ch = (key == term::kKeyReturn || key == term::kKeyEscape || key == term::kKeySpace ||
                            key == term::kKeyTab || key == term::kKeyBack) &&
                                   shift == 0
                               ? static_cast<uint8_t>(key)
                               : 0;
        return term::KeyEvent{key, shift, ch};
      }
      case 3: {  // Alt or Ctrl with a letter or digit: hot keys, menus, shortcuts
        const uint8_t b = byte();
        const int key = b % 36 < 26 ? 'A' + b % 36 : '0' + b % 36 - 26;
        return term::KeyEvent{key, (op & 8) ? term::kCtrl : term::kAlt, 0};
      }
      case 4: return term::keyForByte(byte());  // a typed character
      case 5:
      case 6: {
        const int col = byte() % screen::kCols, row = byte() % screen::kRows;
        using Mouse = term::MouseEvent;
        const Mouse::Kind kind = op % 8 == 6 ? ((op & 8) ? Mouse::kWheelUp : Mouse::kWheelDown)
                                 : (op & 16) ? Mouse::kRelease
                                 : (op & 32) ? Mouse::kMove
                                             : Mouse::kPress;
        return Mouse{kind, (op >> 5) % 3 == 2 ? 2 : 0, col, row, 0, (op & 8) != 0};
      }
      default: {
        std::string text;
        for (int n = byte() % 8; n > 0; --n) text.push_back(static_cast<char>(byte()));
        return term::PasteEvent{text};
      }
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

fs::path& treeRoot() {
  static fs::path root;
  return root;
}

// A drive C: with the program's files, a few modules and directories.
void makeDriveTreeOnce() {
  if (!treeRoot().empty()) return;
  // In memory where there is such a place: every input saves QORM.DAT, and a
  // disk's sync would take most of the time.
  std::string pattern = (fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/qorm-forms-fuzz-XXXXXX");
  if (!mkdtemp(pattern.data())) fail("no temporary directory");
  const fs::path root = treeRoot() = pattern.c_str();
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(treeRoot(), ignored);
  });
  for (const char* dir : {"QORM", "MODS/OLD", "MODS/NEW", "GUS"}) fs::create_directories(root / dir);
  std::string image = {'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
  image.append(4000, '\x1F');
  for (const char* name : {"QORM/QORM1.DAT", "QORM/QORM4.DAT"}) std::ofstream(root / name, std::ios::binary) << image;
  for (const char* name : {"MODS/A.MOD", "MODS/B.S3M", "MODS/C.669", "MODS/OLD/D.MOD", "MODS/NEW/E.MID"})
    std::ofstream(root / name) << "x";
  if (!dos::configureDrives("C=" + root.string()).ok() || !dos::setCurrentDrive('C').ok())
    fail("the drive map cannot be set up");
  swap::setRunHook([](const swap::RunRequest&) { return swap::RunResult{}; });
  core::SetEndProgramHook([] { throw ProgramEnded{}; });
}

// Every input starts from the same QORM.DAT: DMP chosen, its modules in C:\MODS.
void writeConfig() {
  config::ConfigRecord record;
  record.store(config::DmpDefaultDir, "C:\\MODS");
  record.setChosenPlayer(0);
  std::ofstream(treeRoot() / "QORM" / "QORM.DAT", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(record.bytes), config::kRecordLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  makeDriveTreeOnce();
  if (!dos::setCurrentDrive('C').ok() || !dos::changeDir("C:\\QORM").ok()) fail("C:\\QORM is gone");
  writeConfig();
  forms::HeadlessSession session;
  FuzzConsole console(data, size);
  term::setConsole(&console);
  config::Config() = config::ConfigRecord{};
  core::QueueCount = 0;
  try {
    forms::Get<screens::Players>().Show();
    forms::Engine::instance().run();
  } catch (const InputEnded&) {
  } catch (const ProgramEnded&) {
  }
  forms::Engine::instance().reset();
  term::setConsole(&session.console);
  return 0;
}
