#pragma once
// The one configuration record and its file QORM.DAT (record 1, 2306 bytes).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

namespace config {

constexpr size_t kFieldLength = 64;
constexpr size_t kFieldCount = 36;
constexpr size_t kRecordLength = 2306;
constexpr const char* kFileName = "QORM.DAT";

// Text fields in file order; the value times 64 is the field's offset.
enum Field : int {
  MegaEmPath,
  EmuSetPath,
  UltraMidPath,
  SbosPath,
  DmpPath,
  DmpDefaultDir,
  DmpSwitches,
  P669Path,
  P669DefaultDir,
  MetalPath,
  MetalDefaultDir,
  PlayMidiPath,
  PlayMidiDefaultDir,
  UltrinitPath,
  GusDramPath,
  Custom1Path,
  Custom1Name,
  Custom1Switches,
  Custom1DefaultDir,
  Custom2Path,
  Custom2Name,
  Custom2Switches,
  Custom2DefaultDir,
  Custom3Path,
  Custom3Name,
  Custom3Switches,
  Custom3DefaultDir,
  FarPlayPath,
  FarPlayDefaultDir,
  GusModPath,
  GusModDefaultDir,
  Spare1,
  Spare2,
  Spare3,
  Spare4,
  ModuleDirectory,
};

// The record exactly as it lies on disk and in memory.
struct ConfigRecord {
  uint8_t bytes[kRecordLength] = {};

  // Storing rule: at most 64 characters, the rest of the field blank-filled.
  void store(Field f, std::string_view value);
  // All 64 bytes, fill included; the reader cleans it.
  std::string read(Field f) const;

  int16_t chosenPlayer() const;  // little-endian at offset 2304
  void setChosenPlayer(int16_t v);
};
static_assert(sizeof(ConfigRecord) == kRecordLength);

// The record in memory, shared by every screen.
ConfigRecord& Config();

// Whether the record in memory came from QORM.DAT in this run or has been
// changed since: an untouched all-zero record must never overwrite the file.
bool configIsLive();
void markConfigChanged();
// The record as at program start: all zero bytes and not live.
void resetConfig();

// Replace the record with record 1 of QORM.DAT (created empty when missing;
// a short file leaves a zero tail). The result names a failure for the caller.
dos::Status LoadConfig();
// Write the record as record 1 of QORM.DAT, atomically; bytes after 2305 kept.
dos::Status SaveConfig();

}  // namespace config
