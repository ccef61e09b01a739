// QORMBAS: the program-wide values, the file check, the orderly end and the
// screen images.
#include "core/qormbas.h"

#include <cstdlib>

#include "config/config.h"
#include "core/program_forms.h"
#include "core/screen_image.h"
#include "platform/dos/dos.h"
#include "util/util.h"

namespace core {

// The start-up sets these again; the same values here keep the routines
// sound if one runs before it.
std::string PlayerPath = " ";
std::string BatchName = "Q$$.BAT";
std::string JunkChars = JunkCharSet();
int SetPlayerIndex = 0;
std::string PlayQueue[kQueueSize + 1];
int QueueCount = 0;

void CheckFile(std::string name) {
  if (util::FileExists(name)) return;
  forms::MsgBox("Could not find file " + name);
  ExitProgram();
}

void CheckProgramFile(const std::string& name) {
  if (dos::programFileExists(name)) return;
  forms::MsgBox("Could not find file " + name);
  ExitProgram();
}

void ExitProgram() {
  // A record that was never loaded nor changed is all zero: writing it would
  // wipe the stored settings.
  if (config::configIsLive()) SaveConfigReportingOnce();
  DeleteIfExists(BatchName);
  // One empty line: the interpreter that started this run finds nothing more
  // to do in it.
  ReportWriteFailure(WriteTextLines(BatchName, {""}), BatchName);
  detail::UnloadIfLoaded<screens::Qorm>();
  detail::UnloadIfLoaded<screens::Players>();
  detail::Screen().clear();
  forms::Engine::instance().presentScreen();
  EndProgram();
}

namespace {
std::function<void()>& EndHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void SetEndProgramHook(std::function<void()> hook) { EndHook() = std::move(hook); }

void EndProgram() {
  if (EndHook()) EndHook()();
  // The terminal layer restores the terminal from its exit hook.
  std::exit(0);
}

ImageCheck CheckScreenImage(std::string_view bytes) {
  ImageCheck check;
  if (bytes.size() < kImageHeaderSize) {
    check.fault = "is shorter than its 7-byte header";
    return check;
  }
  if (static_cast<unsigned char>(bytes[0]) != kImageSignature) {
    check.fault = "has no screen image signature (FD)";
    return check;
  }
  check.n = static_cast<unsigned char>(bytes[5]) | (static_cast<size_t>(static_cast<unsigned char>(bytes[6])) << 8);
  const size_t present = bytes.size() - kImageHeaderSize;
  if (present < check.n)
    check.fault = "holds " + std::to_string(present) + " data bytes where its header says " + std::to_string(check.n);
  return check;
}

void ShowScreenImage(const std::string& fileName) {
  std::string bytes;
  const dos::Status st = dos::readProgramFile(fileName, bytes);
  if (!st.ok()) {
    forms::MsgBox("Could not read " + fileName + ": " + st.reason());
    ExitProgram();
  }
  const ImageCheck check = CheckScreenImage(bytes);
  if (!check.ok()) {
    forms::MsgBox("Screen image " + fileName + " " + check.fault + ".");
    ExitProgram();
  }
  auto& screen = detail::Screen();
  screen.copyBytes(reinterpret_cast<const uint8_t*>(bytes.data()) + kImageHeaderSize, check.n);
  // A picture: the cursor stays where it was, but a control's cursor left
  // blinking on it would be a stray mark.
  screen.showCursor(false);
  forms::Engine::instance().presentScreen();
}

void DeleteIfExists(const std::string& fileName) {
  if (util::FileExists(fileName)) dos::deleteFile(fileName);
}

dos::Status WriteTextLines(const std::string& fileName, const std::vector<std::string>& lines) {
  dos::TextFile file;
  dos::Status st = file.create(fileName);
  for (const auto& line : lines)
    if (st.ok()) st = file.writeLine(line);
  const dos::Status closed = file.close();
  return st.ok() ? closed : st;
}

void ReportWriteFailure(const dos::Status& status, const std::string& fileName) {
  if (!status.ok()) forms::MsgBox("Could not write " + fileName + ": " + status.reason());
}

}  // namespace core
