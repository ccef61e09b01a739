#pragma once
// File arguments of the internal commands, expanded through the DOS layer in
// one way for all of them: 8.3 names and aliases, wildcards in the last part,
// attribute masks; names as DOS echoes them; DOS's renaming templates.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace shell::detail {

// Files a command acts on: not hidden, not system, no directories.
constexpr uint8_t kPlainFiles = dos::kReadOnly | dos::kArchive;

struct FileArg {
  std::string typedDir;  // as typed up to its last '\' or ':' ("C:\MODS\", "D:", "")
  std::string name;      // the last part ("*.MOD"), may be empty
};
FileArg splitFileArg(std::string_view arg);

struct FoundFile {
  std::string shown;    // the typed directory (upper case) and the DOS name
  std::string dosPath;  // the full DOS path
  dos::DirEntry entry;
};

bool hasWildcards(std::string_view s);
// The full DOS path of a directory as typed ("" is the current one).
std::optional<std::string> fullDirOf(std::string_view typedDir);
// An existing directory (the root of a drive counts).
bool isDirectory(std::string_view dosPath);

// A device that swallows output and reads as empty, as DOS finds it: NUL or
// a port or printer (PRN, AUX, COMn, LPTn, CLOCK$), with any extension, in any
// existing directory. So "IF EXIST C:\DIR\NUL" tests for a directory, and
// output sent to C:\DIR\PRN goes nowhere instead of into a file of that name.
bool namesNulDevice(std::string_view arg);

// The entries arg names; nothing found is not an error, a missing directory
// (kPathNotFound) or drive (kInvalidDrive) is.
dos::Status expandFiles(std::string_view arg, uint8_t mask, std::vector<FoundFile>& out);

// A name made from a template as DOS makes it: where the template has '?'
// (or a '*' standing for the rest of its field) the name's own character
// stays ("SONG.MOD" and "*.BAK" give "SONG.BAK"); blanks are dropped.
std::string applyTemplate(std::string_view name, std::string_view tmpl);

// The words of a command tail and its switches ("/Y", "/-Y", "/A:H"), which
// may also stand right after a word ("A.TXT/Y").
struct Words {
  std::vector<std::string> words;
  std::vector<std::string> switches;  // upper case, without the '/'
  bool has(std::string_view sw) const;
};
Words splitArgs(std::string_view tail);

// The volume serial number DOS would show for a drive ("1A2B-3C4D"), made
// from its root's host identity so it stays the same from run to run.
std::string volumeSerial(char drive);
// Bytes free on a drive's host file system.
uint64_t bytesFree(char drive);

// A DOS message for a failed lookup of a file argument.
std::string lookupMessage(const dos::Status& st);

}  // namespace shell::detail
