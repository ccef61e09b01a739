#include "screens/qorm.h"

#include "core/qormbas.h"

namespace screens {
namespace {

using enum EmulatorGroup;
using enum EmulatorLaunch;

// The command table: each button's programs in the order they run. A step
// with the volume gets the volume box's text right after its switches.
struct CommandRow {
  EmulatorGroup group;
  int index;
  EmulatorLaunch launch;
  config::Field program;
  const char* switches;
  bool volume;
  bool wait;
};
constexpr CommandRow kCommands[] = {
    // group     idx launch    program                 switches  volume wait
    {kMegaEm,    0, kSwapped, config::MegaEmPath,     "-F",     false, true},
    {kMegaEm,    1, kSwapped, config::MegaEmPath,     "",       false, false},
    {kMegaEm,    1, kSwapped, config::EmuSetPath,     "-mt",    false, true},
    {kMegaEm,    2, kSwapped, config::MegaEmPath,     "",       false, false},
    {kMegaEm,    2, kSwapped, config::EmuSetPath,     "",       false, true},
    {kUltraMid,  0, kRestart, config::UltraMidPath,   "-F",     false, false},
    {kUltraMid,  1, kRestart, config::UltraMidPath,   "-C -m",  true,  false},
    {kUltraMid,  2, kRestart, config::UltraMidPath,   "-m",     true,  false},
    {kSbos,      0, kRestart, config::SbosPath,       "-F",     false, false},
    {kSbos,      1, kRestart, config::SbosPath,       "",       false, false},
};

using core::Clean;

}  // namespace

std::vector<EmulatorStep> EmulatorSteps(EmulatorGroup group, int index, const config::ConfigRecord& record,
                                        std::string_view volume) {
  std::vector<EmulatorStep> steps;
  for (const CommandRow& row : kCommands) {
    if (row.group != group || row.index != index) continue;
    std::string arguments = row.switches;
    if (row.volume) arguments += Clean(volume);
    steps.push_back({row.launch, Clean(record.read(row.program)), std::move(arguments), row.wait});
  }
  return steps;
}

}  // namespace screens
