#pragma once
// Input events as the program sees them: DOS-like key events (VB key codes and a
// shift state plus the character), mouse events in text cells, pasted text and
// terminal resizes.
#include <cstdint>
#include <string>
#include <variant>

namespace term {

// Shift state bits, as VB's KeyDown passes them.
enum ShiftBits : int { kShift = 1,
                       kCtrl = 2,
                       kAlt = 4 };

// VB key codes used by the program and the engine.
enum KeyCode : int {
  kKeyBack = 8,
  kKeyTab = 9,
  kKeyReturn = 13,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyPageUp = 33,
  kKeyPageDown = 34,
  kKeyEnd = 35,
  kKeyHome = 36,
  kKeyLeft = 37,
  kKeyUp = 38,
  kKeyRight = 39,
  kKeyDown = 40,
  kKeyInsert = 45,
  kKeyDelete = 46,
  // 'A'..'Z' are 65..90, '0'..'9' are 48..57
  kKeyF1 = 112,  // F1..F12 are 112..123
};

struct KeyEvent {
  int keyCode = 0;  // VB key code
  int shift = 0;    // ShiftBits
  uint8_t ch = 0;   // the CP437 character typed, 0 for none (arrows, F-keys, Alt+x)
  // An Alt chord from a terminal whose Meta key sets the eighth bit: the
  // character that byte also stands for. A text box takes it as typed text
  // (so a real Latin-1 letter is never a hot key there); elsewhere it is Alt.
  uint8_t metaText = 0;
  bool operator==(const KeyEvent&) const = default;
};

struct MouseEvent {
  enum Kind { kPress,
              kRelease,
              kMove,
              kWheelUp,
              kWheelDown };
  Kind kind = kPress;
  int button = 0;  // 0 left, 1 middle, 2 right
  int col = 0;     // 0-based text cell
  int row = 0;
  int shift = 0;  // ShiftBits
  // A second press of the same button on the same row within the double-click
  // time: whether it is on the same entry is for the control to judge.
  bool doubleClick = false;
  bool operator==(const MouseEvent&) const = default;
};

struct PasteEvent {
  std::string text;  // CP437 bytes
  bool operator==(const PasteEvent&) const = default;
};

struct ResizeEvent {
  int cols = 0;
  int rows = 0;
  bool operator==(const ResizeEvent&) const = default;
};

using Event = std::variant<KeyEvent, MouseEvent, PasteEvent, ResizeEvent>;

}  // namespace term
