// Random and mutated module and MIDI files through the module information
// reader, whole and as the start of a file too large to read: it never
// crashes, keeps to its bounds, and each reading takes less than its time
// bound (the dialog opens within 50 ms).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/modinfo/modinfo.h"

namespace {

constexpr auto kTimeBound = std::chrono::milliseconds(50);

[[noreturn]] void Fail(const char* what, size_t size) {
  std::fprintf(stderr, "module information of %zu bytes: %s\n", size, what);
  std::abort();
}

void Check(std::string_view bytes, uint64_t fileSize) {
  const auto start = std::chrono::steady_clock::now();
  const modinfo::Info info = modinfo::FromBytes(bytes, fileSize);
  const auto took = std::chrono::steady_clock::now() - start;
  if (took > kTimeBound) {
    std::fprintf(stderr, "took %lld ms\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    Fail("over its time bound", bytes.size());
  }
  if (info.size != fileSize || info.headerOnly != (fileSize > bytes.size())) Fail("wrong size", bytes.size());
  switch (info.kind) {
    case modinfo::Kind::Module:
      if (!info.module || info.midi) Fail("a module without its fields", bytes.size());
      if (info.module->instrumentNames.size() != static_cast<size_t>(std::max(info.module->instruments, 0)) ||
          info.module->sampleNames.size() != static_cast<size_t>(std::max(info.module->samples, 0)))
        Fail("names not one per instrument and sample", bytes.size());
      break;
    case modinfo::Kind::Midi:
      if (!info.midi || info.module) Fail("a MIDI file without its fields", bytes.size());
      if (info.midi->texts.size() > modinfo::kMaxMidiTexts) Fail("too many texts", bytes.size());
      for (const modinfo::MidiText& t : info.midi->texts)
        if (t.text.size() > modinfo::kMaxMidiTextLength || t.track >= info.midi->tracks) Fail("a text out of bounds", bytes.size());
      if (info.headerOnly && info.midi->durationMs) Fail("a playing time from a header", bytes.size());
      break;
    case modinfo::Kind::NotAModule:
      if (info.module || info.midi) Fail("fields of no module", bytes.size());
      break;
    case modinfo::Kind::Unreadable: Fail("bytes in memory unreadable", bytes.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes, size);
  Check(bytes, modinfo::kModuleReadLimit + 1);
  return 0;
}
