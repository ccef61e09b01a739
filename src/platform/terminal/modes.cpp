#include "platform/terminal/modes.h"

#include "platform/terminal/sequences.h"

namespace term {

namespace {

TerminalMode privateModeSet(const char* what, int mode, bool on) {
  return {what, seq::privateMode(mode, on), seq::privateMode(mode, !on)};
}

std::vector<TerminalMode> makeModes() {
  return {
      // xterm's mode 1036, its earlier state saved first: an eight-bit Meta
      // would turn Alt+X into a typed letter.
      {"Meta sends Esc", seq::csi("?1036", 's') + seq::privateMode(1036, true), seq::csi("?1036", 'r')},
      // Writing the last cell never scrolls.
      privateModeSet("autowrap off", 7, false),
      privateModeSet("mouse clicks", 1000, true),
      privateModeSet("mouse drags", 1002, true),
      privateModeSet("SGR mouse reports", 1006, true),
      privateModeSet("bracketed paste", 2004, true),
      // Ctrl+I apart from Tab, Alt and Ctrl with any key.
      {"modifyOtherKeys level 2", seq::csi(">4;2", 'm'), seq::csi(">4;0", 'm')},
      // Kitty's disambiguated keys, pushed on its stack and popped; they take
      // precedence where a terminal has both.
      {"kitty keyboard flags", seq::csi(">1", 'u'), seq::csi("<", 'u')},
  };
}

std::string tail() { return seq::cursorShown(true) + seq::resetColours(); }

}  // namespace

const std::vector<TerminalMode>& terminalModes() {
  static const std::vector<TerminalMode> modes = makeModes();
  return modes;
}

std::string modesOn() {
  std::string out;
  for (const TerminalMode& m : terminalModes()) out += m.set;
  return out;
}

std::string modesOff() {
  std::string out;
  for (auto m = terminalModes().rbegin(); m != terminalModes().rend(); ++m) out += m->reset;
  return out + tail();
}

std::string altScreen(bool on) { return seq::privateMode(1049, on); }

}  // namespace term
