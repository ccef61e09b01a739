// Q$$.BAT's lines and the players' command lines built from arbitrary
// QORM.DAT fields: eight lines that hold no line break, Ctrl+Z, redirection or
// pipe, whose batch expansion gives back the program path and arguments as
// stored (less exactly those characters), padded to the one restart length;
// and a command line of the path, the switches and the arguments.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/config.h"
#include "core/launch_text.h"
#include "core/qormbas.h"
#include "platform/shell/shell.h"
#include "util/util.h"

namespace {

std::string withoutUnsafe(const std::string& text) {
  std::string out;
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 32 || byte == 127 || ch == '<' || ch == '>' || ch == '|') continue;
    out += ch;
  }
  return out;
}

std::string expanded(const std::string& line) {
  return shell::expandBatchLine(line, {}, [](const std::string&) { return std::string("EXPANDED"); });
}

std::vector<std::string> withoutBlankLines(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines)
    if (line.find_first_not_of(' ') != std::string::npos) kept.push_back(line);
  return kept;
}

void checkLine(const std::string& line) {
  for (char ch : line)
    if (ch == '\r' || ch == '\n' || ch == '\x1a' || ch == '<' || ch == '>' || ch == '|') std::abort();
  shell::Redirect r = shell::parseRedirections(line);
  if (r.bad || !r.input.empty() || !r.output.empty() || r.command != line) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  config::ConfigRecord record;
  std::memcpy(record.bytes, data, size < config::kRecordLength ? size : config::kRecordLength);
  core::JunkChars = core::JunkCharSet();
  const std::string p = core::Clean(record.read(config::UltraMidPath));
  const std::string a = util::TrimBlanks(record.read(config::Custom1Switches));
  std::string c = core::Clean(record.read(config::ModuleDirectory));
  if (c.size() < 3 || c[1] != ':' || c[2] != '\\') c = "C:\\QORM";

  for (const std::string& text : {p, a, c})
    if (expanded(core::BatchLiteral(text)) != withoutUnsafe(text)) std::abort();

  const std::vector<std::string> lines = core::BatchFileLines(p, a, c);
  if (lines.size() != 8 || lines[0] != "@echo off" || lines[1] != "cls" || lines[7] != core::kRestartCommand)
    std::abort();
  for (const std::string& line : lines) checkLine(line);
  const std::string run = core::BatchLiteral(p) + " " + core::BatchLiteral(a);
  if (lines[4] != run && lines[4] != "CALL " + run) std::abort();

  if (auto padded = core::PaddedToRestartLength(lines)) {
    size_t bytes = 0;
    for (const std::string& line : *padded) bytes += line.size() + 2;
    if (bytes != core::kRestartBatchLength || padded->back() != core::kRestartCommand) std::abort();
    if (withoutBlankLines(*padded) != withoutBlankLines(lines)) std::abort();
  }

  const std::string switches = util::TrimBlanks(record.read(config::DmpSwitches));
  const std::string module = core::Clean(record.read(config::DmpDefaultDir));
  // The switches reach the line between program and module with nothing in
  // them that could start a second command or a redirection.
  const std::string line = core::CommandWithSwitches(p, switches, module);
  const std::string head = p + " ", tail = " " + module;
  if (line.size() < head.size() + tail.size() || line.compare(0, head.size(), head) != 0 ||
      line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
    std::abort();
  const std::string middle = line.substr(head.size(), line.size() - head.size() - tail.size());
  for (const char ch : middle)
    if (ch == '|' || ch == '<' || ch == '>' || static_cast<unsigned char>(ch) < 32 || ch == 127) std::abort();
  return 0;
}
