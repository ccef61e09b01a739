// Arbitrary command tails: a host program gets exactly one argument per word
// of the tail as DOS splits it (at blanks and tabs), in order; a word is passed
// as written, or, when it is an absolute DOS path of an existing entry or of a
// new one in an existing directory (also after a leading '@'), as that
// entry's host path inside a drive's root.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/shell/shell.h"
#include "shell/temp_drive.h"

namespace {

std::vector<std::string> dosWords(const std::string& tail) {
  std::vector<std::string> words;
  std::string word;
  for (char ch : tail) {
    if (ch == ' ' || ch == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_drive::TempDrives drives;
  static const bool arranged = [] {
    drives.write('C', "MODS/A.MOD", "x");
    drives.write('C', "MODS/Long Name.mod", "x");
    drives.write('D', "PLAY/LIST.TXT", "x");
    return true;
  }();
  (void)arranged;
  const std::string tail(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> words = dosWords(tail);
  const std::vector<std::string> args = shell::programArguments(tail);
  if (args.size() != words.size() || shell::splitWords(tail) != words) std::abort();
  const std::string roots[] = {drives.host('C').parent_path().string(), drives.host('D').parent_path().string()};
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == words[i]) continue;
    const size_t at = words[i][0] == '@' ? 1 : 0;
    if (args[i].compare(0, at, words[i], 0, at) != 0) std::abort();
    std::optional<std::string> host = dos::toHostForCreate(words[i].substr(at));
    if (!host || args[i].substr(at) != *host) std::abort();
    bool inRoot = false;
    for (const std::string& root : roots)
      inRoot = inRoot || *host == root || host->compare(0, root.size() + 1, root + "/") == 0;
    if (!inRoot) std::abort();
  }
  return 0;
}
