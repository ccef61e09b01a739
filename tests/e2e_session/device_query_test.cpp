// The device-attributes query on a terminal that never answers it (a pty
// nobody reads for replies): QORM asks once per start, and nothing on the way
// to a player waits for the answer.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "tmux_pane.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// build/qorm on a pty of the test's own, 80 x 25; what it writes is kept,
// and nothing is ever answered.
class SilentTerminal : public e2e::SessionPane {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    e2e::SessionPane::TearDown();
  }

  void start(const fs::path& cwd) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ::ioctl(master_, TIOCSWINSZ, &ws);
    const std::string slave = ::ptsname(master_);
    const std::string drives = "C=" + c().string();
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::setsid();
      const int fd = ::open(slave.c_str(), O_RDWR);
      ::ioctl(fd, TIOCSCTTY, 0);
      ::dup2(fd, 0);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::setenv("QORM_DRIVES", drives.c_str(), 1);
      ::setenv("TERM", "xterm-256color", 1);
      ::execl(QORM_BIN, QORM_BIN, static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  // Takes in what QORM wrote within waitMs.
  void read(int waitMs) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return;
    char buf[8192];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) out_.append(buf, static_cast<size_t>(n));
  }
  bool readUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() >= end) return false;
      read(1);
    }
    return true;
  }
  void send(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  int master_ = -1;
  pid_t pid_ = -1;
  std::string out_;
};

TEST_F(SilentTerminal, AskedOnceAndAltPReachesThePlayerWithin50Ms) {
  writeDmpTree("#!/bin/sh\n: >" + e2e::ShellWord(file("started")) + "\n");
  start(c("QORM"));
  // The main screen's frame holds the player choice ("C" in its hot-key colour).
  const std::string mark = "hoose Player";
  ASSERT_TRUE(readUntil([&] { return out_.find(mark) != std::string::npos; }, std::chrono::seconds(10))) << out_;
  const std::string query = "\x1b[c";
  EXPECT_EQ(Count(out_, query), 1u);

  const size_t before = out_.size();
  const auto pressed = Clock::now();
  send("\x1bp");  // Alt+P
  ASSERT_TRUE(readUntil([&] { return fs::exists(file("started")); }, std::chrono::seconds(5)));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed);
  EXPECT_LT(took.count(), 50) << "Alt+P reached the player after " << took.count() << " ms";

  // Back on the main screen, Esc ends QORM; the query was never asked again.
  ASSERT_TRUE(readUntil([&] { return out_.find(mark, before) != std::string::npos; }, std::chrono::seconds(10)));
  send("\x1b");
  int status = 0;
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (::waitpid(pid_, &status, WNOHANG) == 0 && Clock::now() < end) read(5);
  read(0);
  pid_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Count(out_, query), 1u);
}

}  // namespace
