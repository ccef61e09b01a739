// The files a session's processes share through a descriptor number in the
// environment (the prompt's history, the reasons a process ended): a number
// that has since been reused for another file is not theirs to write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/process/process.h"
#include "platform/shell/line_editor.h"

namespace {

TEST(SessionFiles, ADescriptorNumberReusedForAnotherFileIsLeftAlone) {
  struct Case {
    const char* var;
    const char* what;
    std::function<void()> use;
  };
  // clang-format off
  const Case cases[] = {
      {"QORM_HISTORY_FD", "a line entered at the prompt", [] { shell::LineHistory().add("DIR"); }},
      {"QORM_REASONS_FD", "a reason to end", [] { process::sayWhyItEnds("QORM: test reason"); }},
      {"QORM_REASONS_FD", "the reasons taken", [] { EXPECT_EQ(process::takeEndReasons(), ""); }},
  };
  // clang-format on
  const std::string content = "the user's own file\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char path[] = "/tmp/session_file_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    setenv(c.var, std::to_string(fd).c_str(), 1);
    c.use();
    unsetenv(c.var);
    std::string after(256, '\0');
    after.resize(static_cast<size_t>(std::max<ssize_t>(pread(fd, after.data(), after.size(), 0), 0)));
    EXPECT_EQ(after, content) << "the file keeps what it held";
    close(fd);
    unlink(path);
  }
}

}  // namespace
