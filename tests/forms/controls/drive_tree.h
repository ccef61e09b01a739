#pragma once
// A fake drive tree for the drive and directory lists: C: with MODS (holding
// 669 and S3M) and GAMES, D: with MUSIC, and E: mapped but empty.
#include "solo.h"

namespace formtest {

class DriveTreeSolo : public SoloTest {
 protected:
  void afterReset(forms::Engine& engine) override {
    UseFakeDrives(engine.fileSystem, {'C', 'D', 'E'}, tree_);
  }
  // Records Change as the value it leaves ("C:\MODS", "d:").
  template <class L, class V>
  void recordChanges(L& list, V value) {
    changes.clear();
    list.Change = [this, &list, value] { changes.push_back((list.*value)()); };
  }
  std::string changed() const {
    std::string out;
    for (const std::string& c : changes) out += (out.empty() ? "" : ",") + c;
    return "changes=" + out;
  }

  // clang-format off
  DirTree tree_ = {
      {"C:\\", {"GAMES", "MODS"}}, {"C:\\MODS", {"669", "S3M"}}, {"C:\\MODS\\669", {}}, {"C:\\MODS\\S3M", {}},
      {"C:\\GAMES", {}},           {"D:\\", {"MUSIC"}},          {"D:\\MUSIC", {}},     {"E:\\", {}}};
  std::vector<std::string> changes;
};
// clang-format on

}  // namespace formtest
