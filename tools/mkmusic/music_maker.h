#pragma once
// Small music files the project makes itself, for the demo and the tests: a
// 4-channel ProTracker module ("M.K.") and a type 0 Standard MIDI File, both
// playing the same short tune (about 15 seconds).
#include <string>

namespace music {

std::string makeMod();
std::string makeMidi();

}  // namespace music
