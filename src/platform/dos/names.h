#pragma once
// DOS names without any host access: 8.3 syntax, the FCB form used for
// wildcard matching, and the short aliases given to host names DOS could not
// show. Pure functions, so the drive code and the fuzz targets share them.
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/grow_buffer.h"

namespace dos::names {

// A name split into its 8-character base and 3-character extension fields,
// blank-padded and upper-cased, as DOS keeps names in a file control block.
using Fcb = std::array<char, 11>;

// Characters a DOS name may hold besides letters and digits.
bool isDosNameChar(unsigned char c);
// Whether a host name may be shown as it is (upper-cased): a valid 8.3 name
// made only of letters, digits and characters that mean nothing to a command
// line. Anything else gets an alias.
bool isPlainHostName(std::string_view hostName);

std::string upper(std::string_view s);
char upper(char c);
// Whether two names are the same but for the case of their ASCII letters.
bool equalsNoCase(std::string_view a, std::string_view b);

// The FCB form of a name ("SONG.MOD" -> "SONG    MOD"). "." and ".." keep
// their dots in the base field.
Fcb toFcb(std::string_view name);
// The FCB form of a pattern: '*' fills the rest of its field with '?'.
Fcb patternToFcb(std::string_view pattern);
bool matchFcb(const Fcb& pattern, const Fcb& name);

// A pattern compiled for matching many names: the fixed characters and a
// mask that clears the '?' positions, compared eight bytes at a time.
class FcbMatcher {
 public:
  explicit FcbMatcher(const Fcb& pattern) {
    Fcb mask;
    for (size_t i = 0; i < pattern.size(); ++i) mask[i] = pattern[i] == '?' ? 0 : char(0xff);
    split(pattern, valueBase_, valueExt_);
    split(mask, maskBase_, maskExt_);
    valueBase_ &= maskBase_;
    valueExt_ &= maskExt_;
  }
  bool operator()(const Fcb& name) const {
    uint64_t base;
    uint32_t ext;
    split(name, base, ext);
    return (base & maskBase_) == valueBase_ && (ext & maskExt_) == valueExt_;
  }

 private:
  static void split(const Fcb& f, uint64_t& base, uint32_t& ext) {
    ext = 0;
    std::memcpy(&base, f.data(), 8);
    std::memcpy(&ext, f.data() + 8, 3);
  }
  uint64_t valueBase_, maskBase_;
  uint32_t valueExt_, maskExt_;
};

// A DOS name in 12 bytes, padded with NULs: comparing two byte by byte orders
// them as their strings do.
using ShortName = std::array<char, 12>;
ShortName toShortName(std::string_view dosName);  // all NULs for a longer name
inline std::string_view nameOf(const ShortName& s) { return {s.data(), strnlen(s.data(), s.size())}; }
Fcb toFcb(const ShortName& s);

// The aliases one reading of a directory gave, by a hash of each host name.
// Handed to the next reading of that directory, it lets every entry still
// there keep its alias while other names come and go, so a name the user saw
// or queued goes on naming the same file. (Two host names of one hash can only
// lose that preference; the aliases given stay unique.)
class AliasMemory {
 public:
  void reserve(size_t n) { byHash_.reserve(n); }
  void add(std::string_view hostName, const ShortName& alias);
  void finish();  // sorts; no adding after this
  const ShortName* find(std::string_view hostName) const;
  bool empty() const { return byHash_.empty(); }
  size_t size() const { return byHash_.size(); }

 private:
  std::vector<std::pair<uint64_t, ShortName>> byHash_;
};

// The entries of one directory with their DOS names, compact: one fixed
// 20-byte record per entry, sorted by DOS name, and one arena holding only the
// host names that differ from their DOS name by more than letter case.
class NameTable {
 public:
  struct Record {
    ShortName dos;
    uint32_t hostOffset;  // into the arena, when the host name is kept there
    uint8_t hostLength;
    uint8_t attr;
    uint8_t flags;
    uint8_t spare;
  };
  static_assert(sizeof(Record) == 20);
  enum Flag : uint8_t { kLink = 1,
                        kHostIsDos = 2,
                        kHostIsLowerDos = 4,
                        kNeedsAlias = 8,
                        kAliased = 16,
                        kKept = 32 };

  // Host names must be unique (as in a directory) and at most 255 bytes.
  void add(std::string_view hostName, uint8_t attr, bool isLink);
  // Takes the entries of tables filled on their own (other threads' parts of
  // the same directory), one after the other, in place of any added so far;
  // the parts are left empty.
  void takeParts(std::span<NameTable> parts);
  // Gives every entry its DOS name (plain names as themselves, case twins and
  // the rest NAME~N.EXT aliases) and sorts them by it; no adding after this.
  // An entry whose host name had an alias in before keeps it, unless a plain
  // name has taken it since.
  void finish(const AliasMemory* before = nullptr);
  // The aliases given, for the next reading of the same directory.
  AliasMemory aliases() const;

  size_t size() const { return records_.size(); }
  const Record* begin() const { return records_.begin(); }
  const Record* end() const { return records_.end(); }
  const Record& operator[](size_t i) const { return records_[i]; }

  static std::string_view dosName(const Record& r) { return nameOf(r.dos); }
  // The host name; scratch holds it when it is not kept in the arena.
  std::string_view hostName(const Record& r, char (&scratch)[13]) const;
  std::string hostName(const Record& r) const;

  const Record* byDosName(std::string_view upperName) const;  // binary search
  const Record* byHostName(std::string_view hostName) const;  // index built on first use

 private:
  void keepHostInArena(Record& r);
  void sortByDosName(Record* first, Record* last);
  GrowBuffer<uint32_t> hostNameOrder(Record* first, Record* last) const;
  template <class Taken>
  std::vector<ShortName> keepAliases(Record* first, const GrowBuffer<uint32_t>& order, const AliasMemory* before,
                                     Taken plainTaken);
  GrowBuffer<Record> records_;
  GrowBuffer<char> arena_;
  mutable std::vector<uint32_t> hostOrder_;
};

// DOS names for the host names of one directory, in the same order. Host
// names that are plain keep their upper-cased form; the others (and the case
// twins of a name already given) get NAME~N.EXT aliases. The result depends
// only on the set of names, so it is stable while the directory is unchanged.
// The names must be unique, as in a directory.
std::vector<std::string> assignDosNames(const std::vector<std::string>& hostNames);

// The base and extension an alias for hostName starts from (blanks dropped,
// characters DOS or a command line would not take replaced by '_').
void aliasParts(std::string_view hostName, std::string& base, std::string& ext);

// The same without allocating, the base cut to the six characters an alias
// can keep of it.
struct AliasStem {
  std::array<char, 6> baseBytes{};
  std::array<char, 3> extBytes{};
  uint8_t baseSize = 0, extSize = 0;
  std::string_view base() const { return {baseBytes.data(), baseSize}; }
  std::string_view ext() const { return {extBytes.data(), extSize}; }
};
AliasStem aliasStem(std::string_view hostName);

}  // namespace dos::names
