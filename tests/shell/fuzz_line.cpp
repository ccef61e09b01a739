// Fuzzes the interpreter's line parser: command word, internal names,
// expansion, redirections, word split and prompt codes, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/shell/shell.h"

// Sends one input through the stages a line passes, expansion, redirections, command word and word
// split, each fed by the one before, and traps when a later stage holds more text than it was
// given or yields an empty word.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> params = {"A.BAT", "one", "%1", "%%"};
  // Odd-length names get a value starting with a percent sign, others an empty one.
  std::string expanded = shell::expandBatchLine(line, params, [](const std::string& n) {
    return n.size() % 2 ? std::string("%") + n : std::string();
  });
  shell::Redirect r = shell::parseRedirections(expanded);
  if (r.command.size() > expanded.size()) __builtin_trap();
  shell::Split s = shell::splitCommandWord(r.command);
  if (s.word.size() + s.tail.size() > r.command.size()) __builtin_trap();
  if (auto in = shell::findInternal(s); in && in->name.empty()) __builtin_trap();
  for (const std::string& w : shell::splitWords(s.tail))
    if (w.empty() || w.find(' ') != std::string::npos) __builtin_trap();
  shell::expandPrompt(line, line);
  return 0;
}
