/*
 * Turns a terminal's byte stream into key, mouse and paste events, and records the terminal's
 * replies on the side. feed() appends to buf_, and decode() runs decodeOne() on its front until
 * the buffer is empty or a step needs more. Outside a paste, an incomplete sequence stays in buf_
 * and is scanned again from its start at the next read, so a step must not consume or emit before
 * it has all it needs. If no more bytes come, only time tells a lone Esc from a prefix, so tick()
 * must be called at pollDeadline()'s time. While inPaste_ is set, bytes go to paste_ and no
 * timeout applies.
 */
#include "platform/terminal/key_decoder.h"

#include <charconv>
#include <vector>

#include "platform/terminal/cp437.h"

namespace term {

namespace {

constexpr char kEsc = '\x1b';
constexpr size_t kMaxSequence = 128;   // longer escape sequences are garbage
constexpr size_t kMaxString = 4096;    // OSC/DCS/APC replies
constexpr size_t kMaxPaste = 1 << 20;  // pasted text beyond this is dropped
constexpr std::string_view kPasteEnd = "\x1b[201~";

// Kitty's private-use codes for keypad keys (flag 1 reports them when modified).
constexpr char32_t kKittyKeypadFirst = 57399;  // KP_0
constexpr char32_t kKittyKeypadLast = 57426;   // KP_DELETE

using Fields = std::vector<std::vector<int>>;

// "1;5:2;97" -> {{1}, {5, 2}, {97}}; empty numbers read as 0.
Fields parseFields(std::string_view params) {
  // The list starts as {{0}}, so a caller's fallback applies to a missing field, never to an empty
  // one: "5" leaves field 1 to the fallback, while "5;" makes it 0.
  Fields fields(1);
  fields.back().push_back(0);
  for (size_t i = 0; i < params.size();) {
    char c = params[i];
    if (c == ';') {
      fields.emplace_back(1, 0);
      ++i;
    } else if (c == ':') {
      fields.back().push_back(0);
      ++i;
    } else if (c >= '0' && c <= '9') {
      size_t j = i;
      while (j < params.size() && params[j] >= '0' && params[j] <= '9') ++j;
      int value = 0;
      auto [p, ec] = std::from_chars(params.data() + i, params.data() + j, value);
      (void)p;
      // from_chars reports a number too large for an int through ec; it then reads as 0, like an
      // empty one.
      fields.back().back() = ec == std::errc() ? value : 0;
      i = j;
    } else {
      ++i;  // stray parameter bytes carry no meaning here
    }
  }
  return fields;
}

// sub counts the colon parts within a field: in "97;5:3", field 1 with sub 1 is 3. Anything
// missing gives the fallback, so callers need no length checks for short sequences.
int field(const Fields& f, size_t index, int fallback, size_t sub = 0) {
  if (index >= f.size() || sub >= f[index].size()) return fallback;
  return f[index][sub];
}

// xterm's modifier parameter (1 + bits: 1 shift, 2 alt, 4 ctrl, 32 meta) as ShiftBits.
int shiftFromModifier(int param) {
  // An empty field reads as 0 and means no modifiers, as 1 does. A param of 6 leaves bits 5, which
  // is Shift with Ctrl.
  if (param < 1) return 0;
  int bits = param - 1;
  int shift = 0;
  if (bits & 1) shift |= kShift;
  if (bits & 2) shift |= kAlt;
  if (bits & 4) shift |= kCtrl;
  if (bits & 32) shift |= kAlt;
  return shift;
}

// A character, the key that carries it and whether Shift is held for it: '!' is key '1' with
// Shift.
struct Punctuation {
  char c;
  int keyCode;
  bool shifted;
};

// VB key codes of the US keyboard's punctuation keys.
// clang-format off
constexpr Punctuation kPunctuation[] = {
    {'!', '1', true}, {'@', '2', true}, {'#', '3', true}, {'$', '4', true},
    {'%', '5', true}, {'^', '6', true}, {'&', '7', true}, {'*', '8', true},
    {'(', '9', true}, {')', '0', true}, {';', 186, false}, {':', 186, true},
    {'=', 187, false}, {'+', 187, true}, {',', 188, false}, {'<', 188, true},
    {'-', 189, false}, {'_', 189, true}, {'.', 190, false}, {'>', 190, true},
    {'/', 191, false}, {'?', 191, true}, {'`', 192, false}, {'~', 192, true},
    {'[', 219, false}, {'{', 219, true}, {'\\', 220, false}, {'|', 220, true},
    {']', 221, false}, {'}', 221, true}, {'\'', 222, false}, {'"', 222, true},
};
// clang-format on

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number of an rxvt key with a modifier ending: one to three digits.
bool isRxvtKeyNumber(std::string_view params) {
  // Three digits always fit an int, and the digits-only test keeps mode reports, which begin with
  // '?', out of rxvt's '$' form.
  if (params.empty() || params.size() > 3) return false;
  for (char c : params)
    if (!isDigit(c)) return false;
  return true;
}

// xterm modifier parameters for rxvt's endings: '$' Shift, '^' Ctrl, '@' both.
constexpr int kRxvtShift = 2;
// 1 plus the ctrl bit 4; with the shift bit 1 added it becomes the 6 below.
constexpr int kRxvtCtrl = 5;
constexpr int kRxvtCtrlShift = 6;

// Cursor keys by the letters a..d (and A..D): up, down, right, left.
constexpr int kArrowByLetter[] = {kKeyUp, kKeyDown, kKeyRight, kKeyLeft};

}  // namespace

KeyEvent keyForByte(uint8_t c) {
  switch (c) {
    case 13: return {kKeyReturn, 0, 13};
    case 9: return {kKeyTab, 0, 9};
    case 8:
    case 127: return {kKeyBack, 0, 8};
    case 27: return {kKeyEscape, 0, 27};
    case 0: return {kKeySpace, kCtrl, 0};
    case 28: return {220, kCtrl, 0};
    case 29: return {221, kCtrl, 0};
    case 30: return {'6', kCtrl | kShift, 0};
    case 31: return {189, kCtrl | kShift, 0};
    case ' ': return {kKeySpace, 0, ' '};
    default: break;
  }
  if (c >= 1 && c <= 26) return {'A' + c - 1, kCtrl, 0};
  if (c >= 'a' && c <= 'z') return {c - 'a' + 'A', 0, c};
  // A plain byte does not tell Caps Lock from Shift, so a capital counts as shifted. 'a' and 'A'
  // both have key code 65 and differ in shift and ch.
  if (c >= 'A' && c <= 'Z') return {c, kShift, c};
  if (c >= '0' && c <= '9') return {c, 0, c};
  for (const Punctuation& p : kPunctuation)
    if (p.c == static_cast<char>(c)) return {p.keyCode, p.shifted ? kShift : 0, c};
  return {0, 0, c};  // a character of the upper half: no key code of its own
}

void KeyDecoder::feed(std::string_view bytes, int64_t nowMs) {
  // Settles old bytes before the new ones join them. With ESC read at 0 and "[A" at 50, the Esc
  // key comes out first and "[A" is typed text; at 39 the three bytes would be Up.
  tick(nowMs);
  // Later pieces of the same sequence do not move this time, so the deadline counts from the first
  // undecided byte.
  if (buf_.empty()) pendingSince_ = nowMs;
  buf_.append(bytes);
  decode(false);
}

void KeyDecoder::tick(int64_t nowMs) {
  now_ = nowMs;
  auto deadline = pollDeadline();
  if (deadline && nowMs >= *deadline) decode(true);
}

std::optional<int64_t> KeyDecoder::pollDeadline() const {
  // A paste may arrive with long gaps, and a timeout must not cut it.
  if (buf_.empty() || inPaste_) return std::nullopt;
  return pendingSince_ + kEscTimeoutMs;
}

std::optional<Event> KeyDecoder::next() {
  if (events_.empty()) return std::nullopt;
  Event e = std::move(events_.front());
  events_.pop_front();
  return e;
}

// With timedOut set, steps outside a paste settle with what they have instead of waiting, so one
// call clears the whole backlog.
void KeyDecoder::decode(bool timedOut) {
  while (!buf_.empty()) {
    size_t before = buf_.size();
    bool pasteBefore = inPaste_;
    if (decodeOne(timedOut) == Step::kNeedMore) break;
    // Every step takes at least one byte or changes state; this keeps a fault
    // in one of them from ever spinning.
    if (buf_.size() == before && inPaste_ == pasteBefore) consume(1);
  }
}

KeyDecoder::Step KeyDecoder::decodeOne(bool timedOut) {
  // Must come before the other tests: pasted text may hold ESC or control bytes that are not to be
  // read as keys.
  if (inPaste_) return decodePaste();
  auto b = static_cast<uint8_t>(buf_[0]);
  if (b == 0x1b) return decodeEscape(timedOut);
  if (b < 0x80) {
    events_.push_back(keyForByte(b));
    consume(1);
    return Step::kDone;
  }
  Step s = decodeText(false);
  if (s == Step::kNeedMore && timedOut) {
    consume(1);  // a cut-off character that will never be completed
    return Step::kDone;
  }
  return s;
}

KeyDecoder::Step KeyDecoder::decodeEscape(bool timedOut) {
  if (buf_.size() == 1) {
    if (!timedOut) return Step::kNeedMore;
    emitKey(kKeyEscape, 0, 27);
    consume(1);
    return Step::kDone;
  }
  char c = buf_[1];
  Step s = Step::kDone;
  if (c == '[') {
    s = decodeCsi(2, false);
  } else if (c == 'O') {
    s = decodeSs3(false);
  } else if ((c == 'P' || c == ']' || c == '_') && buf_.size() == 2 && !timedOut) {
    return Step::kNeedMore;  // a reply string or Alt+the key: the next byte tells
  } else if ((c == 'P' || c == ']' || c == '_') && buf_.size() > 2 &&
             (isDigit(buf_[2]) || std::string_view(">!+$=G").find(buf_[2]) != std::string_view::npos)) {
    // The third byte decides: ESC ] 1 starts a reply string, while ESC ] a is Alt with ']'
    // followed by a typed 'a'.
    s = decodeString();
  } else if (c == kEsc) {
    // ESC ESC [ ...: rxvt's Alt with a cursor key; otherwise the first ESC is Esc.
    if (buf_.size() == 2 && !timedOut) return Step::kNeedMore;
    if (buf_.size() > 2 && buf_[2] == '[') {
      s = decodeCsi(3, true);
    } else {
      emitKey(kKeyEscape, 0, 27);
      // The second ESC stays, as it may start a sequence of its own: ESC ESC O A gives Esc and
      // then Up.
      consume(1);
      return Step::kDone;
    }
  } else {
    s = decodeText(true);
  }
  // ESC O left alone becomes Alt+Shift+O, since the capital already carries kShift. A longer
  // remnant such as ESC [ 1 ; is dropped whole, so its digits are not typed as text.
  if (s == Step::kNeedMore && timedOut) {
    if (buf_.size() == 2) {
      // "ESC [" or "ESC O" with nothing after: Alt with that key.
      KeyEvent k = keyForByte(static_cast<uint8_t>(buf_[1]));
      emitKey(k.keyCode, k.shift | kAlt);
    }
    consume(buf_.size());  // a sequence cut off for good
    return Step::kDone;
  }
  return s;
}

// start is the index just after the '[': 2 normally, 3 for ESC ESC [, where alt is true. The scan
// takes parameter bytes, then intermediates, then one final byte.
KeyDecoder::Step KeyDecoder::decodeCsi(size_t start, bool alt) {
  // The Linux console's F1-F5: ESC [ [ A..E.
  if (start < buf_.size() && buf_[start] == '[') {
    if (start + 1 >= buf_.size()) return Step::kNeedMore;
    char f = buf_[start + 1];
    if (f >= 'A' && f <= 'E') emitKey(kKeyF1 + (f - 'A'), alt ? kAlt : 0);
    consume(start + 2);
    return Step::kDone;
  }
  size_t i = start;
  while (i < buf_.size() && buf_[i] >= 0x30 && buf_[i] <= 0x3F) ++i;
  size_t paramsEnd = i;
  if (i < buf_.size() && buf_[i] == '$' && isRxvtKeyNumber(std::string_view(buf_).substr(start, i - start))) {
    // rxvt's Shift with a numbered key ends in '$' (ESC [ 2 $), where '$' would
    // otherwise start an intermediate and swallow the next key as the final.
    int code = 0;
    std::from_chars(buf_.data() + start, buf_.data() + i, code);
    consume(i + 1);
    tildeKey(code, kRxvtShift, 0, alt ? kAlt : 0);
    return Step::kDone;
  }
  while (i < buf_.size() && buf_[i] >= 0x20 && buf_[i] <= 0x2F) ++i;
  if (i >= buf_.size()) {
    // i equals the buffer's length here, so all of it is dropped; without this limit an endless
    // run of parameters would be kept and rescanned at each read.
    if (i > kMaxSequence) {
      consume(i);
      return Step::kDone;
    }
    return Step::kNeedMore;
  }
  char final = buf_[i];
  // In ESC [ 1 ESC [ A the second ESC cannot be a final byte: i is 3, so ESC [ 1 goes and the Up
  // key after it is still read.
  if (final < 0x40 || final > 0x7E) {
    consume(i);  // broken sequence: drop it, the odd byte is read on its own
    return Step::kDone;
  }
  // A copy, not a view, because consume() erases these bytes before csiFinal() reads them.
  std::string params = buf_.substr(start, paramsEnd - start);
  char intermediate = paramsEnd < i ? buf_[paramsEnd] : 0;
  if (final == 'M' && params.empty() && !intermediate) {
    // X10 mouse report: three raw bytes follow (terminals without SGR reports).
    if (i + 3 >= buf_.size()) return Step::kNeedMore;
    // Each value is sent with 32 added, and cells count from 1, so byte 33 is column 0.
    int b = static_cast<uint8_t>(buf_[i + 1]) - 32;
    int col = static_cast<uint8_t>(buf_[i + 2]) - 33;
    int row = static_cast<uint8_t>(buf_[i + 3]) - 33;
    consume(i + 4);
    // Rewritten as SGR text so that mouse() handles both forms. A low pair of bits equal to 3
    // means no button: byte 35 gives b = 3, which becomes code 0 with 'm', a release of button 0,
    // since the report does not name the button.
    std::string sgr = std::to_string((b & 3) == 3 ? (b & ~3) : b) + ";" +
                      std::to_string(col + 1) + ";" + std::to_string(row + 1);
    mouse(sgr, (b & 3) == 3 && !(b & 64) ? 'm' : 'M');
    return Step::kDone;
  }
  // Comes before csiFinal(): when that starts a paste, buf_ must already begin with the pasted
  // text.
  consume(i + 1);
  csiFinal(params, intermediate, final, alt);
  return Step::kDone;
}

void KeyDecoder::csiFinal(std::string_view params, char intermediate, char final, bool alt) {
  // A leading '<', '=', '>' or '?' is sorted out before the keys, since final letters are shared:
  // ESC [ ? 1 c is a DA1 reply, while ESC [ c is rxvt's Shift+Right.
  char prefix = params.empty() ? 0 : params[0];
  if (prefix == '<') {
    if (final == 'M' || final == 'm') mouse(params.substr(1), final);
    return;
  }
  if (prefix == '?') {
    Fields f = parseFields(params.substr(1));
    if (final == 'c') ++replies_.primaryAttributes;
    if (final == 'u') replies_.kittyFlags = field(f, 0, 0);
    if (final == 'y' && intermediate == '$') modeReport(field(f, 0, 0), field(f, 1, 0));
    return;
  }
  if (prefix == '>' || prefix == '=' || intermediate) return;  // other replies

  Fields f = parseFields(params);
  int extra = (alt ? kAlt : 0);
  // A missing second field falls back to 1, no modifiers; ESC [ 1 ; 5 A has 5 there and gives
  // Ctrl+Up.
  int mods = shiftFromModifier(field(f, 1, 1)) | extra;
  switch (final) {
    case 'A': emitKey(kKeyUp, mods); return;
    case 'B': emitKey(kKeyDown, mods); return;
    case 'C': emitKey(kKeyRight, mods); return;
    case 'D': emitKey(kKeyLeft, mods); return;
    case 'H': emitKey(kKeyHome, mods); return;
    case 'F': emitKey(kKeyEnd, mods); return;
    case 'P': emitKey(kKeyF1, mods); return;
    case 'Q': emitKey(kKeyF1 + 1, mods); return;
    case 'S': emitKey(kKeyF1 + 3, mods); return;
    case 'R': {
      // A cursor position reply unless it can only be xterm's modified F3.
      bool modifiedF3 = f.size() == 2 && field(f, 0, 0) == 1 && field(f, 1, 0) >= 2 &&
                        field(f, 1, 0) <= 16;
      // ESC [ 1 ; 5 R is both "row 1, column 5" and Ctrl+F3, so a report that is still expected
      // wins. Others, such as 24;80, are recorded even when not expected, as row 23 and column 79.
      if (expectedCursorReports_ > 0 || !modifiedF3) {
        if (expectedCursorReports_ > 0) --expectedCursorReports_;
        replies_.cursorRow = field(f, 0, 1) - 1;
        replies_.cursorCol = field(f, 1, 1) - 1;
        return;
      }
      emitKey(kKeyF1 + 2, mods);
      return;
    }
    case 'Z': emitKey(kKeyTab, mods | kShift); return;
    case '~': tildeKey(field(f, 0, 0), field(f, 1, 1), field(f, 2, 0), extra); return;
    case '^':
    case '@':
      if (isRxvtKeyNumber(params))
        tildeKey(field(f, 0, 0), final == '^' ? kRxvtCtrl : kRxvtCtrlShift, 0, extra);
      return;
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      // rxvt's Shift with a cursor key.
      if (params.empty()) emitKey(kArrowByLetter[final - 'a'], kShift | extra);
      return;
    case 'u': kittyKey(params); return;
    default: return;  // focus reports, keypad 5 and the rest carry no key
  }
}

void KeyDecoder::tildeKey(int code, int modParam, int third, int extra) {
  int mods = shiftFromModifier(modParam) | extra;
  switch (code) {
    case 1:
    case 7: emitKey(kKeyHome, mods); return;
    case 2: emitKey(kKeyInsert, mods); return;
    case 3: emitKey(kKeyDelete, mods); return;
    case 4:
    case 8: emitKey(kKeyEnd, mods); return;
    case 5: emitKey(kKeyPageUp, mods); return;
    case 6: emitKey(kKeyPageDown, mods); return;
    case 11:
    case 12:
    case 13:
    case 14:
    // F1 to F5 are 11 to 15. The numbering then skips 16 and 22, hence separate bases: 17 gives
    // 112 + 5 = F6, and 23 gives 112 + 10 = F11.
    case 15: emitKey(kKeyF1 + code - 11, mods); return;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: emitKey(kKeyF1 + 5 + code - 17, mods); return;
    case 23:
    case 24: emitKey(kKeyF1 + 10 + code - 23, mods); return;
    // Here the third field is the character: 27;5;97 is Ctrl+A.
    case 27: keyFromCodepoint(static_cast<char32_t>(third), modParam); return;  // modifyOtherKeys
    case 200:
      // From the next decodeOne() on, bytes go to decodePaste() until the end marker.
      inPaste_ = true;
      paste_.clear();
      return;
    default: return;
  }
}

// States are stored as reported. Modes 1036 and 1034 together decide eightBitMeta(), which changes
// how decodeText() reads later characters.
void KeyDecoder::modeReport(int mode, int state) {
  switch (mode) {
    case 2026: replies_.synchronizedOutput = state; break;
    case 1036: replies_.metaSendsEscape = state; break;
    case 1034: replies_.eightBitInput = state; break;
    default: break;
  }
}

void KeyDecoder::kittyKey(std::string_view params) {
  Fields f = parseFields(params);
  constexpr int kRelease = 3;
  // The event type is the second part of field 1, and a missing one counts as a press. 97;5:3 is
  // dropped as a release, while a repeat (2) acts as another press.
  if (field(f, 1, 1, 1) == kRelease) return;
  keyFromCodepoint(static_cast<char32_t>(field(f, 0, 0)), field(f, 1, 1));
}

void KeyDecoder::keyFromCodepoint(char32_t cp, int modParam) {
  int mods = shiftFromModifier(modParam);
  bool chorded = mods & (kCtrl | kAlt);
  if (cp >= kKittyKeypadFirst && cp <= kKittyKeypadLast) {
    static constexpr char kKeypadChars[] = "0123456789./*-+\r=";
    static constexpr int kKeypadKeys[] = {kKeyLeft, kKeyRight, kKeyUp, kKeyDown, kKeyPageUp,
                                          kKeyPageDown, kKeyHome, kKeyEnd, kKeyInsert, kKeyDelete};
    // Indexes 0 to 16 are the characters and 18 to 27 the editing keys; 57417 has index 18 and is
    // Left. Testing for 18 first keeps the unsigned subtraction from wrapping.
    size_t index = cp - kKittyKeypadFirst;
    if (index < sizeof kKeypadChars - 1) {
      cp = static_cast<unsigned char>(kKeypadChars[index]);
    } else if (index >= 18 && index - 18 < std::size(kKeypadKeys)) {
      emitKey(kKeypadKeys[index - 18], mods);
      return;
    } else {
      return;  // KP_SEPARATOR and the like
    }
  }
  if (cp == 0 || cp > 0x10FFFF) return;
  // The report gives the unshifted letter, so 97 with Shift has to become 'A' to be typed as one.
  // Chords keep the small letter: their key code is the same and their character is cleared below.
  if (cp >= 'a' && cp <= 'z' && (mods & kShift) && !chorded) cp = cp - 'a' + 'A';
  auto c = unicodeToCp437(cp);
  if (!c) return;  // modifier keys, lock keys, characters the page lacks
  // Control codes go the same way as plain bytes: 13, 9, 27 and 127 become Enter, Tab, Esc and
  // Backspace.
  KeyEvent k = keyForByte(*c);
  if (k.keyCode == 0 && k.ch == 0) return;
  k.shift |= mods;
  // Chords carry no character, nor do Tab, Enter, Esc and Backspace with a modifier.
  if (chorded || (mods != 0 && k.keyCode < kKeySpace)) k.ch = 0;
  events_.push_back(k);
}

void KeyDecoder::mouse(std::string_view params, char final) {
  Fields f = parseFields(params);
  if (f.size() != 3) return;
  int b = field(f, 0, 0);
  MouseEvent m;
  m.col = field(f, 1, 1) - 1;
  m.row = field(f, 2, 1) - 1;
  // An empty number reads as 0 and would give -1, so cells are held at 0 or above. There is no
  // upper limit here.
  if (m.col < 0) m.col = 0;
  if (m.row < 0) m.row = 0;
  if (b & 4) m.shift |= kShift;
  if (b & 8) m.shift |= kAlt;
  if (b & 16) m.shift |= kCtrl;
  m.button = b & 3;
  if (b & 64) {
    // Code 64 is wheel up and 65 wheel down.
    if (final != 'M' || m.button > 1) return;  // horizontal wheel and wheel releases
    m.kind = m.button == 0 ? MouseEvent::kWheelUp : MouseEvent::kWheelDown;
    m.button = 0;
  } else if (b & 32) {
    m.kind = MouseEvent::kMove;
    // Moving with no button held reports button 0, the same as dragging with the left one.
    if (m.button == 3) m.button = 0;
  } else if (final == 'm') {
    m.kind = MouseEvent::kRelease;
  } else {
    if (m.button == 3) return;
    m.kind = MouseEvent::kPress;
    // Same row, not the same cell: a list's entry is a row, and which entry a
    // press is on is the list's to say.
    if (m.button == lastPressButton_ && m.row == lastPressRow_ && now_ - lastPressMs_ <= kDoubleClickMs) {
      m.doubleClick = true;
      lastPressButton_ = -1;  // a third click starts over
    } else {
      lastPressButton_ = m.button;
      lastPressRow_ = m.row;
      lastPressMs_ = now_;
    }
  }
  events_.push_back(m);
}

KeyDecoder::Step KeyDecoder::decodeSs3(bool alt) {
  if (buf_.size() < 3) return Step::kNeedMore;
  size_t i = 2;
  while (i < buf_.size() && isDigit(buf_[i])) ++i;
  if (i >= buf_.size()) return i > kMaxSequence ? (consume(i), Step::kDone) : Step::kNeedMore;
  char final = buf_[i];
  // The last digit before the final byte is the modifier: ESC O 5 P is Ctrl+F1. It is read before
  // consume() shifts the buffer.
  int mods = shiftFromModifier(i > 2 ? buf_[i - 1] - '0' : 1) | (alt ? kAlt : 0);
  consume(i + 1);
  switch (final) {
    case 'A': emitKey(kKeyUp, mods); return Step::kDone;
    case 'B': emitKey(kKeyDown, mods); return Step::kDone;
    case 'C': emitKey(kKeyRight, mods); return Step::kDone;
    case 'D': emitKey(kKeyLeft, mods); return Step::kDone;
    case 'H': emitKey(kKeyHome, mods); return Step::kDone;
    case 'F': emitKey(kKeyEnd, mods); return Step::kDone;
    case 'P':
    case 'Q':
    case 'R':
    case 'S': emitKey(kKeyF1 + (final - 'P'), mods); return Step::kDone;
    case 'M': emitKey(kKeyReturn, mods, 13); return Step::kDone;
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      // rxvt's Ctrl with a cursor key.
      emitKey(kArrowByLetter[final - 'a'], mods | kCtrl);
      return Step::kDone;
    default: break;
  }
  // Application keypad: j..y are * + , - . / 0..9.
  if (final >= 'j' && final <= 'y') {
    // The letters run parallel to ASCII from '*': 'j' gives '*', 'p' gives '0' and 'y' gives '9'.
    // These keep their character, so they type as the main keys do.
    KeyEvent k = keyForByte(static_cast<uint8_t>(final - 'j' + '*'));
    k.shift |= mods;
    events_.push_back(k);
  }
  return Step::kDone;
}

KeyDecoder::Step KeyDecoder::decodeString() {
  for (size_t i = 2; i < buf_.size(); ++i) {
    if (buf_[i] == '\x07') {
      consume(i + 1);
      return Step::kDone;
    }
    if (buf_[i] == kEsc && i + 1 < buf_.size() && buf_[i + 1] == '\\') {
      consume(i + 2);
      return Step::kDone;
    }
  }
  if (buf_.size() > kMaxString) {
    consume(buf_.size());
    return Step::kDone;
  }
  return Step::kNeedMore;
}

KeyDecoder::Step KeyDecoder::decodePaste() {
  size_t end = buf_.find(kPasteEnd);
  // Without an end marker, all but the last 5 bytes are taken, one fewer than the marker's 6, as
  // they may be its start: of 10 bytes, 5 move to paste_ and 5 wait.
  size_t take = end != std::string::npos         ? end
                : buf_.size() > kPasteEnd.size() ? buf_.size() - kPasteEnd.size() + 1
                                                 : 0;
  // The limit counts bytes before conversion. Text beyond it is still removed from buf_, so the
  // end marker is found however long the paste is.
  if (paste_.size() < kMaxPaste) paste_.append(buf_, 0, std::min(take, kMaxPaste - paste_.size()));
  if (end == std::string::npos) {
    buf_.erase(0, take);  // keep what may be the start of the end marker
    return Step::kNeedMore;
  }
  consume(end + kPasteEnd.size());
  inPaste_ = false;
  events_.push_back(PasteEvent{utf8ToCp437(paste_)});
  paste_.clear();
  return Step::kDone;
}

KeyDecoder::Step KeyDecoder::decodeText(bool alt) {
  // With alt, buf_[0] is the ESC prefix, which is skipped here and consumed together with the
  // character.
  size_t offset = alt ? 1 : 0;
  char32_t cp = 0;
  int n = decodeUtf8(std::string_view(buf_).substr(offset), cp);
  if (n == 0) return Step::kNeedMore;
  if (n < 0) {
    consume(offset + 1);
    return Step::kDone;
  }
  consume(offset + static_cast<size_t>(n));
  auto c = unicodeToCp437(cp);
  // Comes before the test of c, so a letter the page lacks still works as a chord: U+00C3 less
  // 0x80 is 'C', giving Alt+Shift+C with metaText 0.
  if (!alt && replies_.eightBitMeta() && cp >= kMetaFirst && cp <= kMetaLast) {
    eightBitMetaKey(static_cast<uint8_t>(cp - 0x80), c.value_or(0));
    return Step::kDone;
  }
  if (!c) return Step::kDone;
  KeyEvent k = keyForByte(*c);
  if (alt) {
    // Characters of the upper half have no key code, so with Alt there is nothing to report.
    if (k.keyCode == 0) return Step::kDone;
    k.shift |= kAlt;
    k.ch = 0;
  }
  events_.push_back(k);
  return Step::kDone;
}

void KeyDecoder::eightBitMetaKey(uint8_t ascii, uint8_t asText) {
  KeyEvent k = keyForByte(ascii);
  if (k.keyCode == 0) {
    if (asText != 0) events_.push_back(keyForByte(asText));
    return;
  }
  k.shift |= kAlt;
  k.ch = 0;
  k.metaText = asText;
  events_.push_back(k);
}

void KeyDecoder::emitKey(int keyCode, int shift, uint8_t ch) {
  events_.push_back(KeyEvent{keyCode, shift, ch});
}

void KeyDecoder::consume(size_t n) {
  buf_.erase(0, n);
  // Bytes left behind get a full wait of their own. With ESC [ read at 0 and A ESC at 30, Up is
  // decoded and the new ESC waits until 70, not 40.
  if (!buf_.empty()) pendingSince_ = now_;
}

}  // namespace term
