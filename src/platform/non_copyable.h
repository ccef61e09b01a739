#pragma once
// A base for classes that hold something for their lifetime (a terminal mode,
// a signal handler, an open file, registered parts): a copy would give it
// back twice or point at the original's parts, so there is none.
namespace platform {

class NonCopyable {
 public:
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;

 protected:
  NonCopyable() = default;
  ~NonCopyable() = default;
};

}  // namespace platform
