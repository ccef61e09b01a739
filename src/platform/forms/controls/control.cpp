/*
 * Works out where a control stands on the screen, whether it can be used and its colours. Place,
 * visibility and enabling are computed on each call by climbing the containers, so a change to a
 * frame reaches its contents without updating them.
 */
#include "platform/forms/controls/control.h"

#include <algorithm>

#include "platform/forms/forms.h"
#include "platform/forms/internal.h"
#include "platform/forms/paint.h"

namespace forms {

using namespace detail;

// A row stands for one control here: declare() has already picked the element.
Control::Control(Form& form, const LayoutRow& row)
    : CommonProperties(row.caption.of(0) ? row.caption.of(0) : "", row.left, row.top, row.width, row.height,
                       row.fg >= 0 ? row.fg : form.ForeColor(), row.bg >= 0 ? row.bg : form.BackColor()),
      form_(form),
      name_(row.name ? row.name : ""),
      index_(row.index.first),
      properties_(*this, {true, true, row.align, row.tabIndex}) {}

Control::~Control() = default;

void Control::SetFocus() {
  if (!canFocus()) return;
  form_.focusTo(this);
}

bool Control::hasFocus() const { return form_.focused() == this; }

bool Control::held() const { return detail::state().held.control == this && detail::state().held.over; }

int Control::screenLeft() const {
  // The 1 steps over the frame's border: a frame at screen column 7 puts a control with Left 3 at
  // column 11.
  if (container_) return container_->screenLeft() + 1 + Left();
  return form_.clientLeft() + Left();
}

int Control::screenTop() const {
  if (container_) return container_->screenTop() + 1 + Top();
  return form_.clientTop() + Top();
}

// A Height of 0 still gives one row, so contains can match a press there.
Box Control::screenBox() const { return {screenLeft(), screenTop(), Width(), std::max(Height(), 1)}; }

bool Control::effectivelyVisible() const { return Visible() && (!container_ || container_->effectivelyVisible()); }

bool Control::effectivelyEnabled() const { return Enabled() && (!container_ || container_->effectivelyEnabled()); }

bool Control::canFocus() const { return effectivelyVisible() && effectivelyEnabled(); }

Control::Look Control::captionLook(bool focused) const {
  if (!effectivelyEnabled()) {
    uint8_t a = screen::makeAttr(greyed(BackColor()), BackColor());
    // Text and hot key get the same greyed colours, so a disabled control's hot key does not stand
    // out.
    return {a, a};
  }
  int fg = focused ? standOut(ForeColor()) : ForeColor();
  // When focused, fg has already been through standOut, so the hot key goes through it twice.
  return {screen::makeAttr(fg, BackColor()), screen::makeAttr(standOut(fg), BackColor())};
}

uint8_t Control::plainAttr() const {
  return screen::makeAttr(effectivelyEnabled() ? ForeColor() : greyed(BackColor()), BackColor());
}

}  // namespace forms
