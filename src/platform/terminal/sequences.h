#pragma once
// The control sequences the terminal layer writes, built by name instead of
// spelt as escape bytes: CSI with its parameters and final byte, private modes
// set and reset, cursor moves and colour changes.
#include <string>
#include <string_view>

namespace term::seq {

constexpr std::string_view kEsc = "\x1b";
// Control Sequence Introducer: every sequence below starts with it.
constexpr std::string_view kCsi = "\x1b[";
// G0 switched to the DEC line-drawing set, and back to ASCII.
constexpr std::string_view kLineDrawingOn = "\x1b(0";
constexpr std::string_view kLineDrawingOff = "\x1b(B";

// CSI, the parameters as given, the final byte ("?25" and 'h' make CSI ?25h).
std::string csi(std::string_view params, char final);
// DEC private mode n set (CSI ?n h) or reset (CSI ?n l).
std::string privateMode(int mode, bool on);
// Cursor to a row and column counted from 0 (CSI row;col H; column 0 left out).
void appendCursorTo(std::string& out, int col, int row);
// Select Graphic Rendition with the codes given, separated by ';'.
std::string sgr(std::string_view codes);

// Often used whole.
inline std::string resetColours() { return sgr("0"); }
inline std::string home() { return csi("", 'H'); }
inline std::string eraseScreen() { return csi("2", 'J'); }
// Erase n characters from the cursor on, in the colours set (CSI n X).
inline std::string eraseChars(int n) { return csi(std::to_string(n), 'X'); }
inline std::string cursorShown(bool shown) { return privateMode(25, shown); }

}  // namespace term::seq
