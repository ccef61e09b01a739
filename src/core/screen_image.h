#pragma once
// Checking a ScreenImage file before it is shown: 0xFD, two unused words, n,
// then n data bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace core {

constexpr size_t kImageHeaderSize = 7;
constexpr unsigned char kImageSignature = 0xFD;

struct ImageCheck {
  size_t n = 0;       // data bytes the header announces
  std::string fault;  // empty when the image can be shown
  bool ok() const { return fault.empty(); }
};

ImageCheck CheckScreenImage(std::string_view bytes);

}  // namespace core
