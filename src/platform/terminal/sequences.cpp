/*
 * Mode and colour sequences are built through csi, while cursor moves append straight to the
 * caller's string.
 */
#include "platform/terminal/sequences.h"

namespace term::seq {

std::string csi(std::string_view params, char final) {
  std::string out(kCsi);
  out += params;
  out += final;
  return out;
}

std::string privateMode(int mode, bool on) { return csi("?" + std::to_string(mode), on ? 'h' : 'l'); }

void appendCursorTo(std::string& out, int col, int row) {
  out += kCsi;
  out += std::to_string(row + 1);
  // A missing column means 1, so row 4, col 0 gives CSI 5H.
  if (col > 0) {
    out += ';';
    out += std::to_string(col + 1);
  }
  out += 'H';
}

std::string sgr(std::string_view codes) { return csi(codes, 'm'); }

}  // namespace term::seq
