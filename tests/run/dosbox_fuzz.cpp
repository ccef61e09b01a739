// What a DOSBox run is given and what it carries back, from arbitrary command
// lines and current directories on a drive tree of long names, names with '%',
// and links out of the drives and into them:
// - the loader's data holds the tail as DOS cuts it, then the program's path;
// - the configuration is lines of the forms QORM writes, with no name able to
//   end a line or start a command of its own, and ends by running the loader;
// - the alias views are directories and links inside the run directory, each
//   link to an entry inside the drives;
// - files a DOS program leaves in the views are carried back without anything
//   outside the drives changing.
//
// An input is a command tail line, a current directory line for C:, then
// lines "NAME=bytes" of files the program leaves in every view directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/run/dosbox_config.h"
#include "platform/run/dosbox_view.h"
#include "platform/run/run.h"
#include "support/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "dosbox fuzz: %s\n", what);
  std::abort();
}

void put(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

using tree_snapshot::Snapshot;

bool under(const std::string& path, const std::string& root) {
  return path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

struct Work {
  fs::path root;
  std::string outside;
  Work() {
    std::string tmpl = fs::is_directory("/dev/shm") ? "/dev/shm/qorm-dosbox-fuzz-XXXXXX"
                                                    : "/tmp/qorm-dosbox-fuzz-XXXXXX";
    root = fs::canonical(mkdtemp(tmpl.data()));
    put(root / "out/F.TXT", "outside");
    outside = Snapshot(root / "out");
  }
  ~Work() {
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(root, ec);
  }
  void plant() {
    std::error_code ec;
    fs::current_path(root, ec);
    fs::remove_all(root / "c", ec);
    fs::remove_all(root / "d", ec);
    fs::remove_all(root / "run", ec);
    put(root / "c/GUS/DMP.EXE", "MZ");
    put(root / "c/MODS/Long Song.mod", "x");
    put(root / "c/MODS/plain.mod", "x");
    put(root / "c/MODS/100%.mod", "x");
    put(root / "c/50%/Long Name.mod", "x");
    put(root / "c/Long Directory/Deep Song.mod", "x");
    put(root / "c/MODS/Q.LST", "C:\\MODS\\LONGSO~1.MOD\r\nC:\\LONGDI~1\\DEEPSO~1.MOD\r\n");
    put(root / "d/F.TXT", "d");
    fs::create_symlink(root / "out/F.TXT", root / "c/MODS/OUT.TXT", ec);
    fs::create_symlink(root / "out/NEW.TXT", root / "c/MODS/DANGLE.TXT", ec);
    fs::create_symlink(root / "d/F.TXT", root / "c/Long Directory/IN.TXT", ec);
    fs::create_directory_symlink(root / "out", root / "c/Long Directory/OUTDIR", ec);
    fs::create_directories(root / "run", ec);
    dos::configureDrives("C=" + (root / "c").string() + ";D=" + (root / "d").string());
    dos::setCurrentDrive('D');
    dos::changeDir("D:\\");
    dos::setCurrentDrive('C');
    dos::changeDir("C:\\");
  }
};

void checkLoaderData(const std::string& program, const std::string& tail) {
  const std::string data = run::loaderData(program, tail);
  const size_t n = std::min(tail.size(), run::kMaxDosTail);
  if (data.size() < 2 + n || static_cast<unsigned char>(data[0]) != n) fault("the tail's length is wrong");
  if (data.compare(1, n, tail, 0, n) != 0 || data[1 + n] != '\r') fault("the tail is not as DOS cuts it");
  if (data.size() < program.size() + 1 ||
      data.compare(data.size() - program.size() - 1, program.size(), program) != 0 || data.back() != '\0')
    fault("the program's path does not end the data");
}

// Every line of the configuration is one QORM writes: a section, a setting,
// "@echo off", "mount X \"dir/X\"", "X:", "cd \...", "cls", the loader, "exit".
void checkConfig(const fs::path& runDir) {
  const std::vector<char> drives = {'C', 'D'};
  const std::string text = run::configText(runDir, drives, 'Y');
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) fault("the configuration does not end in a line feed");
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  if (lines.size() < 3 || lines[lines.size() - 3] != "cls" || lines[lines.size() - 2] != "Y:\\QORMRUN.COM" ||
      lines.back() != "exit")
    fault("the configuration does not end by running the loader");
  for (const std::string& l : lines) {
    for (unsigned char c : l)
      if (c < 0x20 || c == 0x7f) fault("a control character in the configuration");
    if (l.empty() || l == "[gus]" || l == "gus=true" || l == "[autoexec]" || l == "@echo off" || l == "cls" ||
        l == "exit" || l == "Y:\\QORMRUN.COM")
      continue;
    if (l.size() == 2 && l[1] == ':' && (l[0] == 'C' || l[0] == 'D')) continue;
    if (l.rfind("mount ", 0) == 0) {
      const std::string want = std::string("mount ") + l[6] + " \"" + (runDir / (l[6] == 'Y' ? "RUN" : std::string(1, l[6]))).string() + "\"";
      if (l != want) fault("a mount line that is not QORM's");
      continue;
    }
    if (l.rfind("cd \\", 0) == 0) {
      // A '%' stands doubled in DOSBox's batch; nothing else may be special.
      const std::string dir = l.substr(3);
      for (size_t i = 0; i < dir.size(); ++i) {
        if (dir[i] == '%' && (i + 1 >= dir.size() || dir[++i] != '%')) fault("a lone % in a cd line");
        if (dir[i] == '"' || dir[i] == '|' || dir[i] == '<' || dir[i] == '>')
          fault("a character a DOSBox batch would act on in a cd line");
      }
      continue;
    }
    fault("a line QORM does not write");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Work work;
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (input.find('\0') != std::string::npos) return 0;  // a command line holds none
  const size_t nl1 = input.find('\n');
  const size_t nl2 = nl1 == std::string::npos ? nl1 : input.find('\n', nl1 + 1);
  const std::string tail = input.substr(0, nl1);
  const std::string cwd = nl1 == std::string::npos ? "" : input.substr(nl1 + 1, nl2 - nl1 - 1);
  const std::string files = nl2 == std::string::npos ? "" : input.substr(nl2 + 1);
  work.plant();
  if (!cwd.empty()) dos::changeDir(cwd);
  const std::string program = "C:\\GUS\\DMP.EXE";

  checkLoaderData(program, tail);
  const fs::path runDir = work.root / "run";
  checkConfig(runDir);

  const std::vector<std::string> aliased = run::aliasedPaths(program, tail);
  for (const std::string& p : aliased)
    if (p.size() < 3 || p[1] != ':' || p[2] != '\\' || p.find('~') == std::string::npos)
      fault("an aliased path that is no full DOS path with an alias");
  run::DriveViews views;
  if (!views.build(runDir, aliased)) return 0;
  const std::string c = (work.root / "c").string(), d = (work.root / "d").string();
  for (const fs::path& made : views.made()) {
    if (!under(made.string(), runDir.string())) fault("a view entry outside the run directory");
    if (fs::is_symlink(made)) {
      const std::string to = fs::read_symlink(made).string();
      if (!under(to, c) && !under(to, d)) fault("a view link that leads out of the drives");
    } else if (!fs::is_directory(made)) {
      fault("a view entry that is neither a link nor a directory");
    }
  }
  // The program's files: in every view directory, over a link or beside them.
  for (size_t at = 0; at < files.size();) {
    size_t end = std::min(files.find('\n', at), files.size());
    const std::string line = files.substr(at, end - at);
    at = end + 1;
    const size_t eq = line.find('=');
    const std::string name = line.substr(0, eq);
    if (name.empty() || name.size() > 64 || name.find('/') != std::string::npos || name == "." || name == "..")
      continue;
    const std::string bytes = eq == std::string::npos ? "" : line.substr(eq + 1);
    for (const fs::path& made : views.made()) {
      if (fs::is_symlink(made) || !fs::is_directory(made)) continue;
      std::error_code ec;
      fs::remove(made / name, ec);
      put(made / name, bytes);
    }
  }
  views.returnNewFiles();
  if (Snapshot(work.root / "out") != work.outside) fault("a file outside the drives changed");
  return 0;
}
