// DMP's switch string: what a stored string ticks, and what the ticks write.
#include <gtest/gtest.h>

#include <string>

#include "screens/player_settings.h"

namespace {

using screens::DmpOptionValues;

TEST(DmpSwitches, StoredStringTicksTheRowsWhoseSwitchItHolds) {
  struct Case {
    std::string stored;
    DmpOptionValues ticked;
  };
  // clang-format off
  const Case cases[] = {
      {" -L -E" + std::string(58, ' '), {1, 0, 1, 0}},
      {" -L -B -E -O", {1, 1, 1, 1}},
      {"-E -L", {1, 0, 1, 0}},                       // written by hand, out of order
      {" -l -b -e -o", {0, 0, 0, 0}},                // lower case counts for nothing
      {std::string(64, '\0'), {0, 0, 0, 0}},         // a field never stored
      {std::string(64, ' '), {0, 0, 0, 0}},
      {"- L", {1, 0, 0, 0}},                         // the blank goes before the search
      {std::string("-\0O\xff-\bB", 7), {0, 1, 0, 1}},  // so do NUL, backspace and 255
      {"-LBEO", {1, 0, 0, 0}},                       // only "-L" is a switch here
      {"L E -", {0, 0, 0, 0}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(screens::DmpOptionsFrom(c.stored), c.ticked) << '"' << c.stored << '"';
}

TEST(DmpSwitches, TicksWriteTheirSwitchesInTableOrder) {
  struct Case {
    DmpOptionValues ticked;
    std::string written;
  };
  // clang-format off
  const Case cases[] = {
      {{0, 0, 0, 0}, ""},
      {{1, 1, 1, 1}, " -L -B -E -O"},
      {{1, 0, 1, 0}, " -L -E"},
      {{0, 0, 0, 1}, " -O"},
      {{0, 1, 1, 0}, " -B -E"},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(screens::DmpSwitchString(c.ticked), c.written);
    EXPECT_EQ(screens::DmpOptionsFrom(c.written), c.ticked) << "read back";
  }
  // A hand-written order is put right by the next write.
  EXPECT_EQ(screens::DmpSwitchString(screens::DmpOptionsFrom("-O -E -L")), " -L -E -O");
}

}  // namespace
