#pragma once
// The drawing pieces the controls, forms and menus share: boxes, shadows,
// captions with their hot letters, scroll bars and the colour rules.
#include <cstdint>

#include "platform/forms/controls/control.h"
#include "platform/forms/internal.h"
#include "platform/screen/text_screen.h"

namespace forms::detail {

struct BoxChars {
  uint8_t tl, tr, bl, br, h, v;
};
constexpr BoxChars kSingle{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr BoxChars kDouble{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
constexpr uint8_t kDownArrow = 0x19;

// A colour that stands out against fg: bright white, or yellow on bright white text.
int standOut(int fg);
// The text colour of a disabled control on background bg.
int greyed(int bg);
// The colours the other way round: a selection, a control held down.
uint8_t inverted(uint8_t attr);
// Where the keys go: the focused list's highlight and the bar behind a
// focused option's or check box's caption wear the selected menu item's
// colours, so the focus reads as one mark on every control, and in 8 colours
// too (they differ from any control's colours in more than brightness).
uint8_t focusAttr();
// The pointers beside the caption of a focused command button.
constexpr uint8_t kFocusLeft = 0x10, kFocusRight = 0x11;

void drawBox(screen::TextScreen& s, int x, int y, int w, int h, uint8_t attr, const BoxChars& b = kSingle);
// A one-cell shadow right of and below a box: the characters beneath stay,
// their colours go dark.
void drawShadow(screen::TextScreen& s, const Box& b);
// Text cut to width, the hot letter in its own colour. Returns the hot letter's column.
int drawHot(screen::TextScreen& s, int x, int y, const HotText& t, int width, uint8_t attr, uint8_t hotAttr);
// The first column of text of length len aligned in width columns from x.
int alignedStart(int x, int width, int len, Align a);
// A vertical scroll bar of rows cells: arrows at both ends, a thumb where top
// stands among count lines.
void drawScrollBar(screen::TextScreen& s, int x, int y, int rows, int count, int top, uint8_t attr);
// The row of the thumb within the bar's track (the rows between its arrows).
int scrollThumbRow(int rows, int count, int top);

}  // namespace forms::detail
