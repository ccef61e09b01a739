#include "platform/dos/tree_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

#include "platform/dos/dir_cache.h"
#include "platform/dos/dos.h"
#include "platform/dos/host_status.h"
#include "platform/dos/names.h"
#include "platform/dos/parallel.h"

namespace dos {
namespace {

unsigned gThreads = 0;  // 0: the machine's cores

unsigned threadCount() { return gThreads ? gThreads : unsigned(workThreads()); }

// The trees are cut into about this many pieces per thread, so that one big
// piece does not keep the others waiting.
constexpr size_t kPiecesPerThread = 4;
// Pieces are cut at most this many levels below the trees given.
constexpr int kCutLevels = 3;
constexpr int kPollMs = 10;

std::string childDos(const std::string& dosDir, std::string_view name) {
  std::string s = dosDir;
  if (s.back() != '\\') s += '\\';
  s.append(name);
  return s;
}

// Mount points, read once per search: only there can a directory lie on a
// kernel file system, which is not entered.
std::unordered_set<std::string> mountPoints() {
  std::unordered_set<std::string> points;
  forEachMount([&points](const std::vector<std::string_view>& fields) {
    if (fields.size() < 5) return;
    const std::string_view point = fields[4];
    std::string plain;  // the kernel writes blanks and the like as \ooo
    for (size_t i = 0; i < point.size(); ++i) {
      if (point[i] == '\\' && i + 3 < point.size()) {
        plain += char((point[i + 1] - '0') * 64 + (point[i + 2] - '0') * 8 + (point[i + 3] - '0'));
        i += 3;
      } else {
        plain += point[i];
      }
    }
    points.insert(plain);
  });
  return points;
}

// One copy of a name met by a walk: its host path as a thread finds it, its
// DOS path once the DOS layer has named it.
struct Copy {
  size_t name;
  std::string path;
};

// A piece of the work, in walk order: the files of one directory (found
// while cutting the trees) or a whole tree (walked by a thread).
struct Piece {
  std::string dosDir, hostDir;
  bool wholeTree = false;
  int level = 0;  // below the tree it was cut from
  std::vector<Copy> copies;
  std::atomic<bool> done{false};
  std::mutex at;      // guards where
  std::string where;  // the directory its thread is in, as far as DOS names are known
};

// The names searched for, as a walk compares them: upper case, at most 12 bytes.
class Wanted {
 public:
  explicit Wanted(const std::vector<std::string>& names) : names_(names) {
    for (const std::string& n : names_) {
      if (!n.empty()) first_[static_cast<unsigned char>(n[0])] = true;
      shortest_ = std::min(shortest_, n.size());
    }
  }
  // The index of the name hostName shows as, when it is one of them.
  std::optional<size_t> of(const char* hostName, size_t length) const {
    if (length > 12 || length == 0) return std::nullopt;
    char up[12];
    for (size_t i = 0; i < length; ++i) {
      char c = hostName[i];
      up[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    if (!first_[static_cast<unsigned char>(up[0])]) return std::nullopt;
    for (size_t k = 0; k < names_.size(); ++k)
      if (names_[k].size() == length && std::memcmp(names_[k].data(), up, length) == 0) return k;
    return std::nullopt;
  }
  size_t size() const { return names_.size(); }
  const std::string& name(size_t i) const { return names_[i]; }
  size_t shortest() const { return shortest_; }

 private:
  const std::vector<std::string>& names_;
  std::array<bool, 256> first_{};
  size_t shortest_ = 12;
};

// What a directory entry is, from its type (a stat only for links and
// unknown types): a file, a directory, or nothing DOS shows.
enum class Kind { File,
                  Directory,
                  Hidden };
Kind kindOf(int dirFd, const char* name, unsigned char type, bool follow) {
  if (type == DT_REG) return Kind::File;
  if (type == DT_DIR) return Kind::Directory;
  if (type != DT_LNK && type != DT_UNKNOWN) return Kind::Hidden;
  struct stat st {};
  if (fstatat(dirFd, name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return Kind::Hidden;
  if (S_ISREG(st.st_mode)) return Kind::File;
  if (S_ISDIR(st.st_mode)) return Kind::Directory;
  if (S_ISLNK(st.st_mode)) return kindOf(dirFd, name, DT_LNK, true) == Kind::Hidden ? Kind::Hidden : Kind::File;
  return Kind::Hidden;
}

// A thread's walk of whole trees, with the host alone: one open, one
// getdents64 loop and no stat per directory where the entry types answer;
// its buffers are kept from one directory to the next.
class TreeWalker {
 public:
  TreeWalker(const Wanted& wanted, size_t maxPath, const std::unordered_set<std::string>& mounts,
             const std::atomic<bool>& quit)
      : wanted_(wanted), maxPath_(maxPath), mounts_(mounts), quit_(quit), buffer_(64 * 1024) {}

  void walk(Piece& piece) {
    int fd = open(piece.hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    host_ = piece.hostDir;
    shown_ = piece.dosDir;
    walkDir(fd, piece.dosDir.size(), 0, true, piece);
    close(fd);
  }

 private:
  struct Level {
    std::vector<std::string> subdirs;
    struct Met {
      std::string name;
      unsigned char type;
      size_t index;
    };
    std::vector<Met> met;  // entries named as a wanted name, of any kind
  };

  // dosLength: the shortest the DOS path of this directory can be.
  void walkDir(int fd, size_t dosLength, size_t depth, bool shownWhole, Piece& piece) {
    if (quit_.load(std::memory_order_relaxed)) return;
    if (levels_.size() <= depth) levels_.emplace_back();
    Level& level = levels_[depth];
    level.subdirs.clear();
    level.met.clear();
    if (!read(fd, level)) return;
    takeCopies(fd, level, piece);
    const size_t hostLength = host_.size(), shownLength = shown_.size();
    for (size_t i = 0; i < level.subdirs.size(); ++i) {
      const std::string& name = level.subdirs[i];
      const bool plain = names::isPlainHostName(name);
      // An alias is never shorter than the plain name it stands for, nor than three characters.
      const size_t childLength = dosLength + 1 + (plain ? name.size() : 3);
      if (childLength + 1 + wanted_.shortest() > maxPath_) continue;
      host_.resize(hostLength);
      host_.append("/").append(name);
      if (!mounts_.empty() && mounts_.count(host_) && isKernelMount(fd, name)) continue;
      int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) continue;
      const bool shown = shownWhole && plain;
      shown_.resize(shownLength);
      if (shown) shown_ = childDos(shown_, names::upper(name));
      if (shown) publish(piece);
      walkDir(child, childLength, depth + 1, shown, piece);
      close(child);
    }
    host_.resize(hostLength);
    shown_.resize(shownLength);
  }

  bool read(int fd, Level& level) {
    for (;;) {
      const long n = syscall(SYS_getdents64, fd, buffer_.data(), buffer_.size());
      if (n < 0) return false;
      if (n == 0) return true;
      for (long at = 0; at < n;) {
        auto* d = reinterpret_cast<const dirent64*>(buffer_.data() + at);
        at += d->d_reclen;
        const char* name = d->d_name;
        if (cache::isDots(name)) continue;
        unsigned char type = d->d_type;
        if (type == DT_UNKNOWN) type = kindOf(fd, name, DT_UNKNOWN, false) == Kind::Directory ? DT_DIR : DT_UNKNOWN;
        const size_t length = std::strlen(name);
        if (auto index = wanted_.of(name, length)) level.met.push_back({name, type, *index});
        if (type == DT_DIR) level.subdirs.emplace_back(name, length);
      }
    }
  }

  // Of a name's case forms in one directory, the smallest DOS can show
  // takes the name; it is a copy when it is a file.
  void takeCopies(int fd, Level& level, Piece& piece) {
    if (level.met.empty()) return;
    std::sort(level.met.begin(), level.met.end(),
              [](const Level::Met& a, const Level::Met& b) { return a.index != b.index ? a.index < b.index : a.name < b.name; });
    for (size_t i = 0; i < level.met.size();) {
      size_t j = i;
      Kind kind = Kind::Hidden;
      for (; j < level.met.size() && level.met[j].index == level.met[i].index; ++j)
        if (kind == Kind::Hidden) {
          kind = kindOf(fd, level.met[j].name.c_str(), level.met[j].type, true);
          if (kind == Kind::File) piece.copies.push_back({level.met[j].index, host_ + "/" + level.met[j].name});
        }
      i = j;
    }
  }

  bool isKernelMount(int fd, const std::string& name) {
    int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) return true;
    const bool kernel = cache::isKernelFileSystem(child);
    close(child);
    return kernel;
  }

  void publish(Piece& piece) {
    std::lock_guard lock(piece.at);
    piece.where = shown_;
  }

  const Wanted& wanted_;
  const size_t maxPath_;
  const std::unordered_set<std::string>& mounts_;
  const std::atomic<bool>& quit_;
  std::vector<char> buffer_;
  std::deque<Level> levels_;  // one a depth, kept where they are while deeper ones are added
  std::string host_, shown_;
};

// DOS paths in walk order: at the first part where they differ a file comes
// before a subdirectory, and subdirectories by name.
bool walksFirst(const std::string& a, const std::string& b) {
  size_t i = 0;
  for (;;) {
    const size_t ea = a.find('\\', i), eb = b.find('\\', i);
    const std::string_view pa = std::string_view(a).substr(i, ea == std::string::npos ? std::string::npos : ea - i);
    const std::string_view pb = std::string_view(b).substr(i, eb == std::string::npos ? std::string::npos : eb - i);
    const bool fileA = ea == std::string::npos, fileB = eb == std::string::npos;
    if (pa != pb || fileA || fileB) {
      if (fileA != fileB) return fileA;
      return pa < pb;
    }
    i = ea + 1;
  }
}

class Search {
 public:
  Search(const std::vector<std::string>& names, size_t maxPath, TreeSearchWatcher& watcher)
      : wanted_(names), maxPath_(maxPath), watcher_(watcher), left_(names.size()), taken_(names.size()) {}

  TreeSearchEnd run(const std::vector<std::string>& dosDirs) {
    for (const std::string& d : dosDirs) {
      auto host = toHost(d);
      if (!host) continue;
      auto p = std::make_unique<Piece>();
      p->dosDir = d;
      p->hostDir = *host;
      p->wholeTree = true;
      pieces_.push_back(std::move(p));
    }
    if (!cut()) return TreeSearchEnd::Stopped;
    mounts_ = mountPoints();
    startThreads();
    return merge();
  }

  // However the search ends, its threads end with it.
  ~Search() {
    quit_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  // Cuts the first trees into their own files and subtrees, level by level,
  // until there are pieces enough for the threads; the directories cut are
  // read here, as the DOS layer lists them.
  bool cut() {
    const size_t enough = threadCount() * kPiecesPerThread;
    for (int level = 0; level < kCutLevels && threadCount() > 1; ++level) {
      size_t trees = 0;
      for (const auto& p : pieces_) trees += p->wholeTree;
      if (trees >= enough) break;
      std::vector<std::unique_ptr<Piece>> next;
      for (auto& p : pieces_) {
        if (!p->wholeTree || p->level != level || trees >= enough) {
          next.push_back(std::move(p));
          continue;
        }
        if (watcher_.stopRequested()) return false;
        watcher_.entering(p->dosDir);
        std::vector<DirEntry> entries;
        if (!findBrief(childDos(p->dosDir, "*.*"), kDirectory | kHidden | kSystem, entries).ok()) continue;
        auto files = std::make_unique<Piece>();
        files->dosDir = p->dosDir;
        files->done = true;
        std::vector<std::unique_ptr<Piece>> subtrees;
        for (const DirEntry& e : entries) {
          if (e.attr & kDirectory) {
            if (e.isLink || e.name[0] == '.') continue;
            const std::string dos = childDos(p->dosDir, e.name);
            if (dos.size() + 1 + wanted_.shortest() > maxPath_) continue;
            auto sub = std::make_unique<Piece>();
            sub->dosDir = dos;
            sub->hostDir = e.hostPath;
            sub->wholeTree = true;
            sub->level = level + 1;
            subtrees.push_back(std::move(sub));
          } else if (auto index = wanted_.of(e.name.data(), e.name.size())) {
            files->copies.push_back({*index, childDos(p->dosDir, e.name)});
          }
        }
        trees = trees - 1 + subtrees.size();
        next.push_back(std::move(files));
        for (auto& s : subtrees) next.push_back(std::move(s));
      }
      pieces_ = std::move(next);
    }
    return true;
  }

  void startThreads() {
    for (size_t i = 0; i < pieces_.size(); ++i)
      if (pieces_[i]->wholeTree) trees_.push_back(pieces_[i].get());
    // At least one thread besides the caller's, which keeps telling where
    // the search is and asking whether to stop.
    const unsigned n = std::min<unsigned>(threadCount(), unsigned(std::max<size_t>(trees_.size(), 1)));
    HelpersTakeNoSignals started;
    for (unsigned t = 0; t < n; ++t) threads_.emplace_back([this] { work(); });
  }

  void work() {
    TreeWalker walker(wanted_, maxPath_, mounts_, quit_);
    for (size_t i; (i = next_.fetch_add(1)) < trees_.size() && !quit_;) {
      walker.walk(*trees_[i]);
      {
        std::lock_guard lock(doneLock_);
        trees_[i]->done = true;
      }
      doneSignal_.notify_all();
    }
  }

  // Takes the pieces' copies in walk order; while a piece is still being
  // walked, tells where its thread is and asks whether to stop.
  TreeSearchEnd merge() {
    for (size_t i = 0; i < pieces_.size(); ++i) {
      Piece& p = *pieces_[i];
      if (!waitFor(p)) return TreeSearchEnd::Stopped;
      if (p.wholeTree) {
        watcher_.entering(p.dosDir);
        toDosPaths(p);
      }
      take(p);
      if (left_ == 0) {
        for (size_t k = i + 1; k < pieces_.size(); ++k)
          if (pieces_[k]->wholeTree) watcher_.entering(pieces_[k]->dosDir);
        return TreeSearchEnd::AllFound;
      }
    }
    return TreeSearchEnd::Finished;
  }

  bool waitFor(Piece& p) {
    std::string told;
    for (;;) {
      if (watcher_.stopRequested()) return false;
      {
        std::unique_lock lock(doneLock_);
        if (doneSignal_.wait_for(lock, std::chrono::milliseconds(kPollMs), [&] { return p.done.load(); })) return true;
      }
      std::string where;
      {
        std::lock_guard lock(p.at);
        where = p.where.empty() ? p.dosDir : p.where;
      }
      if (where != told) watcher_.entering(told = where);
    }
  }

  // A thread found copies by host path; the DOS paths of their directories
  // come from the DOS layer, here on the caller's thread (the copy itself
  // shows under the name searched for, also when it is a link). A copy no
  // drive shows is dropped.
  void toDosPaths(Piece& p) {
    std::vector<Copy> shown;
    for (Copy& c : p.copies) {
      if (taken_[c.name]) continue;
      const size_t slash = c.path.rfind('/');
      if (std::optional<std::string> dir = fromHost(c.path.substr(0, slash)))
        shown.push_back({c.name, childDos(*dir, wanted_.name(c.name))});
    }
    p.copies = std::move(shown);
  }

  void take(Piece& p) {
    std::sort(p.copies.begin(), p.copies.end(), [](const Copy& a, const Copy& b) {
      return a.name != b.name ? a.name < b.name : walksFirst(a.path, b.path);
    });
    std::vector<std::pair<size_t, std::string>> found;
    for (const Copy& c : p.copies) {
      if (taken_[c.name] || c.path.size() > maxPath_) continue;
      taken_[c.name] = true;
      --left_;
      found.emplace_back(c.name, c.path);
    }
    // Told in walk order, as a walk would meet them.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return walksFirst(a.second, b.second); });
    for (const auto& [name, path] : found) watcher_.found(name, path);
  }

  Wanted wanted_;
  const size_t maxPath_;
  TreeSearchWatcher& watcher_;
  size_t left_;
  std::vector<bool> taken_;
  std::vector<std::unique_ptr<Piece>> pieces_;
  std::vector<Piece*> trees_;
  std::unordered_set<std::string> mounts_;
  std::vector<std::thread> threads_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> quit_{false};
  std::mutex doneLock_;
  std::condition_variable doneSignal_;
};

}  // namespace

TreeSearchEnd searchTrees(const std::vector<std::string>& dosDirs, const std::vector<std::string>& names,
                          size_t maxPath, TreeSearchWatcher& watcher) {
  if (names.empty()) return TreeSearchEnd::AllFound;
  return Search(names, maxPath, watcher).run(dosDirs);
}

void setTreeSearchThreads(unsigned threads) { gThreads = std::min(threads, 16u); }

}  // namespace dos
