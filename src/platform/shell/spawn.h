#pragma once
// Starting a host program with an argument vector (never through a host
// shell) and waiting for it as one process of the session's tree (see
// platform/process). A program that cannot be started is told apart from one
// that ran and failed.
#include <functional>
#include <string>
#include <vector>

namespace shell::detail {

struct SpawnResult {
  bool started = false;
  int error = 0;       // errno when not started (fork or exec failed)
  int waitStatus = 0;  // as waitpid gives it, when started
};

// args[0] is the program's host path. childSetup runs in the child just
// before exec (environment, descriptors); it must not return to the caller.
SpawnResult spawnAndWait(const std::vector<std::string>& args,
                         const std::function<void()>& childSetup = {});

// Replaces this process by the program (no fork), after the same signal reset
// and childSetup a spawned child gets. Returns only when exec failed: its errno.
int execInPlace(const std::vector<std::string>& args, const std::function<void()>& childSetup = {});

}  // namespace shell::detail
