#pragma once
// Small music files the project makes itself, for the demo and the tests: a
// 4-channel ProTracker module ("M.K."), a Scream Tracker 3 module, a
// FastTracker 2 module (instruments named apart from their samples), a type 0
// Standard MIDI File, and a type 1 one with text events, all playing the same
// short tune (about 31 seconds).
#include <string>

namespace music {

std::string makeMod();
std::string makeS3m();
// At least minimumSize bytes long, the rest of the drum sample silence (for benchmarks).
std::string makeXm(std::size_t minimumSize = 0);
std::string makeMidi();
std::string makeMidiWithTexts();

// The texts the files carry, as written (CP437 where they go beyond ASCII).
extern const char kModTitle[];
extern const char* const kModSampleNames[3];
extern const char kS3mTitle[];
extern const char* const kS3mSampleNames[3];
extern const char kXmTitle[];
extern const char* const kXmInstrumentNames[3];
extern const char* const kXmSampleNames[3];
extern const char kMidiTitle[];               // track 0's name
extern const char kMidiCopyright[];           // in track 0
extern const char kMidiText[];                // in track 0
extern const char* const kMidiTrackNames[2];  // tracks 1 and 2

}  // namespace music
