#pragma once
// MS-DOS file services on host directories: a drive map (letters on host
// directories), a current directory per drive, DOS paths, 8.3 names with stable
// aliases for host names DOS could not show, wildcard search with attribute
// masks, and the few kinds of file the program writes.
//
// The state is process-wide, like the DOS kernel's. The host process's working
// directory follows the current DOS directory of the current drive, so relative
// host paths (QORM.DAT, Q$$.BAT) land in the same place.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/non_copyable.h"

namespace dos {

enum Attr : uint8_t {
  kReadOnly = 0x01,
  kHidden = 0x02,
  kSystem = 0x04,
  kVolume = 0x08,
  kDirectory = 0x10,
  kArchive = 0x20,
};

// DOS error codes used as results.
enum Error : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kInvalidDrive = 15,
  kNoMoreFiles = 18,
  kNotReady = 21,
  kWriteFault = 29,
  kReadFault = 30,
  kGeneralFailure = 31,
  kCannotMake = 82,
};

// The result of an operation: a DOS error code and, where the host gave one,
// the host's errno, so a message can name the system's reason.
struct Status {
  int code = kOk;
  int hostErrno = 0;
  bool ok() const { return code == kOk; }
  std::string reason() const;  // "Access denied (Permission denied)"
};

struct DirEntry {
  std::string name;  // the DOS 8.3 name, upper case ("SONG.MOD", "LONGNA~1.MOD")
  uint8_t attr = 0;
  uint64_t size = 0;
  std::string hostPath;  // absolute host path of the entry
  // The host entry is a symbolic link (followed for attr and size). A walk
  // over a drive should not descend through a linked directory.
  bool isLink = false;
};

// --- Drives -----------------------------------------------------------------
// map: "C=/;D=/home/ann/music". Replaces the map and resets current dirs to
// the roots; the current drive becomes C: (or the lowest mapped one). The host
// working directory is left alone until the current drive or directory is set
// (startAtHostCwd, setCurrentDrive, changeDir). A malformed map changes nothing.
Status configureDrives(std::string_view map);
// From QORM_DRIVES, or "C=/" when unset.
Status configureFromEnvironment();
// What makes a map unusable, in one line for the user ("the drive map
// (QORM_DRIVES) names drive C: twice"); nothing for a usable map. A map that
// names a letter twice is refused: which root was meant cannot be known.
std::optional<std::string> driveMapFault(std::string_view map);
std::optional<std::string> environmentDriveMapFault();  // of QORM_DRIVES
bool isMapped(char drive);
bool isReady(char drive);           // mapped and its host directory exists
int lastDrive();                    // highest mapped letter's number (C: = 3), 0 if none
std::vector<char> mappedDrives();   // upper-case letters in order
std::string driveRoot(char drive);  // host directory of a drive, "" if unmapped

// --- Current drive and directories -------------------------------------------
char currentDrive();  // 'C'
Status setCurrentDrive(char drive);
// "\" followed by the drive's current directory ("\" at the root); 0 = current drive.
std::optional<std::string> currentDir(char drive = 0);
// Drive, colon and full path as DOS reports it: "C:\QORM", "D:\".
std::string currentPath();
Status changeDir(std::string_view dosPath);  // on the drive the path names
// Sets the current drive and directory from the host's working directory.
// Fails with kPathNotFound when it lies outside every drive.
Status startAtHostCwd();
// Both of the above, as every process of a session starts: nothing when done,
// otherwise one line saying what is wrong ("the current directory /x lies
// outside every drive (QORM_DRIVES)").
std::optional<std::string> startFromEnvironment();

// --- Programs on the host ------------------------------------------------------
// The directories of the host's PATH, in order (relative ones left out).
std::vector<std::string> hostProgramPath();
// A regular file the user may execute.
bool isHostProgram(const std::string& hostPath);
// The DOS path of an existing host file: its directory as the drive map shows
// it and the file's own name there (a link named, not its target). Nothing
// when no drive reaches it.
std::optional<std::string> dosPathOfHostFile(const std::string& hostPath);

// --- The start directory ------------------------------------------------------
// Where QORM keeps QORM.DAT, its screen images and Q$$.BAT: the host's current
// directory when it holds a QORM.DAT or the user asks for it (qorm --here);
// otherwise one directory per user, so that QORM started anywhere finds the
// same settings: QORM_HOME, else $XDG_DATA_HOME/qorm, else ~/.local/share/qorm.
struct StartInputs {
  std::string cwd;
  bool cwdHoldsConfig = false;
  bool here = false;
  std::string qormHome, xdgDataHome, home;  // the variables' values, "" when unset
};
struct StartChoice {
  std::string hostDir;
  std::string from;  // the variable the per-user directory comes from; "" for the current directory
};
StartChoice chooseStartDirectory(const StartInputs& in);
// Chooses from the host's current directory and environment, makes the
// per-user directory on first use and moves the host's working directory
// there (configuring the drive map to check that a drive reaches it).
// Nothing when done, otherwise one line saying what is wrong.
std::optional<std::string> enterStartDirectory(bool here);
// The DOS path of the directory the user started QORM in, when the session
// moved to the per-user directory and a drive reaches it; "" otherwise.
std::string launchDirectory();

// --- Paths ------------------------------------------------------------------
// The canonical absolute form of a DOS path ("c:mods\..\x" -> "C:\QORM\X"),
// without checking that it exists. Nothing for an invalid drive or syntax.
std::optional<std::string> fullPath(std::string_view dosPath);
// The host path of an existing entry (names and aliases resolved case-insensitively).
std::optional<std::string> toHost(std::string_view dosPath);
// The host path a new entry would get: the parent must exist; an existing entry
// is resolved as toHost does.
std::optional<std::string> toHostForCreate(std::string_view dosPath);
// The DOS path of a host path (on the drive whose root is its longest prefix).
std::optional<std::string> fromHost(std::string_view hostPath);

// --- Names ------------------------------------------------------------------
bool isValid83(std::string_view name);
// DOS wildcard match of an 8.3 name against a pattern (FCB style, case-insensitive).
bool matchWildcard(std::string_view pattern, std::string_view name);

// --- Search -----------------------------------------------------------------
// All entries matching pattern (a DOS path whose last part may hold wildcards)
// whose directory/hidden/system bits are allowed by attrMask, sorted by name.
// An empty result is not an error; a missing directory is kPathNotFound.
Status find(std::string_view pattern, uint8_t attrMask, std::vector<DirEntry>& out);

struct FindData {
  DirEntry entry;                 // the current match
  std::vector<DirEntry> matches;  // internal
  size_t next = 0;                // internal
};
Status findFirst(std::string_view pattern, uint8_t attrMask, FindData& data);  // kNoMoreFiles when none
Status findNext(FindData& data);

// Counting and name-only reading, for callers that need no sizes or
// read-only bits: no host call per entry beyond the (cached) directory read.
Status count(std::string_view pattern, uint8_t attrMask, size_t& n);
Status findNames(std::string_view pattern, uint8_t attrMask, std::vector<std::string>& names);
// Entries with name, hostPath, isLink and the directory and hidden bits only
// (size 0, no read-only or archive bits).
Status findBrief(std::string_view pattern, uint8_t attrMask, std::vector<DirEntry>& out);

// The names of the subdirectories matching pattern (hidden and system ones
// too), without "." and "..", and without linked ones when skipLinks.
Status findSubdirs(std::string_view pattern, bool skipLinks, std::vector<std::string>& names);

// The names matching each of several patterns (wildcards in the last part
// only) in the one directory dosDir names ("C:\MODS\", "" for the current
// one), from one pass over its listing: visit(i, name) gets patterns[0]'s
// matches in DOS name order (as findNames gives them), then patterns[1]'s, and
// so on; a name two patterns match comes twice.
Status findNamesEach(std::string_view dosDir, std::span<const std::string_view> patterns, uint8_t attrMask,
                     const std::function<void(size_t, std::string_view)>& visit);

// How many times a directory was read from the host (for tests and benchmarks).
uint64_t hostDirectoryReads();
// How many wildcard searches went through a directory's listing, read afresh
// or kept (for tests: a kept listing costs no host read, yet every search of
// it is work a screen may do once too often).
uint64_t wildcardSearches();

// --- Files ------------------------------------------------------------------
// The name itself goes (a link, never its file), from its directory checked
// to lie inside a drive; a read-only file stays, as on DOS.
Status deleteFile(std::string_view dosPath);
Status readFile(std::string_view dosPath, std::string& bytes);
// Writes bytes to a temporary file in the target's directory (through any
// symbolic link) with the target's owner, group and mode, and renames it over
// the target, so the target is never torn. Where no such temporary file can be
// made or renamed, and for a file with more than one link, the bytes are
// written over the file itself in one write and synced. A read-only file (no
// write bit, whoever saves) is refused with kAccessDenied.
Status replaceFile(std::string_view dosPath, std::string_view bytes);
// Removes the temporary files that saves killed midway left in the directory
// of the file dosPath names (only those names, and only of saves no longer running).
void removeSaveLeftovers(std::string_view dosPath);

// --- Changing the tree (the command interpreter's file commands) ------------
// Nothing written leaves the drive map. Every write is made relative to its
// directory, opened once and checked by its descriptor to lie inside a drive,
// without following a final symbolic link: a link is followed only to an
// existing entry inside the drives, hop by hop; one that leads nowhere is never
// made into a file (kCannotMake), one that leads out is refused (kAccessDenied),
// and one swapped in after the look-up is refused rather than followed.
// Reading through a link that leads out of the drives stays allowed.

// The devices DOS has in every directory, whatever the extension: NUL and the
// ports and printers nothing is attached to (PRN, AUX, COM1-COM4, LPT1-LPT3,
// CLOCK$, CONFIG$) swallow what is written and read as empty; CON is the console.
enum class Device { kNone,
                    kNull,
                    kConsole };
// The device a path names: its last name is a device name and its directory
// exists (or is the current one).
Device deviceNamed(std::string_view dosPath);

// A file to write (a redirection, a copy's destination, a file a DOS program
// made in DOSBox): found first and opened later, so a caller may ask before it
// overwrites; the directory checked by find is the one open writes in.
class WriteTarget : platform::NonCopyable {
 public:
  WriteTarget();
  ~WriteTarget();
  // kAccessDenied for a directory or a link out of the drives, kCannotMake
  // for a link that leads nowhere, kPathNotFound for a missing directory or a
  // new name that is no plain 8.3 name, kInvalidDrive, kNotReady.
  Status find(std::string_view dosPath);
  bool exists() const;                             // an existing file (a device is none)
  Device device() const;                           // a device name was found
  bool isFile(const std::string& hostPath) const;  // the same host file
  // Opens the file for writing (and reading, where it may be read), truncated
  // or kept as it is for an append; a new file is created. A device gives its
  // host device. The descriptor belongs to the caller.
  Status open(bool truncate, int& fd);
  // Removes the file open created, while that name still holds it.
  void removeCreated();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The whole of a file written at dosPath as WriteTarget finds and opens it
// (for files a program made elsewhere and that belong in a drive).
Status writeWholeFile(std::string_view dosPath, std::string_view bytes);

Status makeDir(std::string_view dosPath);    // kAccessDenied when it exists
Status removeDir(std::string_view dosPath);  // kAccessDenied when not empty
Status eraseFile(std::string_view dosPath);  // deleteFile (which every delete is checked as)
// Renames an entry within its directory; newName is a plain 8.3 name.
// kAccessDenied when newName is taken (by another entry) or invalid.
Status renameEntry(std::string_view dosPath, std::string_view newName);
// The 8.3 form DOS makes of a typed name: the base cut to 8 characters, the
// extension to 3 ("LONGNAME.TEXT" -> "LONGNAME.TEX"), upper case.
std::string truncateTo83(std::string_view name);

// A text file written line by line, each line ended by CR LF: the program's
// own scratch files (the restart batch file, the queue list), which it makes
// and reads back. So that they are never written through a symbolic link,
// create removes a link standing at the name and makes the file anew.
class TextFile : platform::NonCopyable {
 public:
  TextFile() = default;
  ~TextFile();
  Status create(std::string_view dosPath);  // truncates an existing file
  Status writeLine(std::string_view line);
  Status close();

 private:
  int fd_ = -1;
  Status status_;
};

// An existing regular file open for reading at any offset. Anything else (a
// device, a FIFO) is refused with kAccessDenied without being waited on, so
// a reader of outside files never blocks.
class FileReader : platform::NonCopyable {
 public:
  FileReader() = default;
  ~FileReader();
  Status open(std::string_view dosPath);
  uint64_t size() const { return size_; }
  // Up to n bytes from offset: fewer at the end of the file, none past it or
  // after a read error.
  size_t readAt(uint64_t offset, char* out, size_t n) const;

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
};

// A random-access file of fixed-length records, numbered from 1.
class RecordFile : platform::NonCopyable {
 public:
  RecordFile() = default;
  ~RecordFile();
  Status open(std::string_view dosPath, size_t recordLength);  // created empty when missing
  Status read(int record, uint8_t* out);                       // bytes past the end read as zero
  Status write(int record, const uint8_t* data);
  Status close();

 private:
  int fd_ = -1;
  size_t length_ = 0;
};

}  // namespace dos

namespace dos {

// --- The program's own files --------------------------------------------------
// QORM1.DAT and QORM4.DAT belong in the start directory, as the program expects
// them there; an installed QORM also ships read-only copies in its data
// directory (QORM_DATADIR, which the session sets from where it is installed).
// These read a program file from the current directory, or the installed copy
// when the current directory has none: a copy of the user's own always wins.
bool programFileExists(std::string_view name);
Status readProgramFile(std::string_view name, std::string& bytes);

}  // namespace dos
