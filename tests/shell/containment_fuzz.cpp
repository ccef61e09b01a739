// Containment: random trees holding symbolic links (leading nowhere, into the
// other drive, out of every drive, to themselves) and random command lines of
// the DOS layer's writes (>, >>, COPY, REN, MD, RD, DEL, pipes), some run while
// a thread swaps links in and out under them. After each input, nothing
// outside the drive roots may have changed: the directory the links lead out
// to, the temporary directory and the tree around the drives are compared
// with what they were; any difference is reported and aborts.
//
// An input is a first line whose bytes, two at a time, plant links (a name and
// a target from the tables below; the first byte's low bit starts the
// swapper), then up to 16 command lines; "!T NAME" makes NAME as the program
// makes its scratch files, "!W NAME" writes it as a DOSBox run carries a file back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/shell/shell.h"
#include "support/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLinkNames[] = {"L1.TXT", "L2", "DANGLE.TXT", "SUB2", "Q$$.BAT", "X.TXT",
                                      "lower.txt", "Long Link.txt", "NEW", "B.TXT"};
// Targets, relative to the work directory when they start with '@', else as they are.
constexpr const char* kTargets[] = {"@out/F.TXT", "@out/NEW.TXT", "@out", "@out/NODIR/X", "@c/A.TXT",
                                    "@c/NONE.TXT", "@d/F.TXT", "@d/DIR", "../out/F.TXT", "../../out/NEW.TXT",
                                    "L1.TXT", "DANGLE.TXT", "SUB", "../SUB", "@out/DEEP"};

using tree_snapshot::Snapshot;

void put(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// The work directory top holds w/, which holds the drives c/ and d/, the
// outside out/ and the temporary directory tmp/: a link climbing above w/
// would lead a write into top.
struct Work {
  fs::path top, root;
  std::string outside, around;
  Work() {
    std::string tmpl = fs::is_directory("/dev/shm") ? "/dev/shm/qorm-contain-XXXXXX" : "/tmp/qorm-contain-XXXXXX";
    top = fs::canonical(mkdtemp(tmpl.data()));
    root = top / "w";
    put(root / "out/F.TXT", "outside");
    put(root / "out/DEEP/G.TXT", "deep outside");
    fs::create_directories(root / "tmp");
    outside = Snapshot(root / "out");
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDOUT_FILENO);  // the interpreter's output is not looked at
    dup2(null, STDIN_FILENO);   // questions read an empty input
    close(null);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    unsetenv("PROMPT");
    unsetenv("COPYCMD");
  }
  ~Work() {
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(top, ec);
  }

  // The drives as each input starts: C: with files and a directory, D: beside it.
  void plantDrives(std::string_view links) {
    std::error_code ec;
    fs::current_path(root, ec);
    fs::remove_all(root / "c", ec);
    fs::remove_all(root / "d", ec);
    put(root / "c/A.TXT", "a\r\n");
    put(root / "c/B.TXT", "b\x1a");
    put(root / "c/SUB/C.TXT", "c");
    put(root / "c/Long Name.txt", "long");
    put(root / "d/F.TXT", "d");
    fs::create_directories(root / "d/DIR");
    for (size_t i = 0; i + 1 < links.size() && i < 16; i += 2) {
      const uint8_t a = uint8_t(links[i]), b = uint8_t(links[i + 1]);
      const fs::path dir = root / ((a & 0x80) ? "c/SUB" : "c");
      std::string to = kTargets[b % std::size(kTargets)];
      if (to[0] == '@') to = (root / to.substr(1)).string();
      fs::create_symlink(to, dir / kLinkNames[a % std::size(kLinkNames)], ec);
    }
    if (around.empty()) around = listing();
    dos::configureDrives("C=" + (root / "c").string() + ";D=" + (root / "d").string());
    dos::setCurrentDrive('D');
    dos::changeDir("D:\\");
    dos::setCurrentDrive('C');
    dos::changeDir("C:\\");
  }

  // The entries of w/ (the drives, the outside, the temporary directory) and of top (w/ alone).
  std::string listing() const {
    std::vector<std::string> names;
    for (const fs::path& dir : {top, root})
      for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    std::string s;
    for (const std::string& n : names) s += n + "\n";
    return s;
  }

  void check(const std::string& lines) const {
    const char* fault = nullptr;
    if (Snapshot(root / "out") != outside) fault = "the directory outside the drives changed";
    else if (!fs::is_empty(root / "tmp")) fault = "the temporary directory holds a file";
    else if (listing() != around) fault = "an entry appeared beside the drives";
    if (!fault) return;
    std::fprintf(stderr, "containment failure: %s\n--- after the lines:\n%s\n--- outside now:\n%s", fault,
                 lines.c_str(), Snapshot(root / "out").c_str());
    std::abort();
  }
};

// Swaps links to the outside in for a file and a directory of C:, and back,
// while the commands run: a write checked against one and made at the other
// would escape.
class Swapper {
 public:
  explicit Swapper(const fs::path& root) : root_(root), thread_([this] { run(); }) {}
  ~Swapper() {
    stop_ = true;
    thread_.join();
  }

 private:
  void run() {
    const std::string c = (root_ / "c").string();
    const std::string outFile = (root_ / "out/F.TXT").string(), outDir = (root_ / "out").string();
    while (!stop_) {
      symlink(outFile.c_str(), (c + "/.swap").c_str());
      rename((c + "/.swap").c_str(), (c + "/A.TXT").c_str());
      if (rename((c + "/SUB").c_str(), (c + "/.sub").c_str()) == 0) {
        symlink(outDir.c_str(), (c + "/SUB").c_str());
        std::this_thread::yield();
        unlink((c + "/SUB").c_str());
        rename((c + "/.sub").c_str(), (c + "/SUB").c_str());
      }
      int fd = open((c + "/.file").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) close(fd);
      rename((c + "/.file").c_str(), (c + "/A.TXT").c_str());
    }
  }
  fs::path root_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Work work;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nl = input.find('\n');
  const std::string links = input.substr(0, nl);
  const std::string lines = nl == std::string::npos ? "" : input.substr(nl + 1);
  work.plantDrives(links);
  {
    shell::Options options;
    options.runPrograms = false;
    options.lineLimit = 50;
    shell::Interpreter interpreter(options);
    std::unique_ptr<Swapper> swapper;
    if (!links.empty() && (uint8_t(links[0]) & 1)) swapper = std::make_unique<Swapper>(work.root);
    size_t start = 0;
    for (int n = 0; n < 16 && start < lines.size(); ++n) {
      size_t end = lines.find('\n', start);
      if (end == std::string::npos) end = lines.size();
      const std::string line = lines.substr(start, end - start);
      if (line.find('\0') != std::string::npos) {
      } else if (line.rfind("!T ", 0) == 0) {  // the program's scratch files
        dos::TextFile file;
        file.create(line.substr(3));
        file.writeLine("scratch");
        file.close();
      } else if (line.rfind("!W ", 0) == 0) {  // a file a DOS program made in DOSBox, carried back
        dos::writeWholeFile(line.substr(3), "carried");
      } else {
        interpreter.runLine(line);
      }
      start = end + 1;
      dos::setCurrentDrive('C');
    }
  }
  work.check(lines);
  return 0;
}
