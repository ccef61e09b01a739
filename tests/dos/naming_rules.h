#pragma once
// The DOS naming rules written out the slow and obvious way, and host names
// that meet every one of them, for tests of the listing's names.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/names.h"

// The naming rules spelled out one name at a time: plain names upper-cased,
// of case twins the smallest host name keeps the plain form, the others get
// the first free NAME~N.EXT in host name order.
inline std::map<std::string, std::string> namesByRule(std::vector<std::string> host) {
  std::sort(host.begin(), host.end());
  std::map<std::string, std::string> out;
  std::set<std::string> taken;
  std::vector<std::string> aliased;
  for (const std::string& h : host) {
    if (dos::names::isPlainHostName(h) && taken.insert(dos::names::upper(h)).second)
      out[h] = dos::names::upper(h);
    else
      aliased.push_back(h);
  }
  for (const std::string& h : aliased) {
    std::string base, ext;
    dos::names::aliasParts(h, base, ext);
    for (unsigned n = 1;; ++n) {
      std::string digits = std::to_string(n);
      std::string alias = base.substr(0, 7 - digits.size()) + "~" + digits + (ext.empty() ? "" : "." + ext);
      if (taken.insert(alias).second) {
        out[h] = alias;
        break;
      }
    }
  }
  return out;
}

// Host names that meet every rule: case twins three deep, names that look
// like aliases, long names sharing a prefix past nine aliases, names that
// sort differently by their DOS and their host form.
inline std::vector<std::string> trickyHostNames() {
  // clang-format off
  std::vector<std::string> names = {
      "readme.txt", "README.TXT", "ReadMe.txt", "LONGNA~1.MOD", "longna~2.mod", "a-b", "a.b", "A_B",
      "x.tar.gz", "x~1.tar", ".profile", "caf\xc3\xa9.mod", "Song.Mod", "song.mod", "sOng.mod",
      "12345678.9ab", "$x$.~~~"};
  for (int i = 0; i < 14; ++i) names.push_back("long name " + std::to_string(i) + ".module");
  for (int i = 0; i < 3; ++i) names.push_back("LongNa" + std::to_string(i) + ".MOD");
  return names;
}
// clang-format on
