#include "platform/modinfo/tracker.h"

#include <dlfcn.h>
#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace modinfo {
namespace {

// libxmp, opened on the first module read: a program that never looks inside
// a module maps neither it nor the maths library it brings.
struct Xmp {
  decltype(&xmp_create_context) createContext = nullptr;
  decltype(&xmp_free_context) freeContext = nullptr;
  decltype(&xmp_set_player) setPlayer = nullptr;
  decltype(&xmp_load_module_from_callbacks) loadModuleFromCallbacks = nullptr;
  decltype(&xmp_release_module) releaseModule = nullptr;
  decltype(&xmp_get_module_info) getModuleInfo = nullptr;
  decltype(&xmp_test_module_from_callbacks) testModuleFromCallbacks = nullptr;
};

struct Library {
  Xmp xmp;
  std::string fault;  // why it could not be opened; empty once it is
};

std::string gLibraryName = QORM_LIBXMP;

template <class Function>
bool Bind(void* handle, const char* name, Function& to) {
  to = reinterpret_cast<Function>(dlsym(handle, name));
  return to != nullptr;
}

// The library and every function used, or why not (a library missing, or
// one that lacks a function).
Library Open(const std::string& name) {
  Library l;
  auto fail = [&l] { l.fault = "the module reader cannot be loaded (" + std::string(dlerror()) + ")"; };
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    fail();
    return l;
  }
  Xmp& x = l.xmp;
  const bool bound = Bind(handle, "xmp_create_context", x.createContext) &&
                     Bind(handle, "xmp_free_context", x.freeContext) && Bind(handle, "xmp_set_player", x.setPlayer) &&
                     Bind(handle, "xmp_load_module_from_callbacks", x.loadModuleFromCallbacks) &&
                     Bind(handle, "xmp_release_module", x.releaseModule) &&
                     Bind(handle, "xmp_get_module_info", x.getModuleInfo) &&
                     Bind(handle, "xmp_test_module_from_callbacks", x.testModuleFromCallbacks);
  if (!bound) {
    fail();
    dlclose(handle);
    l.xmp = {};
  }
  return l;
}

// Opened once, on first use; kept to the end.
const Library& TheLibrary() {
  static const Library library = Open(gLibraryName);
  return library;
}

const Xmp* Loaded() { return TheLibrary().fault.empty() ? &TheLibrary().xmp : nullptr; }

// A read libxmp made that may hold a text: where, and its bytes.
struct Span {
  uint64_t at;
  std::string bytes;
};

// Reads of this many bytes are noted: a module's texts (titles and names of
// 8 to 64 bytes) are read alone or within a header of up to 128 bytes; its
// numbers and its pattern and sample data are not.
constexpr size_t kShortestTextRead = 8, kLongestTextRead = 128;
constexpr size_t kMaxSpans = 4096;

// libxmp skips the sample data it is told not to load, then reads the whole
// file once more for a checksum nothing here uses: at most this many bytes
// are given to a reading, so a large module costs its headers and patterns
// only. A module whose loading needs more is read again without the bound.
constexpr uint64_t kReadBudget = uint64_t{4} << 20;

// The source as the stream libxmp reads through its callbacks.
struct Stream {
  const ByteSource& source;
  uint64_t budget;
  uint64_t at = 0;
  uint64_t given = 0;
  bool overBudget = false;
  std::vector<Span> textReads = {};
};

unsigned long ReadStream(void* dest, unsigned long size, unsigned long count, void* priv) {
  Stream& s = *static_cast<Stream*>(priv);
  if (size == 0 || count == 0) return 0;
  const uint64_t left = s.at < s.source.size ? s.source.size - s.at : 0;
  // As fread does: whole items while there are bytes, and part of the next.
  uint64_t wanted = count > left / size ? left : uint64_t{size} * count;
  if (s.given + wanted > s.budget) {
    s.overBudget = true;
    wanted = s.budget - s.given;
  }
  const size_t got = wanted > 0 ? s.source.readAt(s.at, static_cast<char*>(dest), static_cast<size_t>(wanted)) : 0;
  if (got >= kShortestTextRead && got <= kLongestTextRead && s.textReads.size() < kMaxSpans)
    s.textReads.push_back({s.at, std::string(static_cast<const char*>(dest), got)});
  s.at += got;
  s.given += got;
  return static_cast<unsigned long>(got / size);
}

int SeekStream(void* priv, long offset, int whence) {
  Stream& s = *static_cast<Stream*>(priv);
  const auto size = static_cast<long>(std::min<uint64_t>(s.source.size, std::numeric_limits<long>::max()));
  long base = 0;
  if (whence == SEEK_CUR) base = static_cast<long>(s.at);
  else if (whence == SEEK_END) base = size;
  else if (whence != SEEK_SET) return -1;
  if (offset < -base || (offset > 0 && base > std::numeric_limits<long>::max() - offset)) return -1;
  s.at = static_cast<uint64_t>(base + offset);
  return 0;
}

long TellStream(void* priv) { return static_cast<long>(static_cast<Stream*>(priv)->at); }
int CloseStream(void*) { return 0; }

constexpr xmp_callbacks kCallbacks = {ReadStream, SeekStream, TellStream, CloseStream};

template <size_t N>
std::string_view FieldText(const char (&field)[N]) { return {field, strnlen(field, N)}; }

bool Printable(char c) { return c >= 0x20 && c < 0x7F; }

// libxmp gives a text with each byte outside printable ASCII replaced (by
// "." or a blank) and its trailing blanks cut off: whether raw reads so.
bool ReadsAs(std::string_view raw, std::string_view shown) {
  if (shown.size() > raw.size()) return false;
  for (size_t i = 0; i < shown.size(); ++i)
    if (shown[i] != raw[i] && !((shown[i] == '.' || shown[i] == ' ') && !Printable(raw[i]))) return false;
  return std::all_of(raw.begin() + static_cast<long>(shown.size()), raw.end(),
                     [](char c) { return c == ' ' || !Printable(c); });
}

// The texts as the module has them, found among the spans libxmp read them
// from: libxmp keeps only ASCII, and the box drawing, accents and symbols
// composers put in their names are CP437. A text starts a span or follows a
// NUL or a blank within one (a signature such as "Extended Module: "); each kind of text is looked for from just after the last
// one found, as loaders read them in order. The looking is bounded: past
// kMaxLooks tries the texts stay as libxmp gives them.
class WrittenTexts {
 public:
  explicit WrittenTexts(const std::vector<Span>& spans) {
    for (const Span& span : spans)
      for (size_t at = 0; at < span.bytes.size(); ++at)
        if (at == 0 || span.bytes[at - 1] == '\0' || span.bytes[at - 1] == ' ')
          starts_.push_back(std::string_view(span.bytes).substr(at));
  }

  template <size_t N>
  std::string operator()(const char (&field)[N], size_t& next) {
    const std::string_view text = FieldText(field);
    if (text.empty()) return std::string(text);
    for (size_t step = 0; step < starts_.size() && looks_ < kMaxLooks; ++step, ++looks_) {
      const size_t i = (next + step) % starts_.size();
      std::string_view raw = starts_[i].substr(0, starts_[i].find('\0'));
      if (!ReadsAs(raw, text)) continue;
      next = i + 1;
      while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
      return std::string(raw);
    }
    return std::string(text);
  }

 private:
  static constexpr size_t kMaxLooks = size_t{1} << 20;
  std::vector<std::string_view> starts_;  // into the spans' bytes
  size_t looks_ = 0;
};

// A libxmp context for one reading, freed with it.
class Context {
 public:
  explicit Context(const Xmp& xmp) : xmp_(xmp), ctx_(xmp.createContext()) {}
  ~Context() {
    if (loaded_) xmp_.releaseModule(ctx_);
    if (ctx_ != nullptr) xmp_.freeContext(ctx_);
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  bool load(Stream& stream) {
    if (ctx_ == nullptr) return false;
    // The sample data is not needed for what is shown, and is the bulk of a module.
    xmp_.setPlayer(ctx_, XMP_PLAYER_SMPCTL, XMP_SMPCTL_SKIP);
    loaded_ = xmp_.loadModuleFromCallbacks(ctx_, &stream, kCallbacks) == 0;
    return loaded_;
  }
  xmp_module_info info() const {
    xmp_module_info mi{};
    xmp_.getModuleInfo(ctx_, &mi);
    return mi;
  }

 private:
  const Xmp& xmp_;
  xmp_context ctx_;
  bool loaded_ = false;
};

// One reading of the whole module within a budget of bytes.
std::optional<TrackerModule> Read(const Xmp& xmp, const ByteSource& source, uint64_t budget, bool& overBudget) {
  Stream stream{source, budget};
  Context ctx(xmp);
  const bool loaded = ctx.load(stream);
  overBudget = stream.overBudget;
  if (!loaded) return std::nullopt;
  const xmp_module_info mi = ctx.info();
  if (mi.mod == nullptr) return std::nullopt;
  const xmp_module& mod = *mi.mod;
  WrittenTexts written(stream.textReads);
  size_t nextTitle = 0, nextInstrument = 0, nextSample = 0;
  TrackerModule m;
  m.format = FieldText(mod.type);
  m.title = written(mod.name, nextTitle);
  m.channels = mod.chn;
  m.patterns = mod.pat;
  m.orders = mod.len;
  m.instruments = mod.ins;
  m.samples = mod.smp;
  m.sequences = mi.num_sequences;
  if (mi.num_sequences > 0 && mi.seq_data != nullptr) m.durationMs = mi.seq_data[0].duration;
  for (int i = 0; i < mod.ins && mod.xxi != nullptr; ++i) m.instrumentNames.push_back(written(mod.xxi[i].name, nextInstrument));
  for (int i = 0; i < mod.smp && mod.xxs != nullptr; ++i) m.sampleNames.push_back(written(mod.xxs[i].name, nextSample));
  if (mi.comment != nullptr) m.comment = mi.comment;
  return m;
}

}  // namespace

ByteSource MemorySource(std::string_view bytes, uint64_t fileSize) {
  return {std::max<uint64_t>(fileSize, bytes.size()), [bytes](uint64_t offset, char* out, size_t n) {
            const size_t real = offset < bytes.size() ? std::min<size_t>(n, bytes.size() - offset) : 0;
            if (real > 0) std::memcpy(out, bytes.data() + offset, real);
            std::memset(out + real, 0, n - real);
            return n;
          }};
}

std::optional<std::string> TrackerReaderFault() {
  const std::string& fault = TheLibrary().fault;
  return fault.empty() ? std::nullopt : std::optional<std::string>(fault);
}

void setTrackerReaderLibrary(const std::string& name) { gLibraryName = name; }

std::optional<TrackerModule> ReadTrackerModule(const ByteSource& source) {
  const Xmp* xmp = Loaded();
  if (xmp == nullptr) return std::nullopt;
  bool overBudget = false;
  std::optional<TrackerModule> m = Read(*xmp, source, kReadBudget, overBudget);
  if (!m && overBudget) m = Read(*xmp, source, std::numeric_limits<uint64_t>::max(), overBudget);
  return m;
}

std::optional<TrackerModule> TestTrackerModule(const ByteSource& source) {
  const Xmp* xmp = Loaded();
  if (xmp == nullptr) return std::nullopt;
  Stream stream{source, std::numeric_limits<uint64_t>::max()};
  xmp_test_info info{};
  if (xmp->testModuleFromCallbacks(&stream, kCallbacks, &info) != 0) return std::nullopt;
  size_t next = 0;
  TrackerModule m;
  m.format = FieldText(info.type);
  WrittenTexts written(stream.textReads);
  m.title = written(info.name, next);
  return m;
}

}  // namespace modinfo
