#pragma once
// DOS names without any host access: 8.3 syntax, the FCB form used for
// wildcard matching, and the short aliases given to host names DOS could not
// show. Pure functions, so the drive code and the fuzz targets share them.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// DOS names for the host names of one directory, in the same order. Host
// names that are plain keep their upper-cased form; the others (and the case
// twins of a name already given) get NAME~N.EXT aliases. The result depends
// only on the set of names, so it is stable while the directory is unchanged.
std::vector<std::string> assignDosNames(const std::vector<std::string>& hostNames);

// The base and extension an alias for hostName starts from (blanks dropped,
// characters DOS or a command line would not take replaced by '_').
void aliasParts(std::string_view hostName, std::string& base, std::string& ext);

}  // namespace dos::names
