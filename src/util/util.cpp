/*
 * Cleans text and answers questions about files, directories and drives, leaving the searching
 * itself to the dos layer. Results are narrowed to plain ints: the existence tests give kTrue or
 * kFalse, while counts and lists share one rule that gives the number found or a negated error
 * code. No state is kept here, but ChangeDir and SetDrive alter the dos layer's current directory
 * and drive.
 */
#include "util/util.h"

#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard_buffer.h"

namespace util {
namespace {

constexpr uint8_t kFilesOfAnyKind = dos::kHidden | dos::kSystem;
constexpr uint8_t kEverything = dos::kHidden | dos::kSystem | dos::kDirectory;

int truth(bool b) { return b ? kTrue : kFalse; }

// A search that found nothing is no failure for a count.
int countOrError(const dos::Status& st, size_t n) {
  // With n at 0, file-not-found gives 0 while a status code of 3 gives -3, so the sign tells an
  // empty result from a failed search.
  if (st.ok() || st.code == dos::kFileNotFound) return static_cast<int>(n);
  return -st.code;
}

std::string_view withoutTrailingBackslash(std::string_view path) {
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

// "GAMES" gets seven blanks; a name of 12 or more characters stays as it is, which also keeps the
// subtraction from wrapping round.
std::string padded(const std::string& name) {
  return name.size() >= 12 ? name : name + std::string(12 - name.size(), ' ');
}

}  // namespace

std::string StripChars(std::string_view text, std::string_view set) {
  std::string out;
  for (char c : text) {
    if (set.find(c) != std::string_view::npos) continue;
    // Tested after the set, so removed characters don't use up the limit: only kept ones count.
    if (out.size() == kMaxStripped) break;
    out += c;
  }
  return out;
}

std::string TrimBlanks(std::string_view text) {
  // The literal starts with NUL, so without the explicit length the view would be empty.
  constexpr std::string_view kBlanks("\0 \t", 3);
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(kBlanks);
  return std::string(text.substr(first, last - first + 1));
}

std::string MakeJunkChars() { return std::string("\0\b \xff", 4); }

int FileExists(std::string_view path) {
  path = withoutTrailingBackslash(path);
  if (path.empty()) return kFalse;
  size_t n = 0;
  return truth(dos::count(path, kFilesOfAnyKind, n).ok() && n > 0);
}

int DirExists(std::string_view path) {
  if (path.empty()) return kFalse;
  if (path == "\\") return truth(dos::isReady(dos::currentDrive()));
  // Only the length and the colon are checked, so "C:\" is answered by the drive's readiness,
  // without a search.
  if (path.size() == 3 && path[1] == ':') return truth(dos::isReady(path[0]));
  path = withoutTrailingBackslash(path);
  if (path.empty()) return kFalse;
  std::vector<dos::DirEntry> entries;
  if (!dos::findBrief(path, kEverything, entries).ok()) return kFalse;
  // The search returns plain files too, so only the directory attribute makes a match count.
  for (const auto& e : entries)
    if (e.attr & dos::kDirectory) return kTrue;
  return kFalse;
}

int ChangeDir(std::string_view path) {
  if (path.empty()) return -1;
  return dos::changeDir(path).ok() ? 0 : -1;
}

void SetDrive(std::string_view drive) {
  if (!drive.empty()) dos::setCurrentDrive(drive[0]);
}

std::string CurDirOf(std::string_view drive) {
  char letter = drive.empty() ? dos::currentDrive() : drive[0];
  return dos::currentDir(letter).value_or("");
}

int DriveCount() { return dos::lastDrive(); }

int FileCount(std::string_view pattern) {
  if (pattern.empty()) return 0;
  size_t n = 0;
  dos::Status st = dos::count(pattern, kFilesOfAnyKind, n);
  return countOrError(st, n);
}

int FileList(std::string_view pattern, std::vector<std::string>& names) {
  names.clear();
  if (pattern.empty()) return 0;
  dos::Status st = dos::findNames(pattern, kFilesOfAnyKind, names);
  return countOrError(st, names.size());
}

int FileListEach(std::string_view dir, std::span<const char* const> patterns,
                 const std::function<void(std::string_view)>& add) {
  std::vector<std::string_view> views(patterns.begin(), patterns.end());
  size_t total = 0;
  dos::Status st = dos::findNamesEach(dir, views, kFilesOfAnyKind, [&](size_t, std::string_view name) {
    ++total;
    add(name);
  });
  return countOrError(st, total);
}

int SubdirCount(std::string_view pattern, bool skipLinks) {
  std::vector<std::string> names;
  dos::Status st = dos::findSubdirs(pattern, skipLinks, names);
  return countOrError(st, names.size());
}

int SubdirList(std::string_view pattern, std::vector<std::string>& names, bool skipLinks) {
  dos::Status st = dos::findSubdirs(pattern, skipLinks, names);
  for (auto& n : names) n = padded(n);
  return countOrError(st, names.size());
}

int StuffKeys(std::string_view text) { return keyboard::pushText(text); }

}  // namespace util
