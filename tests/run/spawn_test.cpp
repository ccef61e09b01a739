// Starting host programs: a start failure is told apart from the program's own
// status, the program gets exactly the environment and descriptors it is
// given (the session's private files only when it is one of QORM's own), its
// signals at their defaults, and it ends with its parent; what it leaves
// running is ended once it has ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process/process.h"
#include "platform/run/run.h"
#include "support/e2e_util.h"

namespace {

namespace fs = std::filesystem;
using e2e::Slurp;

bool Alive(pid_t pid) { return kill(pid, 0) == 0 && Slurp("/proc/" + std::to_string(pid) + "/stat").find(") Z") == std::string::npos; }

class Spawn : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qorm-spawn-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A sh script that writes what it finds to out.
  fs::path script(const std::string& name, const std::string& body, mode_t mode = 0755) {
    const fs::path p = dir_ / name;
    std::ofstream(p) << "#!/bin/sh\n"
                     << body;
    chmod(p.c_str(), mode);
    return p;
  }
  run::Start start(const fs::path& program) {
    run::Start s;
    s.args.push_back(program.string());
    return s;
  }
  fs::path out() const { return dir_ / "out"; }

  fs::path dir_;
};

TEST_F(Spawn, AStartFailureIsToldApartFromTheProgramsOwnStatus) {
  struct Case {
    const char* name;
    fs::path program;
    bool started;
    int error;   // when not started
    int status;  // the shell's view of the wait status, when started
  };
  // clang-format off
  const Case cases[] = {
      {"exit 0", script("ok", "exit 0\n"), true, 0, 0},
      {"exit 3", script("three", "exit 3\n"), true, 0, 3},
      {"exit 127 of its own", script("own127", "exit 127\n"), true, 0, 127},
      {"killed by a signal", script("killed", "kill -TERM $$\n"), true, 0, 128 + SIGTERM},
      {"no such file", dir_ / "missing", false, ENOENT, 0},
      {"no execute bit", script("noexec", "exit 0\n", 0644), false, EACCES, 0},
      {"no such interpreter", [&] {
         const fs::path p = dir_ / "badinterp";
         std::ofstream(p) << "#!/no/such/interpreter\n";
         chmod(p.c_str(), 0755);
         return p;
       }(), false, ENOENT, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    run::SpawnResult r = run::spawnAndWait(start(c.program));
    EXPECT_EQ(r.started, c.started) << c.name;
    if (c.started) EXPECT_EQ(process::shellStatus(r.waitStatus), c.status) << c.name;
    else EXPECT_EQ(r.error, c.error) << c.name;
  }
}

TEST_F(Spawn, TheProgramGetsItsArgumentsAndEnvironmentExactly) {
  run::Start s = start(script("env", "printf '%s|' \"$@\" >" + out().string() + "\necho >>" + out().string() +
                                         "\necho \"CMDLINE=$CMDLINE\" >>" + out().string() +
                                         "\necho \"GONE=${QORM_SPAWN_TEST_GONE-unset}\" >>" + out().string() + "\n"));
  s.args.insert(s.args.end(), {"two words", "*", "$HOME", ""});
  setenv("QORM_SPAWN_TEST_GONE", "here", 1);
  s.environment = run::Environment();
  s.environment.unset("QORM_SPAWN_TEST_GONE");
  s.environment.set("CMDLINE", "C:\\GUS\\DMP.EXE  a;b");
  unsetenv("QORM_SPAWN_TEST_GONE");
  ASSERT_TRUE(run::spawnAndWait(s).started);
  EXPECT_EQ(Slurp(out()), "two words|*|$HOME||\nCMDLINE=C:\\GUS\\DMP.EXE  a;b\nGONE=unset\n");
}

// Signals this process ignores or catches are at their defaults in the
// program, and none is blocked.
TEST_F(Spawn, TheProgramsSignalsAreAtTheirDefaults) {
  struct sigaction ignore {
  }, saved[3];
  ignore.sa_handler = SIG_IGN;
  const int ignored[] = {SIGINT, SIGPIPE, SIGTSTP};
  for (int i = 0; i < 3; ++i) sigaction(ignored[i], &ignore, &saved[i]);
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  sigprocmask(SIG_BLOCK, &block, &old);
  ASSERT_TRUE(run::spawnAndWait(start(script("sigs", "grep -E '^Sig(Blk|Ign)' /proc/self/status >" +
                                                         out().string() + "\n")))
                  .started);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  for (int i = 0; i < 3; ++i) sigaction(ignored[i], &saved[i], nullptr);
  EXPECT_EQ(Slurp(out()), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

// The session's private files reach QORM's own processes only, and a
// descriptor put in place reaches the program.
TEST_F(Spawn, OnlyQormsOwnProcessesGetTheSessionsFiles) {
  unsetenv("QORM_SPAWN_TEST_FD");
  process::keepSessionFile("QORM_SPAWN_TEST_FD", "qorm-spawn-test");
  const int session = process::sessionFile("QORM_SPAWN_TEST_FD");
  ASSERT_GE(session, 3);
  const fs::path log = dir_ / "log";
  const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const fs::path looker = script("fds", "if [ -e /proc/$$/fd/" + std::to_string(session) +
                                            " ]; then echo has it; else echo has none; fi\necho to the log >&2\n");
  struct Case {
    const char* name;
    bool own;
    const char* seen;
  };
  // clang-format off
  const Case cases[] = {
      {"a player", false, "has none\n"},
      {"QORM's own", true, "has it\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    run::Start s = start(looker);
    s.sessionFiles = c.own;
    s.redirect.emplace_back(logFd, STDOUT_FILENO);
    ASSERT_TRUE(run::spawnAndWait(s).started) << c.name;
  }
  EXPECT_EQ(Slurp(log), "has none\nhas it\n") << "stderr stays this process's";
  close(logFd);
  close(session);
  unsetenv("QORM_SPAWN_TEST_FD");
}

// A program whose parent is killed outright ends with it (SIGTERM).
TEST_F(Spawn, TheProgramEndsWithItsParent) {
  const fs::path pidFile = dir_ / "pid";
  const pid_t parent = fork();
  if (parent == 0) {
    pid_t pid = run::spawn(start(script("long", "exec sleep 30\n")));
    std::ofstream(pidFile) << pid << "\n";
    pause();
    _exit(0);
  }
  ASSERT_TRUE(e2e::WaitFor([&] { return Slurp(pidFile).find('\n') != std::string::npos; }, std::chrono::seconds(5)));
  const pid_t program = std::atoi(Slurp(pidFile).c_str());
  ASSERT_GT(program, 0);
  ASSERT_TRUE(Alive(program));
  kill(parent, SIGKILL);
  waitpid(parent, nullptr, 0);
  EXPECT_TRUE(e2e::WaitFor([&] { return !Alive(program); }, std::chrono::seconds(2)));
}

// What the program left running gets a short grace, then SIGTERM, then
// SIGKILL (one that ignores SIGTERM); spawnAndWait returns with none left.
TEST_F(Spawn, WhatTheProgramLeftRunningIsEndedOnceItHasEnded) {
  const fs::path pids = dir_ / "pids";
  ASSERT_TRUE(run::spawnAndWait(start(script("leaves",
                                             "sleep 30 & echo $! >>" + pids.string() +
                                                 "\nsh -c \"trap '' TERM; echo \\$\\$ >>" + pids.string() +
                                                 "; sleep 30\" &\nwhile [ $(wc -l <" + pids.string() +
                                                 ") -lt 2 ]; do sleep 0.01; done\nexit 0\n")))
                  .started);
  std::ifstream in(pids);
  int count = 0;
  for (pid_t pid; in >> pid; ++count) EXPECT_FALSE(Alive(pid)) << pid;
  EXPECT_EQ(count, 2);
}

}  // namespace
