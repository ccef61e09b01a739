/*
 * Sorts a program file by how it can run here and words the refusal for kinds that cannot.
 * classifyHostFile takes up to four bytes and the execute permission from the host file and passes
 * them to classifyProgram, which opens nothing and decides by the order of its tests.
 * cannotRunText turns the resulting kind into a message.
 */
#include "platform/run/run.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/dos/names.h"

namespace run {
namespace {

std::string extensionOf(std::string_view name) {
  // Directories are cut off first: in C:\A.B\PROG the dot is the directory's, so the extension is
  // empty.
  std::size_t sep = name.find_last_of("\\:/");
  std::string_view last = sep == std::string_view::npos ? name : name.substr(sep + 1);
  std::size_t dot = last.rfind('.');
  return dot == std::string_view::npos ? std::string() : dos::names::upper(last.substr(dot + 1));
}

bool isHostExecutableFormat(std::string_view head) {
  // The literal is split because \x7f would otherwise take the E as another hex digit.
  return head.substr(0, 2) == "#!" || head.substr(0, 4) ==
                                          "\x7f"
                                          "ELF";
}

bool hasDosExeSignature(std::string_view head) {
  std::string_view sig = head.substr(0, 2);
  return sig == "MZ" || sig == "ZM";
}

}  // namespace

ProgramKind classifyProgram(std::string_view name, std::string_view head, bool executable) {
  const std::string ext = extensionOf(name);
  // Tested before the content, so a .BAT starting with #! stays a batch file.
  if (ext == "BAT") return ProgramKind::kBatch;
  if (isHostExecutableFormat(head))
    return executable ? ProgramKind::kHost : ProgramKind::kNoExecuteBit;
  // DOS knows no execute bit: a DOS program copied without one still runs.
  if (ext == "EXE" && hasDosExeSignature(head)) return ProgramKind::kDos;
  if (ext == "COM" && !head.empty()) return ProgramKind::kDos;
  return ProgramKind::kNotRunnable;
}

ProgramKind classifyHostFile(std::string_view dosName, const std::string& hostPath) {
  char head[4] = {};
  ssize_t n = 0;
  // O_NONBLOCK keeps open from waiting for a writer on a FIFO.
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    n = read(fd, head, sizeof head);
    close(fd);
  }
  // After a failed open or read head is empty, and only a .BAT name still counts as runnable.
  std::string_view bytes(head, n > 0 ? static_cast<std::size_t>(n) : 0);
  return classifyProgram(dosName, bytes, access(hostPath.c_str(), X_OK) == 0);
}

std::optional<std::string> cannotRunText(ProgramKind kind, const std::string& dosPath) {
  switch (kind) {
    case ProgramKind::kNoExecuteBit:
      return "Cannot run " + dosPath + ": the host file is not marked executable (chmod +x)";
    case ProgramKind::kNotRunnable:
      return "Cannot run " + dosPath + ": it is not a program this host can run";
    default:
      return std::nullopt;
  }
}

}  // namespace run
