// The program's end is an exit with status 0: in a test binary it would end
// the run there, and ctest would take the test for a pass. Before every test
// the end is made to throw instead, so the test fails where the program
// ended; only a death test's child, which is there to be ended, exits.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/qormbas.h"

namespace {

class ProgramEndGuard : public ::testing::EmptyTestEventListener {
  // Before the fixture's SetUp, and again for every test, so a test that
  // replaced or cleared the hook leaves the next one guarded all the same.
  void OnTestStart(const ::testing::TestInfo&) override {
    core::SetEndProgramHook([] {
      if (!::testing::internal::InDeathTestChild())
        throw std::logic_error("the program ended where the test expects it to go on");
    });
  }
};

const bool kGuardInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramEndGuard);
  return true;
}();

}  // namespace
