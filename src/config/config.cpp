/*
 * Holds the shared configuration record as raw bytes and moves it between memory and disk. Changes
 * made through the setters and a successful load both raise one live flag; SaveConfig does not
 * test it, so callers must ask configIsLive() first.
 */
#include "config/config.h"

#include <algorithm>
#include <cstring>

namespace config {
namespace {

bool gLive = false;

// UltraMidPath, value 2, starts at byte 128.
uint8_t* fieldBytes(ConfigRecord& r, Field f) { return r.bytes + size_t(f) * kFieldLength; }
const uint8_t* fieldBytes(const ConfigRecord& r, Field f) { return r.bytes + size_t(f) * kFieldLength; }

constexpr size_t kChosenPlayerOffset = kFieldCount * kFieldLength;  // 2304

// Storing into the shared record makes it worth saving.
void noteChange(const ConfigRecord& r) {
  // Compared by address, so editing a separate copy leaves the flag alone.
  if (&r == &Config()) markConfigChanged();
}

}  // namespace

void ConfigRecord::store(Field f, std::string_view value) {
  uint8_t* field = fieldBytes(*this, f);
  // Longer values are cut silently, and a full field has no terminator; a 6-character path gets 58
  // blanks.
  size_t n = std::min(value.size(), kFieldLength);
  std::memcpy(field, value.data(), n);
  std::memset(field + n, ' ', kFieldLength - n);
  noteChange(*this);
}

std::string ConfigRecord::read(Field f) const {
  return std::string(reinterpret_cast<const char*>(fieldBytes(*this, f)), kFieldLength);
}

int16_t ConfigRecord::chosenPlayer() const {
  // Low byte first: FE FF gives 0xFFFE, read as -2.
  uint16_t v = uint16_t(bytes[kChosenPlayerOffset] | (bytes[kChosenPlayerOffset + 1] << 8));
  return static_cast<int16_t>(v);
}

void ConfigRecord::setChosenPlayer(int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  bytes[kChosenPlayerOffset] = uint8_t(u & 0xff);
  bytes[kChosenPlayerOffset + 1] = uint8_t(u >> 8);
  noteChange(*this);
}

ConfigRecord& Config() {
  static ConfigRecord record;
  return record;
}

bool configIsLive() { return gLive; }
void markConfigChanged() { gLive = true; }

void resetConfig() {
  // Plain assignment bypasses noteChange, so the flag is cleared separately.
  Config() = ConfigRecord{};
  gLive = false;
}

dos::Status LoadConfig() {
  // A save killed midway leaves its temporary file beside QORM.DAT.
  dos::removeSaveLeftovers(kFileName);
  dos::RecordFile file;
  dos::Status st = file.open(kFileName, kRecordLength);
  if (!st.ok()) return st;
  ConfigRecord loaded;
  st = file.read(1, loaded.bytes);
  // Closed even after a failed read, whose error takes precedence.
  dos::Status closed = file.close();
  if (st.ok()) st = closed;
  if (!st.ok()) return st;  // the record in memory is kept
  Config() = loaded;
  gLive = true;
  return {};
}

dos::Status SaveConfig() {
  // The file is replaced whole, so whatever lies after the record is carried over.
  std::string bytes;
  dos::Status st = dos::readFile(kFileName, bytes);
  // A missing file counts as empty; going on after another failure would lose the tail.
  if (!st.ok() && st.code != dos::kFileNotFound) return st;
  // Only grows: a 3000-byte file keeps its last 694 bytes.
  if (bytes.size() < kRecordLength) bytes.resize(kRecordLength);
  std::memcpy(bytes.data(), Config().bytes, kRecordLength);
  return dos::replaceFile(kFileName, bytes);
}

}  // namespace config
