/*
 * Checks that `KeyDecoder` turns the bytes a terminal sends into key, mouse and paste events. One
 * table pairs byte strings with the events wanted, and three tests run it: every entry whole,
 * every entry cut in two, and the entries that need no timeout joined into one stream. The other
 * tests drive a decoder step by step, because their results depend on time, on recorded replies or
 * on state kept from one feed to the next. No clock is read: each feed and tick is handed its own
 * time in milliseconds, so the timeout's edge can be hit exactly and nothing sleeps. Events wait
 * in the decoder until `drain` takes them out.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace term {

// Readable failures.
void PrintTo(const KeyEvent& k, std::ostream* os) {
  *os << "Key{" << k.keyCode << ", shift " << k.shift << ", ch " << int(k.ch) << ", meta text "
      << int(k.metaText) << "}";
}
// GoogleTest finds these overloads by argument-dependent lookup, so they have to stand in
// namespace term beside the event types. Moved into the unnamed namespace below they would no
// longer be found. An `Event` is a std::variant, and its held value is printed through the
// overload for that value's type.
void PrintTo(const MouseEvent& m, std::ostream* os) {
  *os << "Mouse{kind " << m.kind << ", button " << m.button << ", " << m.col << "," << m.row
      << ", shift " << m.shift << (m.doubleClick ? ", double" : "") << "}";
}
// The text is written byte for byte. It holds CP437, so a failure message may show odd characters
// where a paste contained anything beyond ASCII.
void PrintTo(const PasteEvent& p, std::ostream* os) { *os << "Paste{" << p.text << "}"; }
void PrintTo(const ResizeEvent& r, std::ostream* os) { *os << "Resize{" << r.cols << "x" << r.rows << "}"; }

namespace {

constexpr int kAS = kAlt | kShift;
constexpr int kCS = kCtrl | kShift;
// n counts from 1: kF(1) is kKeyF1 itself and kF(12) lies eleven above it. This relies on the
// function key codes being consecutive.
constexpr int kF(int n) { return kKeyF1 + n - 1; }

// A ch of 0 stands for a key that types nothing, such as a cursor key or an Alt chord. The reverse
// also occurs in the table: code 0 with a ch is a typed character that has no key code, such as é.
// The `metaText` field is left at its default.
KeyEvent key(int code, int shift = 0, uint8_t ch = 0) { return KeyEvent{code, shift, ch}; }

// Takes 0-based cells, as the decoder reports them. `doubleClick` is not a parameter and keeps its
// default, so the table can only describe single clicks; the double click has a test of its own.
MouseEvent mouse(MouseEvent::Kind kind, int button, int col, int row, int shift = 0) {
  MouseEvent m;
  m.kind = kind;
  m.button = button;
  m.col = col;
  m.row = row;
  m.shift = shift;
  return m;
}

// Empties the decoder in the order it hands events out, so a test can go on feeding the same
// decoder and see only what is new.
std::vector<Event> drain(KeyDecoder& d) {
  std::vector<Event> out;
  while (auto e = d.next()) out.push_back(*e);
  return out;
}

// Feeds the bytes in the given pieces, all at the same moment, then lets the Esc
// timeout pass.
std::vector<Event> decode(const std::vector<std::string>& pieces) {
  // A new decoder for each call keeps replies, click history and unfinished bytes of one entry
  // away from the next.
  KeyDecoder d;
  for (const std::string& p : pieces) d.feed(p, 0);
  // All pieces came at time 0, so a cut never looks like a pause. This tick releases what is still
  // held back, such as a lone ESC, and its 1000 ms must not fall below kEscTimeoutMs.
  d.tick(1000);
  return drain(d);
}

struct Case {
  // More than a label for failures: the back-to-back test skips entries by this text, so renaming
  // an entry can change what is tested.
  const char* what;
  // Built from a C string literal, so a NUL byte would cut the sequence short.
  std::string bytes;
  // Empty where the bytes must be swallowed without any event.
  std::vector<Event> want;
};

// Mouse button numbers are sums: 17 is Ctrl 16 + middle button 1, 12 is Alt 8 + Shift 4 + left
// button 0, and 35 is motion 32 + 3 for no button. The older x10 form adds 32 to each value: in "
// #%" the blank is button 0, '#' is 35, so column 3 and 2 when 0-based, and '%' is 37, so row 5
// and 4. A literal is split, as in "\x1b" "3", where the next character would otherwise be read as
// part of the hex escape.
const std::vector<Case>& cases() {
  // clang-format off
  static const std::vector<Case> table = {
      // typed characters and control keys on a plain terminal
      {"letter", "a", {key('A', 0, 'a')}},
      {"capital", "A", {key('A', kShift, 'A')}},
      {"digit", "7", {key('7', 0, '7')}},
      {"space", " ", {key(kKeySpace, 0, ' ')}},
      {"shifted digit", "!", {key('1', kShift, '!')}},
      {"punctuation", ".", {key(190, 0, '.')}},
      {"enter", "\r", {key(kKeyReturn, 0, 13)}},
      {"tab", "\t", {key(kKeyTab, 0, 9)}},
      {"backspace DEL", "\x7f", {key(kKeyBack, 0, 8)}},
      {"backspace BS", "\x08", {key(kKeyBack, 0, 8)}},
      {"ctrl+a", "\x01", {key('A', kCtrl)}},
      {"ctrl+c", "\x03", {key('C', kCtrl)}},
      {"ctrl+z", "\x1a", {key('Z', kCtrl)}},
      {"utf-8 e acute", "\xc3\xa9", {key(0, 0, 130)}},
      {"utf-8 box line", "\xe2\x94\x80", {key(0, 0, 196)}},
      {"utf-8 not in the page", "\xe2\x82\xac", {}},
      {"invalid utf-8", "\xff", {}},
      // Alt as an ESC prefix
      {"alt+x", "\x1bx", {key('X', kAlt)}},
      {"alt+shift+x", "\x1bX", {key('X', kAS)}},
      {"alt+digit", "\x1b" "3", {key('3', kAlt)}},
      {"ctrl+alt+a", "\x1b\x01", {key('A', kCtrl | kAlt)}},
      {"alt+backspace", "\x1b\x7f", {key(kKeyBack, kAlt)}},
      {"alt+e acute", "\x1b\xc3\xa9", {}},  // no key code: nothing to chord
      {"esc esc", "\x1b\x1b", {key(kKeyEscape, 0, 27), key(kKeyEscape, 0, 27)}},
      // cursor keys: xterm CSI and SS3, with modifiers
      {"up", "\x1b[A", {key(kKeyUp)}},
      {"down ss3", "\x1bOB", {key(kKeyDown)}},
      {"right", "\x1b[C", {key(kKeyRight)}},
      {"left ss3", "\x1bOD", {key(kKeyLeft)}},
      {"shift+up", "\x1b[1;2A", {key(kKeyUp, kShift)}},
      {"alt+right", "\x1b[1;3C", {key(kKeyRight, kAlt)}},
      {"ctrl+down", "\x1b[1;5B", {key(kKeyDown, kCtrl)}},
      {"ctrl+shift+left", "\x1b[1;6D", {key(kKeyLeft, kCS)}},
      {"rxvt alt+up", "\x1b\x1b[A", {key(kKeyUp, kAlt)}},
      // a text box's selecting and clipboard chords as xterm, tmux and kitty send them
      {"shift+left", "\x1b[1;2D", {key(kKeyLeft, kShift)}},
      {"ctrl+right", "\x1b[1;5C", {key(kKeyRight, kCtrl)}},
      {"ctrl+shift+right", "\x1b[1;6C", {key(kKeyRight, kCS)}},
      {"shift+home", "\x1b[1;2H", {key(kKeyHome, kShift)}},
      {"shift+delete", "\x1b[3;2~", {key(kKeyDelete, kShift)}},
      {"ctrl+insert", "\x1b[2;5~", {key(kKeyInsert, kCtrl)}},
      {"old xterm ctrl+left", "\x1bO5D", {key(kKeyLeft, kCtrl)}},
      // Home, End, PgUp, PgDn, Insert, Delete in xterm, tmux, rxvt and kitty forms
      {"home", "\x1b[H", {key(kKeyHome)}},
      {"home ss3", "\x1bOH", {key(kKeyHome)}},
      {"home tmux", "\x1b[1~", {key(kKeyHome)}},
      {"home rxvt", "\x1b[7~", {key(kKeyHome)}},
      {"ctrl+home", "\x1b[1;5H", {key(kKeyHome, kCtrl)}},
      {"end", "\x1b[F", {key(kKeyEnd)}},
      {"end ss3", "\x1bOF", {key(kKeyEnd)}},
      {"end tmux", "\x1b[4~", {key(kKeyEnd)}},
      {"end rxvt", "\x1b[8~", {key(kKeyEnd)}},
      {"shift+end", "\x1b[1;2F", {key(kKeyEnd, kShift)}},
      {"pgup", "\x1b[5~", {key(kKeyPageUp)}},
      {"alt+pgup", "\x1b[5;3~", {key(kKeyPageUp, kAlt)}},
      {"pgdn", "\x1b[6~", {key(kKeyPageDown)}},
      {"ctrl+pgdn", "\x1b[6;5~", {key(kKeyPageDown, kCtrl)}},
      {"insert", "\x1b[2~", {key(kKeyInsert)}},
      {"shift+insert", "\x1b[2;2~", {key(kKeyInsert, kShift)}},
      {"delete", "\x1b[3~", {key(kKeyDelete)}},
      {"ctrl+delete", "\x1b[3;5~", {key(kKeyDelete, kCtrl)}},
      // rxvt's modifier endings: '$' Shift, '^' Ctrl, '@' Ctrl+Shift; ESC ESC adds Alt
      {"rxvt shift+insert", "\x1b[2$", {key(kKeyInsert, kShift)}},
      {"rxvt ctrl+home", "\x1b[7^", {key(kKeyHome, kCtrl)}},
      {"rxvt shift+home", "\x1b[7$", {key(kKeyHome, kShift)}},
      {"rxvt shift+end", "\x1b[8$", {key(kKeyEnd, kShift)}},
      {"rxvt ctrl+insert", "\x1b[2^", {key(kKeyInsert, kCtrl)}},
      {"rxvt ctrl+left", "\x1bOd", {key(kKeyLeft, kCtrl)}},
      {"rxvt ctrl+shift+end", "\x1b[8@", {key(kKeyEnd, kCS)}},
      {"rxvt shift+delete", "\x1b[3$", {key(kKeyDelete, kShift)}},
      {"rxvt ctrl+pgdn", "\x1b[6^", {key(kKeyPageDown, kCtrl)}},
      {"rxvt ctrl+f1", "\x1b[11^", {key(kF(1), kCtrl)}},
      {"rxvt shift+f12", "\x1b[24$", {key(kF(12), kShift)}},
      {"rxvt alt+shift+insert", "\x1b\x1b[2$", {key(kKeyInsert, kAS)}},
      {"rxvt alt+pgup", "\x1b\x1b[5~", {key(kKeyPageUp, kAlt)}},
      {"rxvt shift+up", "\x1b[a", {key(kKeyUp, kShift)}},
      {"rxvt shift+left", "\x1b[d", {key(kKeyLeft, kShift)}},
      {"rxvt ctrl+right", "\x1bOc", {key(kKeyRight, kCtrl)}},
      {"rxvt ctrl+down", "\x1bOb", {key(kKeyDown, kCtrl)}},
      // function keys
      {"f1", "\x1bOP", {key(kF(1))}},
      {"f2", "\x1bOQ", {key(kF(2))}},
      {"f3", "\x1bOR", {key(kF(3))}},
      {"f4", "\x1bOS", {key(kF(4))}},
      {"shift+f1", "\x1b[1;2P", {key(kF(1), kShift)}},
      {"ctrl+f3 xterm", "\x1b[1;5R", {key(kF(3), kCtrl)}},
      // The top of the modifier range (1 + Shift 1, Alt 2, Ctrl 4, Meta 8):
      // still F3, not a cursor position reply.
      {"shift+alt+ctrl+meta+f3", "\x1b[1;16R", {key(kF(3), kShift | kAlt | kCtrl)}},
      {"alt+f4", "\x1b[1;3S", {key(kF(4), kAlt)}},
      {"f5", "\x1b[15~", {key(kF(5))}},
      {"f6", "\x1b[17~", {key(kF(6))}},
      {"f7", "\x1b[18~", {key(kF(7))}},
      {"f8", "\x1b[19~", {key(kF(8))}},
      {"f9", "\x1b[20~", {key(kF(9))}},
      {"f10", "\x1b[21~", {key(kF(10))}},
      {"f11", "\x1b[23~", {key(kF(11))}},
      {"f12", "\x1b[24~", {key(kF(12))}},
      {"ctrl+f12", "\x1b[24;5~", {key(kF(12), kCtrl)}},
      {"shift+f5", "\x1b[15;2~", {key(kF(5), kShift)}},
      {"tmux f1", "\x1b[11~", {key(kF(1))}},
      {"kitty f3", "\x1b[13~", {key(kF(3))}},
      {"linux f1", "\x1b[[A", {key(kF(1))}},
      {"linux f5", "\x1b[[E", {key(kF(5))}},
      {"shift+tab", "\x1b[Z", {key(kKeyTab, kShift)}},
      // Ctrl+I told from Tab, Esc and Alt in the extended keyboard reports
      {"modifyOtherKeys ctrl+i", "\x1b[27;5;105~", {key('I', kCtrl)}},
      {"modifyOtherKeys ctrl+shift+i", "\x1b[27;6;73~", {key('I', kCS)}},
      {"modifyOtherKeys shift+enter", "\x1b[27;2;13~", {key(kKeyReturn, kShift)}},
      // What xterm sends at modifyOtherKeys level 2 (read off a real xterm)
      {"xterm-2 alt+x", "\x1b[27;3;120~", {key('X', kAlt)}},
      {"xterm-2 alt+p", "\x1b[27;3;112~", {key('P', kAlt)}},
      {"xterm-2 alt+shift+x", "\x1b[27;4;88~", {key('X', kAS)}},
      {"xterm-2 ctrl+c", "\x1b[27;5;99~", {key('C', kCtrl)}},
      {"xterm-2 shift+a types A", "\x1b[27;2;65~", {key('A', kShift, 'A')}},
      {"xterm-2 ctrl+enter", "\x1b[27;5;13~", {key(kKeyReturn, kCtrl)}},
      {"xterm-2 ctrl+1", "\x1b[27;5;49~", {key('1', kCtrl)}},
      {"xterm-2 alt+1", "\x1b[27;3;49~", {key('1', kAlt)}},
      {"xterm-2 ctrl+shift+punctuation", "\x1b[27;6;33~", {key('1', kCS)}},
      {"xterm-2 alt+esc", "\x1b[27;3;27~", {key(kKeyEscape, kAlt)}},
      {"xterm-2 ctrl+backspace", "\x1b[27;5;127~", {key(kKeyBack, kCtrl)}},
      {"xterm-2 alt+tab", "\x1b[27;3;9~", {key(kKeyTab, kAlt)}},
      {"xterm-2 shift+space types a blank", "\x1b[27;2;32~", {key(kKeySpace, kShift, ' ')}},
      {"kitty ctrl+i", "\x1b[105;5u", {key('I', kCtrl)}},
      {"kitty tab", "\x1b[9u", {key(kKeyTab, 0, 9)}},
      {"kitty ctrl+tab", "\x1b[9;5u", {key(kKeyTab, kCtrl)}},
      {"kitty esc", "\x1b[27u", {key(kKeyEscape, 0, 27)}},
      {"kitty alt+a", "\x1b[97;3u", {key('A', kAlt)}},
      {"kitty shift+a", "\x1b[97;2u", {key('A', kShift, 'A')}},
      {"kitty release ignored", "\x1b[97;1:3u", {}},
      {"kitty keypad enter", "\x1b[57414u", {key(kKeyReturn, 0, 13)}},
      {"kitty keypad up", "\x1b[57419;5u", {key(kKeyUp, kCtrl)}},
      {"kitty shift key alone", "\x1b[57441;2u", {}},
      // SGR mouse reports: 1-based cells in, 0-based out
      {"left press", "\x1b[<0;10;5M", {mouse(MouseEvent::kPress, 0, 9, 4)}},
      {"left release", "\x1b[<0;10;5m", {mouse(MouseEvent::kRelease, 0, 9, 4)}},
      {"right press", "\x1b[<2;1;1M", {mouse(MouseEvent::kPress, 2, 0, 0)}},
      {"ctrl+middle press", "\x1b[<17;80;25M", {mouse(MouseEvent::kPress, 1, 79, 24, kCtrl)}},
      {"shift+alt press", "\x1b[<12;3;3M", {mouse(MouseEvent::kPress, 0, 2, 2, kAS)}},
      {"drag", "\x1b[<32;5;6M", {mouse(MouseEvent::kMove, 0, 4, 5)}},
      {"move without button", "\x1b[<35;5;6M", {mouse(MouseEvent::kMove, 0, 4, 5)}},
      {"wheel up", "\x1b[<64;3;4M", {mouse(MouseEvent::kWheelUp, 0, 2, 3)}},
      {"wheel down", "\x1b[<65;3;4M", {mouse(MouseEvent::kWheelDown, 0, 2, 3)}},
      {"horizontal wheel ignored", "\x1b[<66;3;4M", {}},
      {"x10 mouse press", "\x1b[M #%", {mouse(MouseEvent::kPress, 0, 2, 4)}},
      // bracketed paste, UTF-8 inside it in CP437
      {"paste", "\x1b[200~dir \xe2\x94\x80 C:\\\r\x1b[201~", {PasteEvent{"dir \xC4 C:\\\r"}}},
      {"paste keeps escapes", "\x1b[200~\x1b[A\x1b[201~", {PasteEvent{"\x1b[A"}}},
      {"empty paste", "\x1b[200~\x1b[201~", {PasteEvent{""}}},
      // replies to queries are consumed
      {"DA1 reply", "\x1b[?62;22;52c", {}},
      {"DA2 reply", "\x1b[>41;330;0c", {}},
      {"DECRQM reply", "\x1b[?2026;2$y", {}},
      {"kitty flags reply", "\x1b[?1u", {}},
      {"cursor position reply", "\x1b[12;40R", {}},
      {"OSC reply", "\x1b]11;rgb:0000/0000/0000\x1b\\", {}},
      {"OSC reply with BEL", "\x1b]10;rgb:ffff/ffff/ffff\x07", {}},
      {"DCS reply", "\x1bP>|tmux 3.3a\x1b\\", {}},
      {"focus in", "\x1b[I", {}},
      // garbage is dropped, what follows it still counts
      {"broken CSI then key", "\x1b[1;2\x01", {key('A', kCtrl)}},
      {"unknown final", "\x1b[5n" "b", {key('B', 0, 'b')}},
      {"unknown tilde", "\x1b[99~", {}},
      {"cut-off CSI at timeout", "\x1b[1;5", {}},
      {"alt+[ at timeout", "\x1b[", {key(219, kAlt)}},
      {"alt+O at timeout", "\x1bO", {key('O', kAS)}},
      {"alt+P at timeout", "\x1bP", {key('P', kAS)}},
      {"stray paste end", "\x1b[201~", {}},
  };
  // clang-format on
  return table;
}

TEST(KeyDecoder, DecodesEachSequenceWhole) {
  for (const Case& c : cases()) EXPECT_EQ(decode({c.bytes}), c.want) << c.what;
}

TEST(KeyDecoder, DecodesEachSequenceCutAtAnyByte) {
  for (const Case& c : cases()) {
    // Both pieces are non-empty, so one-byte entries are passed over here. For "\x1b[A" the cuts
    // give ESC with "[A", then "\x1b[" with "A"; in the UTF-8 entries the cut falls inside a
    // character.
    for (size_t cut = 1; cut < c.bytes.size(); ++cut)
      EXPECT_EQ(decode({c.bytes.substr(0, cut), c.bytes.substr(cut)}), c.want)
          << c.what << " cut after " << cut;
  }
}

// Shows that each sequence ends at its own last byte, without eating into its neighbour. The
// entries share one decoder at time 0, so state carries over: two presses in a row with the same
// button and row would make the second a double click. The table has no such pair, and new entries
// must keep it that way.
TEST(KeyDecoder, DecodesSequencesBackToBack) {
  std::string all;
  std::vector<Event> want;
  for (const Case& c : cases()) {
    // A std::string, so that the comparison below is by content and not by pointer. "esc esc" is
    // skipped though its name says nothing of a timeout: its second ESC would join the following
    // bytes, just as ESC before "\x1b[A" means Alt+Up.
    std::string what = c.what;
    // Sequences that wait for the timeout only end where the stream ends.
    if (what.find("timeout") != std::string::npos || what == "esc esc") continue;
    all += c.bytes;
    want.insert(want.end(), c.want.begin(), c.want.end());
  }
  EXPECT_EQ(decode({all}), want);
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
  KeyDecoder d;
  d.feed("\x1b", 1000);
  EXPECT_FALSE(d.hasEvent());
  // Stops the test here if there is no deadline, since the next line dereferences it.
  ASSERT_TRUE(d.pollDeadline());
  // The deadline is an absolute time, counted from the moment the ESC was fed.
  EXPECT_EQ(*d.pollDeadline(), 1000 + KeyDecoder::kEscTimeoutMs);
  // One millisecond early nothing may come out; at the deadline itself the key is due, so the
  // limit is inclusive.
  d.tick(1000 + KeyDecoder::kEscTimeoutMs - 1);
  EXPECT_FALSE(d.hasEvent());
  d.tick(1000 + KeyDecoder::kEscTimeoutMs);
  EXPECT_EQ(drain(d), std::vector<Event>{key(kKeyEscape, 0, 27)});
  EXPECT_FALSE(d.pollDeadline());
}

TEST(KeyDecoder, EscThenLetterIsAltOnlyWithinTheTimeout) {
  KeyDecoder d;
  d.feed("\x1b", 0);
  // No tick comes between the two feeds: `feed` itself has to compare its time with that of the
  // waiting ESC and release it before it takes the new byte.
  d.feed("x", KeyDecoder::kEscTimeoutMs + 10);  // late: Esc, then a plain x
  EXPECT_EQ(drain(d), (std::vector<Event>{key(kKeyEscape, 0, 27), key('X', 0, 'x')}));
  d.feed("\x1b", 500);
  d.feed("x", 510);
  EXPECT_EQ(drain(d), std::vector<Event>{key('X', kAlt)});
}

TEST(KeyDecoder, SequenceSplitAcrossReadsWithinTheTimeout) {
  KeyDecoder d;
  d.feed("\x1b[1;", 0);
  // A tick inside the timeout must leave the unfinished sequence alone. The pieces join to
  // "\x1b[1;5A", where 5 is 1 + Ctrl 4.
  d.tick(20);
  d.feed("5A", 30);
  EXPECT_EQ(drain(d), std::vector<Event>{key(kKeyUp, kCtrl)});
}

// An open paste sets no deadline, however long its text takes to arrive, and it comes out as one
// event once the end marker is complete.
TEST(KeyDecoder, PasteNeverTimesOut) {
  KeyDecoder d;
  d.feed("\x1b[200~abc", 0);
  d.tick(10000);
  EXPECT_FALSE(d.hasEvent());
  EXPECT_FALSE(d.pollDeadline());
  // The piece ends inside the end marker "\x1b[201~". Those four bytes must be held back rather
  // than taken as pasted text, and the x after the completed marker is an ordinary key again.
  d.feed("\xc3\xa9\x1b[20", 20000);
  d.feed("1~x", 20001);
  EXPECT_EQ(drain(d), (std::vector<Event>{PasteEvent{"abc\x82"}, key('X', 0, 'x')}));
}

TEST(KeyDecoder, DoubleClickBySameButtonAndRowWithinTime) {
  const std::string press = "\x1b[<0;5;5M", release = "\x1b[<0;5;5m";
  // One press and the time it arrives, in milliseconds. The steps build on each other: 1200 is a
  // double click only because the press at 1000, 600 ms after the one at 400, had started a new
  // pair.
  struct Step {
    int64_t at;
    std::string bytes;
    bool doubleClick;
  };
  // clang-format off
  const Step steps[] = {
      {0, press, false},
      {300, press, true},              // second press within 500 ms
      {400, press, false},             // a third starts over
      {1000, press, false},            // too late after the one at 400
      {1200, "\x1b[<0;8;5M", true},    // 3 columns along: the same list entry, for the list to say
      {2000, press, false},
      {2100, "\x1b[<0;5;6M", false},   // another row
      {2200, "\x1b[<2;5;6M", false},   // another button
      {2300, "\x1b[<2;5;6M", true},
  };
  // clang-format on
  KeyDecoder d;
  // All steps go through the same decoder, as the history of earlier presses is what is being
  // tested.
  for (const Step& s : steps) {
    d.feed(s.bytes, s.at);
    // The release is the same for every step, left button at column 5, row 5, even after a right
    // press or one in another cell. The expected results therefore depend on the presses alone.
    d.feed(release, s.at + 1);
    auto events = drain(d);
    // One press and one release; the check also guards the index below.
    ASSERT_EQ(events.size(), 2u) << s.at;
    EXPECT_EQ(std::get<MouseEvent>(events[0]).doubleClick, s.doubleClick) << s.at;
  }
}

TEST(KeyDecoder, RecordsReplies) {
  KeyDecoder d;
  // Three replies in one read: the state of mode 2026, the kitty flags and the primary attributes.
  // They yield no events and are only to be seen through `replies`.
  d.feed("\x1b[?2026;2$y\x1b[?5u\x1b[?62;22c", 0);
  EXPECT_FALSE(d.hasEvent());
  EXPECT_EQ(d.replies().synchronizedOutput, 2);
  EXPECT_EQ(d.replies().kittyFlags, 5);
  // The reply carries 62 and 22, yet 1 is expected: the field does not hold the reply's
  // parameters.
  EXPECT_EQ(d.replies().primaryAttributes, 1);
}

// Meta as Esc refused (1036 reset) and Meta setting the eighth bit (1034 set):
// the upper Latin-1 half carries Alt chords, each keeping its own character
// for text boxes. Any other answer leaves those characters as typed text.
TEST(KeyDecoder, EightBitMetaOnlyWhereTheTerminalSaysSo) {
  struct Case {
    // Fed before the typed bytes; empty for a terminal that never answered.
    const char* replies;
    const char* typed;
    // All zero means that no event at all is expected.
    KeyEvent expected;
  };
  // In a mode reply the number after the semicolon is 1 for set, 2 for reset and 0 for a mode the
  // terminal does not know. With the eighth bit as Meta, taking 0x80 off the character gives the
  // key: é is U+00E9, and 0xE9 - 0x80 = 0x69, 'i', so Alt+I; É is 0xC9, which gives 0x49, 'I', so
  // Shift is added.
  const char* eightBit = "\x1b[?1036;2$y\x1b[?1034;1$y";
  const uint8_t eAcute = 0x82, capitalEAcute = 0x90;  // CP437 for U+00E9, U+00C9
  // clang-format off
  const Case cases[] = {
      {eightBit, "\xc3\xa9", KeyEvent{'I', kAlt, 0, eAcute}},                   // Alt+i, or typed é
      {eightBit, "\xc3\x89", KeyEvent{'I', kAS, 0, capitalEAcute}},             // Alt+Shift+i, or É
      {eightBit, "\xc3\xb8", KeyEvent{'X', kAlt, 0, 0}},                        // Alt+x (ø: not in CP437)
      {eightBit, "\xc2\xb0", KeyEvent{'0', kAlt, 0, 0xF8}},                     // Alt+0, or typed °
      {"\x1b[?1036;1$y\x1b[?1034;1$y", "\xc3\xa9", KeyEvent{0, 0, eAcute}},  // Meta sends Esc
      {"\x1b[?1036;0$y\x1b[?1034;0$y", "\xc3\xa9", KeyEvent{0, 0, eAcute}},  // modes unknown
      {"", "\xc3\xa9", KeyEvent{0, 0, eAcute}},                                 // no answer at all
      {eightBit, "\xe2\x82\xac", KeyEvent{0, 0, 0}},                            // U+20AC: not in the half
  };
  // clang-format on
  for (const Case& c : cases) {
    // A decoder for each case, since recorded replies would otherwise still apply to the next one.
    KeyDecoder d;
    d.feed(c.replies, 0);
    d.feed(c.typed, 1);
    std::vector<Event> events = drain(d);
    // Only the U+20AC case uses this marker; it has to be handled before the check below, which
    // demands exactly one event.
    if (c.expected == KeyEvent{0, 0, 0}) {
      EXPECT_TRUE(events.empty()) << c.typed;
      continue;
    }
    ASSERT_EQ(events.size(), 1u) << c.typed;
    EXPECT_EQ(std::get<KeyEvent>(events[0]), c.expected) << c.replies << " " << c.typed;
  }
}

// The same bytes have two meanings: a cursor at row 1, column 5, or xterm's Ctrl+F3. Only the
// announcement made beforehand tells them apart, and it is used up by one report.
TEST(KeyDecoder, ExpectedCursorReportIsNotF3) {
  KeyDecoder d;
  d.expectCursorReport();
  d.feed("\x1b[1;5R", 0);
  EXPECT_FALSE(d.hasEvent());
  // The report counts cells from 1, the recorded position from 0: row 1 becomes 0 and column 5
  // becomes 4.
  EXPECT_EQ(d.replies().cursorRow, 0);
  EXPECT_EQ(d.replies().cursorCol, 4);
  d.feed("\x1b[1;5R", 1);  // no report expected any more: Ctrl+F3
  EXPECT_EQ(drain(d), std::vector<Event>{key(kF(3), kCtrl)});
}

}  // namespace
}  // namespace term
