#pragma once
// Turns the bytes a terminal sends into events: typed characters (UTF-8 to
// CP437), control keys, Alt as an ESC prefix, CSI and SS3 keys with xterm
// modifiers (xterm, tmux, rxvt and Linux console forms), modifyOtherKeys and
// kitty keyboard reports, SGR mouse reports, bracketed paste. Replies to the
// console's queries are taken in and recorded, never turned into keys; anything
// unrecognised is dropped. Sequences may arrive cut across reads. Pure: the time
// of each read is passed in, so a lone Esc is told apart by a timeout on that clock.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/events.h"

namespace term {

// What the terminal said about itself in replies.
struct TerminalReplies {
  int primaryAttributes = 0;    // DA1 replies seen (the console uses DA1 as a fence)
  int synchronizedOutput = -1;  // DECRQM state of mode 2026 (0 unknown .. 4), -1 no reply
  int kittyFlags = -1;          // the kitty keyboard flags reported, -1 no reply
  int metaSendsEscape = -1;     // DECRQM state of xterm's mode 1036, -1 no reply
  int eightBitInput = -1;       // DECRQM state of xterm's mode 1034 (Meta sets bit 8)
  // The terminal says its Meta key sets the eighth bit and will not send Esc
  // instead: characters of the upper Latin-1 half may then be Alt chords.
  bool eightBitMeta() const {
    const bool escapeRefused = metaSendsEscape == 2 || metaSendsEscape == 4;
    const bool eighthBit = eightBitInput == 1 || eightBitInput == 3;
    return escapeRefused && eighthBit;
  }
  int cursorRow = -1;  // last cursor position report, 0-based
  int cursorCol = -1;
};

class KeyDecoder {
 public:
  static constexpr int kEscTimeoutMs = 40;
  static constexpr int kDoubleClickMs = 500;

  // Adds bytes read at time nowMs, and decodes what is complete.
  void feed(std::string_view bytes, int64_t nowMs);
  // Lets time pass: a lone Esc (or a cut-off sequence) whose deadline is past is
  // decoded or dropped.
  void tick(int64_t nowMs);
  // When tick() must be called next, if bytes are waiting on a timeout.
  std::optional<int64_t> pollDeadline() const;

  std::optional<Event> next();
  bool hasEvent() const { return !events_.empty(); }

  // The next CSI r;c R is a cursor position reply, not a modified F3.
  void expectCursorReport() { ++expectedCursorReports_; }

  const TerminalReplies& replies() const { return replies_; }

 private:
  enum class Step { kDone,
                    kNeedMore };

  void decode(bool timedOut);
  Step decodeOne(bool timedOut);
  Step decodeEscape(bool timedOut);
  Step decodeCsi(size_t start, bool alt);
  Step decodeSs3(bool alt);
  Step decodeString();
  Step decodePaste();
  Step decodeText(bool alt);
  void csiFinal(std::string_view params, char intermediate, char final, bool alt);
  void tildeKey(int code, int modParam, int third, int extra);
  void mouse(std::string_view params, char final);
  void kittyKey(std::string_view params);
  void modeReport(int mode, int state);
  // U+00A0..U+00FE from a terminal with eight-bit Meta: Alt with the ASCII
  // character 0x80 below it, keeping the Latin-1 character for text boxes.
  static constexpr char32_t kMetaFirst = 0xA0, kMetaLast = 0xFE;
  void eightBitMetaKey(uint8_t ascii, uint8_t asText);
  void keyFromCodepoint(char32_t cp, int mods);
  void emitKey(int keyCode, int shift, uint8_t ch = 0);
  void consume(size_t n);

  std::string buf_;
  std::deque<Event> events_;
  int64_t now_ = 0;
  int64_t pendingSince_ = 0;  // arrival of the first byte still undecided
  bool inPaste_ = false;
  std::string paste_;
  int expectedCursorReports_ = 0;
  TerminalReplies replies_;
  // For double clicks.
  int64_t lastPressMs_ = 0;
  int lastPressButton_ = -1;
  int lastPressRow_ = -1;
};

// The key event for a CP437 character typed on a plain terminal (control
// bytes included: 13 Enter, 9 Tab, 8 and 127 Backspace, 1-26 Ctrl+letter).
KeyEvent keyForByte(uint8_t c);

}  // namespace term
