#pragma once
// build/dosshell /C run on a small drive tree: every case gets a fresh copy of
// the tree, its own standard input (the answers to the commands' questions),
// and is judged by what it printed and by every file's bytes afterwards.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace dosshell_run {

namespace fs = std::filesystem;

// Relative host path -> bytes; a path ending in '/' is a directory.
using Tree = std::map<std::string, std::string>;

// Directories show only when empty: a file or directory inside says they exist.
inline Tree Normalized(Tree t) {
  for (auto it = t.begin(); it != t.end();) {
    const std::string& k = it->first;
    auto next = std::next(it);
    bool dir = !k.empty() && k.back() == '/';
    if (dir && next != t.end() && next->first.compare(0, k.size(), k) == 0)
      it = t.erase(it);
    else
      it = next;
  }
  return t;
}

inline Tree ReadTree(const fs::path& root) {
  Tree t;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = it->path().lexically_relative(root).string();
    if (it->is_symlink()) {
      t[rel + "@"] = fs::read_symlink(it->path()).string();
      it.disable_recursion_pending();
    } else if (it->is_directory()) {
      t[rel + "/"] = "";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      t[rel] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
  }
  return Normalized(t);
}

// What a case does to a tree: new bytes for a path, nullopt where it is removed.
using Changes = std::map<std::string, std::optional<std::string>>;

// The tree with the changes made, as ReadTree would give it.
inline Tree Changed(Tree t, const Changes& changes) {
  for (const auto& [k, v] : changes) {
    if (v) t[k] = *v;
    else t.erase(k);
  }
  return Normalized(t);
}

// A line run on a fresh tree: what it prints, the tree's changes, and the
// standard input that answers its questions.
struct Case {
  std::string line;
  std::string out;
  Changes changes;
  std::string input = "";
};

inline void WriteTree(const fs::path& root, const Tree& t) {
  for (const auto& [rel, bytes] : t) {
    fs::path p = root / rel;
    if (!rel.empty() && rel.back() == '/') {
      fs::create_directories(p);
      continue;
    }
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    if (bytes.rfind("#!", 0) == 0) chmod(p.c_str(), 0755);  // a host program
  }
}

struct Result {
  std::string out;
  int status = -1;
};

// A step taken while the command waits for its input: once its output holds
// waitFor, act runs, and only then is the input given.
struct Midway {
  std::string waitFor;
  std::function<void()> act;
};

// Runs dosshell /C line in host directory cwd with input on its standard input.
inline Result Run(const std::string& dosshell, const fs::path& cwd, const std::string& drives,
                  const std::string& line, const std::string& input,
                  const std::vector<std::string>& env = {}, const Midway* midway = nullptr) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    setsid();  // no controlling terminal: questions read their standard input
    if (chdir(cwd.c_str()) != 0) _exit(126);
    setenv("QORM_DRIVES", drives.c_str(), 1);
    setenv("PROMPT", "$P$G", 1);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execl(dosshell.c_str(), dosshell.c_str(), "/C", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  Result r;
  char buf[4096];
  ssize_t n;
  if (midway) {
    while (r.out.find(midway->waitFor) == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0)
      r.out.append(buf, static_cast<std::size_t>(n));
    midway->act();
  }
  ssize_t ignored = write(in[1], input.data(), input.size());
  (void)ignored;
  close(in[1]);
  while ((n = read(out[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  waitpid(pid, &r.status, 0);
  return r;
}

// Dates, times, serial numbers and free space change from run to run.
inline std::string Steady(std::string s) {
  s = std::regex_replace(s, std::regex(R"(\d\d-\d\d-\d\d  [ \d]\d:\d\d[ap])"), "<stamp>");
  s = std::regex_replace(s, std::regex(R"(Serial Number is [0-9A-F]{4}-[0-9A-F]{4})"), "Serial Number is <serial>");
  s = std::regex_replace(s, std::regex(R"( +[\d,]+ bytes free)"), " <free> bytes free");
  return s;
}

}  // namespace dosshell_run
