// Random and mutated module and MIDI files through the module information
// reader, whole and as the start of a file too large to read: it never
// crashes, keeps to its bounds, and never hangs: each reading takes less
// than a second of processor time (the wall clock of a loaded machine counts
// other processes' turns too). Files made to be slow can keep libxmp's scan
// of the song for longer than the 50 ms a real module's dialog takes: the
// readings over 50 ms and the slowest one are reported at the end.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/modinfo/modinfo.h"

namespace {

constexpr double kTimeBoundMs = 1000;
constexpr double kDialogMs = 50;

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The slowest reading seen, in processor time and on the wall clock.
struct Slowest {
  double cpuMs = 0, wallMs = 0;
  size_t readings = 0, overDialogTime = 0;
  ~Slowest() {
    std::fprintf(stderr,
                 "module information: %zu readings, %zu over %.0f ms; the slowest %.2f ms of processor time, "
                 "%.2f ms on the wall clock\n",
                 readings, overDialogTime, kDialogMs, cpuMs, wallMs);
  }
} slowest;

[[noreturn]] void Fail(const char* what, size_t size) {
  std::fprintf(stderr, "module information of %zu bytes: %s\n", size, what);
  std::abort();
}

void Check(std::string_view bytes, uint64_t fileSize) {
  const double cpuStart = ThreadCpuMs();
  const auto wallStart = std::chrono::steady_clock::now();
  const modinfo::Info info = modinfo::FromBytes(bytes, fileSize);
  const double cpu = ThreadCpuMs() - cpuStart;
  const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
  slowest.cpuMs = std::max(slowest.cpuMs, cpu);
  slowest.wallMs = std::max(slowest.wallMs, wall);
  ++slowest.readings;
  if (cpu > kDialogMs) ++slowest.overDialogTime;
  if (cpu > kTimeBoundMs) {
    std::fprintf(stderr, "took %.2f ms of processor time\n", cpu);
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
