#include "platform/forms/controls/dir_list.h"

#include <algorithm>

#include "platform/forms/forms.h"
#include "platform/forms/internal.h"

namespace forms {

using namespace detail;

const DirList::Entry& DirList::entry(int i) const {
  static const Entry kNone;
  if (i < 0 || i >= ListCount()) return kNone;
  return properties_.now.entries[static_cast<size_t>(i)];
}

// Deep paths indent no further than leaves a whole 8.3 name readable beside
// its mark (half the width in a list too narrow for that), so the names of a
// deep tree never slide out of the list.
std::string DirList::lineText(int i) const {
  constexpr uint8_t kOpenMark = 0x1F, kClosedMark = 0x10;
  constexpr int kMarkAndName = 1 + 12;
  const Entry& e = entry(i);
  const int width = linesArea().width - (hasBorder() ? 0 : 1);
  const int deepest = width > kMarkAndName ? width - kMarkAndName : width / 2;
  const int indent = std::min(e.depth, deepest);
  return std::string(static_cast<size_t>(indent), ' ') + static_cast<char>(e.open ? kOpenMark : kClosedMark) +
         e.name;
}

// The path's own chain of open directories, then its subdirectories; the
// shown directory is highlighted.
void DirList::Refresh() {
  State& d = properties_.now;
  d.entries.clear();
  const std::string& path = d.path;
  if (path.size() < 3) return;
  const FileSystem& fs = Engine::instance().fileSystem;
  std::string prefix = path.substr(0, 3);  // "C:\"
  d.entries.push_back({prefix, prefix, 0, true});
  size_t pos = 3;
  int depth = 1;
  while (pos < path.size()) {
    size_t end = path.find('\\', pos);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(pos, end - pos);
    if (!name.empty()) d.entries.push_back({name, path.substr(0, end), depth++, true});
    pos = end + 1;
  }
  std::string base = path.back() == '\\' ? path : path + "\\";
  if (fs.subdirs)
    for (const std::string& name : fs.subdirs(path)) d.entries.push_back({name, base + name, depth, false});
  int open = static_cast<int>(std::count_if(d.entries.begin(), d.entries.end(), [](const Entry& e) { return e.open; }));
  d.listIndex = std::clamp(open - 1, 0, std::max(0, ListCount() - 1));
  setTop(0);
  // Up to half the rows below the shown directory go to its subdirectories,
  // so a deep path does not push them all out of view.
  const int subdirs = ListCount() - open;
  showLine(d.listIndex + std::min(subdirs, rows() / 2));
  moveTo(d.listIndex, false);
}

void DirList::SetPath(const std::string& dosPath) {
  const FileSystem& fs = Engine::instance().fileSystem;
  std::optional<std::string> full = fs.fullPath ? fs.fullPath(dosPath) : std::nullopt;
  if (!full || (fs.dirExists && !fs.dirExists(*full))) return;  // a path that cannot be shown leaves the list as it is
  properties_.now.path = *full;
  Refresh();
  fire(Change);
}

void DirList::moveTo(int index, bool /*byUser*/) {
  int count = ListCount();
  properties_.now.listIndex = count == 0 ? 0 : std::clamp(index, 0, count - 1);
  showLine(properties_.now.listIndex);
}

void DirList::openHighlighted() {
  if (ListIndex() < 0 || ListIndex() >= ListCount()) return;
  std::string path = entry(ListIndex()).path;
  SetPath(path);
}

bool DirList::key(const term::KeyEvent& k) {
  if (k.keyCode == term::kKeyReturn) {
    openHighlighted();
    return true;
  }
  return ScrollingList::key(k);
}

void DirList::restoreDesign() {
  ScrollingList::restoreDesign();
  properties_.now.listIndex = 0;
  Refresh();
}

}  // namespace forms
