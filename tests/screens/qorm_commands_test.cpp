// The emulators screen's command table: what each button hands to the
// launcher, from the record's paths and the volume box's text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/config.h"
#include "screens/qorm.h"

namespace {

using screens::EmulatorGroup;
using screens::EmulatorLaunch;
using screens::EmulatorStep;
using screens::EmulatorSteps;

// None of these four paths holds a blank, NUL, backspace or 255, so cleaning leaves them unchanged
// and the same constant serves as both stored value and expected program.
constexpr const char* kMegaEm = "C:\\ULTRASND\\MEGAEM.EXE";
constexpr const char* kEmuSet = "C:\\ULTRASND\\EMUSET.EXE";
constexpr const char* kUltraMid = "C:\\ULTRASND\\ULTRAMID.EXE";
constexpr const char* kSbos = "C:\\SBOS\\SBOS.BAT";

// A field's 64 bytes as given (a stored field may hold NULs and blanks anywhere).
void SetRaw(config::ConfigRecord& r, config::Field f, const std::string& bytes) {
  // The whole slot is blanked first so that no earlier contents survive behind a shorter value;
  // the copy is capped at the field length so that a longer one cannot spill into the next field.
  std::memset(r.bytes + f * config::kFieldLength, ' ', config::kFieldLength);
  std::memcpy(r.bytes + f * config::kFieldLength, bytes.data(), std::min(bytes.size(), config::kFieldLength));
}

config::ConfigRecord AllPaths() {
  config::ConfigRecord r;
  r.store(config::MegaEmPath, kMegaEm);
  r.store(config::EmuSetPath, kEmuSet);
  r.store(config::UltraMidPath, kUltraMid);
  r.store(config::SbosPath, kSbos);
  return r;
}

// The wait flag stays a parameter because the two MEGA-EM load steps differ in it: false for the
// first program, true for the second.
EmulatorStep Swapped(const std::string& program, const std::string& arguments, bool wait) {
  return {EmulatorLaunch::kSwapped, program, arguments, wait};
}
// Restart steps are expected with the wait flag false, so a step that sets it fails the
// comparison.
EmulatorStep Restart(const std::string& program, const std::string& arguments) {
  return {EmulatorLaunch::kRestart, program, arguments, false};
}

TEST(EmulatorCommands, EachButtonWithTheVolumeBox) {
  struct Case {
    const char* name;
    EmulatorGroup group;
    int index;
    // A std::string rather than a char pointer, since one row starts with a NUL. That row's
    // literal is split because "\07" would read as one octal escape and "\xff5" as one hex escape;
    // its 5 bytes come out as "75".
    std::string volume;
    std::vector<EmulatorStep> steps;
    // clang-format off
  } cases[] = {
      {"MEGA/EM Unload", EmulatorGroup::kMegaEm, 0, "120", {Swapped(kMegaEm, "-F", true)}},
      {"MT-32: MEGAEM without the prompt, then EMUSET -mt with it", EmulatorGroup::kMegaEm, 1, "120",
       {Swapped(kMegaEm, "", false), Swapped(kEmuSet, "-mt", true)}},
      {"SCC-1: EMUSET without a switch", EmulatorGroup::kMegaEm, 2, "120",
       {Swapped(kMegaEm, "", false), Swapped(kEmuSet, "", true)}},
      {"UltraMID Unload ignores the volume", EmulatorGroup::kUltraMid, 0, "90", {Restart(kUltraMid, "-F")}},
      {"cached, untouched box", EmulatorGroup::kUltraMid, 1, "120", {Restart(kUltraMid, "-C -m120")}},
      {"not cached, untouched box", EmulatorGroup::kUltraMid, 2, "120", {Restart(kUltraMid, "-m120")}},
      {"blanks inside the volume go", EmulatorGroup::kUltraMid, 2, " 9 0 ", {Restart(kUltraMid, "-m90")}},
      {"cached, blanks inside the volume go", EmulatorGroup::kUltraMid, 1, " 9 0 ", {Restart(kUltraMid, "-C -m90")}},
      {"cached, empty box", EmulatorGroup::kUltraMid, 1, "", {Restart(kUltraMid, "-C -m")}},
      {"not cached, empty box", EmulatorGroup::kUltraMid, 2, "", {Restart(kUltraMid, "-m")}},
      {"NUL, backspace and 255 go too", EmulatorGroup::kUltraMid, 2, std::string("\0" "7\b\xff" "5", 5),
       {Restart(kUltraMid, "-m75")}},
      {"letters are not checked", EmulatorGroup::kUltraMid, 1, "loud", {Restart(kUltraMid, "-C -mloud")}},
      {"SBOS Unload", EmulatorGroup::kSbos, 0, "120", {Restart(kSbos, "-F")}},
      {"SBOS Load Default: no switch", EmulatorGroup::kSbos, 1, "120", {Restart(kSbos, "")}},
      {"no such button", EmulatorGroup::kSbos, 2, "120", {}},
      {"no such button either", EmulatorGroup::kMegaEm, -1, "120", {}},
  };
  // clang-format on
  const config::ConfigRecord record = AllPaths();
  // Comparing whole vectors checks the number and order of steps as well as their contents; an
  // index outside the group, such as 2 for SBOS or -1, must give an empty list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EmulatorSteps(c.group, c.index, record, c.volume), c.steps);
  }
}

// Paths come cleaned of every blank, NUL, backspace and 255 wherever they
// stand; a path never set is empty (the launcher then runs nothing), and each
// MEGA-EM step keeps its own path.
TEST(EmulatorCommands, StoredPathsAreCleanedAndEachStepHasItsOwn) {
  config::ConfigRecord record;
  // The explicit length keeps the embedded NULs, at which a plain literal would end. Here 2
  // blanks, 23 characters of path with its inner blank, and 3 trailing bytes make 28; the 29th is
  // the literal's own terminator.
  SetRaw(record, config::MegaEmPath, std::string("  C:\\ULTRA SND\\MEGAEM.EXE\0\0\xff", 29));
  SetRaw(record, config::UltraMidPath, std::string("C:\\ULTRASND\\ULTRAMID.EXE\0\0\0\0\b", 29));
  // EmuSetPath was not stored, yet its step stays in the list with an empty program. The outer
  // parentheses keep the macro from splitting its arguments at the comma between the braces.
  EXPECT_EQ(EmulatorSteps(EmulatorGroup::kMegaEm, 1, record, ""),
            (std::vector{Swapped("C:\\ULTRASND\\MEGAEM.EXE", "", false), Swapped("", "-mt", true)}));
  EXPECT_EQ(EmulatorSteps(EmulatorGroup::kUltraMid, 2, record, "120"), std::vector{Restart(kUltraMid, "-m120")});
  EXPECT_EQ(EmulatorSteps(EmulatorGroup::kSbos, 1, record, ""), std::vector{Restart("", "")});

  // A fresh record drops the MEGA-EM path set above, which gives the mirror case: now the first
  // program is empty and the second is present.
  record = config::ConfigRecord{};
  record.store(config::EmuSetPath, kEmuSet);
  EXPECT_EQ(EmulatorSteps(EmulatorGroup::kMegaEm, 2, record, ""),
            (std::vector{Swapped("", "", false), Swapped(kEmuSet, "", true)}));
}

}  // namespace
