// The session's keyboard buffer: 15 keys in order, shared by the processes a
// session starts (a child leaves keys, the parent reads them after it ended).
#include "platform/keyboard/keyboard_buffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/process/process.h"

namespace {

// When this binary is exec'd as the "program" of the test below, it pushes the
// keys it was given before any test runs and ends (exit 0 when 13 went in).
const bool g_childRole = [] {
  const char* keys = std::getenv("QORM_KBD_TEST_PUSH");
  if (keys == nullptr) return false;
  _exit(keyboard::pushText(keys) == keyboard::kCapacity - 2 ? 0 : 4);
}();

std::string drain() {
  std::string keys;
  while (auto k = keyboard::pop()) keys.push_back(static_cast<char>(*k));
  return keys;
}

// Runs body in a forked child (or an exec'd program, see below) and waits.
template <typename F>
int inChild(F body) {
  pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class KeyboardBuffer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { keyboard::initSession(); }
  void SetUp() override { keyboard::clear(); }
};

TEST_F(KeyboardBuffer, KeysComeOutInTheOrderTheyWentIn) {
  EXPECT_TRUE(keyboard::empty());
  EXPECT_EQ(keyboard::pushText("Q$$.BAT\r"), 8);
  EXPECT_FALSE(keyboard::empty());
  EXPECT_EQ(drain(), "Q$$.BAT\r");
  EXPECT_FALSE(keyboard::pop().has_value());
}

TEST_F(KeyboardBuffer, HoldsFifteenKeysAndRefusesMore) {
  EXPECT_EQ(keyboard::pushText("ABCDEFGHIJKLMNOPQR"), keyboard::kCapacity);
  EXPECT_FALSE(keyboard::push('Z'));
  EXPECT_EQ(drain(), "ABCDEFGHIJKLMNO");
}

TEST_F(KeyboardBuffer, WrapsAroundTheRingWithoutLosingOrder) {
  // Keep the buffer nearly full while taking one and adding one, so the ring's
  // start moves past its end several times.
  std::string expected, got;
  for (int i = 0; i < 60; ++i) {
    char key = static_cast<char>('A' + i % 26);
    ASSERT_TRUE(keyboard::push(static_cast<unsigned char>(key))) << i;
    expected += key;
    if (i >= keyboard::kCapacity - 2) got += static_cast<char>(*keyboard::pop());
  }
  got += drain();
  EXPECT_EQ(got, expected);
}

TEST_F(KeyboardBuffer, ClearEmptiesTheBuffer) {
  keyboard::pushText("XYZ");
  keyboard::clear();
  EXPECT_TRUE(keyboard::empty());
  EXPECT_EQ(keyboard::pushText("0123456789ABCDEFG"), keyboard::kCapacity);
}

TEST_F(KeyboardBuffer, KeysLeftByAForkedChildAreReadByTheParent) {
  keyboard::push('1');
  ASSERT_EQ(inChild([] {
              if (keyboard::pop() != '1') _exit(2);  // the child sees the parent's key
              keyboard::pushText("Q$$.BAT\r");
            }),
            0);
  EXPECT_EQ(drain(), "Q$$.BAT\r");
}

TEST_F(KeyboardBuffer, ASessionStartedWithoutStdoutKeepsItsOutputOutOfTheBuffer) {
  // With fd 1 closed the buffer's shared page must not become "stdout", or
  // the interpreter's output would overwrite the keys.
  ASSERT_EQ(inChild([] {
              unsetenv("QORM_KBD_FD");
              close(STDOUT_FILENO);
              keyboard::initSession();
              keyboard::pushText("AB");
              const char text[] = "output of a command";
              ssize_t ignored = write(STDOUT_FILENO, text, sizeof text);
              (void)ignored;
              if (keyboard::pop() != 'A' || keyboard::pop() != 'B' || !keyboard::empty()) _exit(2);
            }),
            0);
}

TEST_F(KeyboardBuffer, ADescriptorThatIsNoBufferPageIsLeftAlone) {
  // QORM_KBD_FD inherited by a process where that number has since been
  // reused for another file: the buffer must neither touch past that file's
  // end (a bus error) nor write keys into it.
  struct Case {
    const char* name;
    size_t bytes;
  };
  for (Case c : {Case{"an empty file", 0}, Case{"a larger file", 64}}) {
    SCOPED_TRACE(c.name);
    char path[] = "/tmp/kbd_fd_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    unlink(path);
    const std::string content(c.bytes, 'x');
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    EXPECT_EQ(inChild([fd] {
                setenv("QORM_KBD_FD", std::to_string(fd).c_str(), 1);
                keyboard::initSession();
                keyboard::pushText("AB");
                if (keyboard::pop() != 'A' || keyboard::pop() != 'B' || !keyboard::empty()) _exit(2);
              }),
              0);
    std::string after(c.bytes, '\0');
    ASSERT_EQ(pread(fd, after.data(), after.size(), 0), static_cast<ssize_t>(after.size()));
    EXPECT_EQ(after, content) << "the file keeps what it held";
    close(fd);
  }
}

TEST_F(KeyboardBuffer, KeysLeftByAnExecutedProgramAreReadByTheParent) {
  // The test binary re-runs itself as the program: the buffer travels through
  // QORM_KBD_FD across exec, as it does to the program and to a second shell.
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  keyboard::pushText("AB");
  ASSERT_EQ(inChild([&] {
              setenv("QORM_KBD_TEST_PUSH", "CDEFGHIJKLMNOPQRS", 1);
              // Handed on as to one of QORM's own processes (a program gets none).
              for (int fd : process::sessionFiles()) fcntl(fd, F_SETFD, 0);
              execl(self, self, static_cast<char*>(nullptr));
              _exit(3);
            }),
            0);
  // The child found two keys waiting, so only thirteen of its keys fitted.
  EXPECT_EQ(drain(), "ABCDEFGHIJKLMNO");
}

// The shared page as any process of the session can write it: a head and a
// count (32 bits each), then the 15 keys.
struct PageHeader {
  uint32_t head;
  uint32_t count;
};

void WritePageHeader(uint32_t head, uint32_t count) {
  const char* fd = std::getenv("QORM_KBD_FD");
  ASSERT_NE(fd, nullptr);
  void* page = mmap(nullptr, sizeof(PageHeader), PROT_READ | PROT_WRITE, MAP_SHARED, std::atoi(fd), 0);
  ASSERT_NE(page, MAP_FAILED);
  PageHeader header{head, count};
  std::memcpy(page, &header, sizeof header);
  munmap(page, sizeof(PageHeader));
}

TEST_F(KeyboardBuffer, AnyHeadAndCountInThePageGiveAtMostFifteenKeys) {
  struct Case {
    uint32_t head, count;
  };
  for (Case k : {Case{0, 0xFFFFFFFFu}, Case{0xFFFFFFF0u, 0xFFFFFFFFu}, Case{14, 16}, Case{0x80000000u, 3}}) {
    SCOPED_TRACE(testing::Message() << "head " << k.head << " count " << k.count);
    keyboard::clear();
    keyboard::pushText("ABCDEFGHIJKLMNO");
    WritePageHeader(k.head, k.count);
    EXPECT_EQ(keyboard::push('Z'), k.count < 15u);
    std::string keys = drain();
    EXPECT_LE(keys.size(), static_cast<size_t>(keyboard::kCapacity));
    EXPECT_TRUE(keyboard::empty());
    // The buffer works normally afterwards.
    EXPECT_EQ(keyboard::pushText("Q$$.BAT\r"), 8);
    EXPECT_EQ(drain(), "Q$$.BAT\r");
  }
}

}  // namespace
