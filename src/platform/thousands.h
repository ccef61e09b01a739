#pragma once
// A number as DOS 6 shows sizes: 1234567 -> "1,234,567" (DIR, the module
// information dialog).
#include <cstdint>
#include <string>

namespace platform {

inline std::string withThousands(uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace platform
