#pragma once
// The small helpers every screen uses: string cleaning, existence tests and
// the drive and directory helpers, on top of the DOS file services. Truth
// values are -1 (true) and 0 (false), as the screens compare them.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace util {

constexpr int kTrue = -1;
constexpr int kFalse = 0;
constexpr size_t kMaxStripped = 1025;

// text with every character of set removed; at most 1025 characters.
std::string StripChars(std::string_view text, std::string_view set);
// text without leading and trailing NUL, blank and tab characters.
std::string TrimBlanks(std::string_view text);
// NUL, backspace, blank and character 255: what cleaning removes from paths.
std::string MakeJunkChars();

// A file (not a directory) matches path; wildcards allowed, hidden and
// system files count, one trailing backslash is dropped. Errors give false.
int FileExists(std::string_view path);
// path names an existing directory; "\" and any "X:?" are tested as drive
// roots (true when the drive is ready).
int DirExists(std::string_view path);
// 0 when path became the current directory of its drive, -1 when not.
int ChangeDir(std::string_view path);
// Makes the drive named by the first letter current; an invalid one is ignored.
void SetDrive(std::string_view drive);
// "\" + the current directory of the drive named by the first letter (the
// current drive for ""); "" on error.
std::string CurDirOf(std::string_view drive);
// The number of logical drives (the highest mapped letter's number, C: = 3).
int DriveCount();

// Files (not directories) matching pattern; hidden and system ones count.
// 0 when none (and for an empty pattern), a negative DOS error code when the
// search itself failed (for example a directory that does not exist).
int FileCount(std::string_view pattern);
// The same count, with the names (8.3, unpadded, in search order) from the
// same directory read.
int FileList(std::string_view pattern, std::vector<std::string>& names);
// FileList for each of several patterns in the directory dir ("C:\MODS\"),
// from one search: add gets the first pattern's names, then the second's, and
// so on. The total count, or a negative DOS error code when the search failed.
int FileListEach(std::string_view dir, std::span<const char* const> patterns,
                 const std::function<void(std::string_view)>& add);
// Subdirectories matching pattern, hidden ones included, names beginning
// with "." left out. With skipLinks, directories reached through a symbolic
// link are left out too (a walk over a drive must not loop through them).
int SubdirCount(std::string_view pattern, bool skipLinks = false);
// Their names, padded with blanks to 12 characters; the count, or a negative
// DOS error code.
int SubdirList(std::string_view pattern, std::vector<std::string>& names, bool skipLinks = false);

// Puts the characters of text into the keyboard buffer (15 keys at most);
// returns how many went in.
int StuffKeys(std::string_view text);

}  // namespace util
