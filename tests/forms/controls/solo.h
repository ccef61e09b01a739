#pragma once
// One control alone at the top left of a borderless form (so its cells are the
// screen's), beside a button "Other" on the last row that can take the focus
// away; tables of drawing cases and key cases run against it. A control whose
// keys concern its neighbours (labels, frames) is given the whole form's rows.
#include <functional>
#include <string>
#include <vector>

#include "../test_forms.h"

namespace formtest {

struct AttrAt {
  int col, row;
  uint8_t attr;
};

struct DrawCase {
  const char* what;
  std::function<void(forms::Control&)> setup;  // properties to set first (may be empty)
  bool focused;
  std::vector<std::string> rows;  // the control's rows from column 0, as many columns as each string has
  std::vector<AttrAt> attrs = {};
};

struct KeyCase {
  const char* what;
  std::function<void(forms::Control&)> setup;
  std::function<void(forms::HeadlessConsole&)> keys;
  std::string expect;  // what describe() gives afterwards
};

class SoloTest : public FormsTest {
 protected:
  // A fresh form holding the control of row; the row's tab index should be 1.
  TestForm& build(const LayoutRow& row) { return build(withOther(row)); }
  // A fresh form of rows; control() is the first row's.
  TestForm& build(const std::vector<LayoutRow>& rows) {
    form_.reset();
    session.engine().reset();
    afterReset(session.engine());
    form_ = std::make_unique<TestForm>("Solo", rows, 40, 8, forms::Border::None);
    form_->Show();
    return *form_;
  }
  forms::Control& control() { return *form_->controls().front(); }
  // What every fresh engine needs before the form is built (a fake file system, say).
  virtual void afterReset(forms::Engine&) {}

  void expectDraws(const LayoutRow& row, const std::vector<DrawCase>& cases) {
    for (const DrawCase& c : cases) {
      build(row);
      if (c.setup) c.setup(control());
      (c.focused ? control() : *form_->find("Other")).SetFocus();
      for (size_t r = 0; r < c.rows.size(); ++r)
        EXPECT_EQ(session.text(0, static_cast<int>(r), static_cast<int>(c.rows[r].size())), c.rows[r])
            << c.what << ", row " << r << "\n"
            << session.dump();
      for (const AttrAt& a : c.attrs)
        EXPECT_EQ(session.cell(a.col, a.row).attr, a.attr) << c.what << " at " << a.col << "," << a.row;
    }
  }

  // describe(control, clicks) states what the case checks, e.g. "Value=1 clicks=1".
  using Describe = std::function<std::string(forms::Control&, const TestForm&)>;
  void expectKeys(const LayoutRow& row, const Describe& describe, const std::vector<KeyCase>& cases) {
    expectKeys(withOther(row), describe, cases);
  }
  // The same on a form of rows; each case starts with the focus on the first
  // row's control, or (when it takes none) on the form's first tab stop.
  void expectKeys(const std::vector<LayoutRow>& rows, const Describe& describe, const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
      build(rows);
      control().SetFocus();
      if (c.setup) c.setup(control());
      c.keys(script());
      session.runScript();
      EXPECT_EQ(describe(control(), *form_), c.expect) << c.what;
    }
  }

  std::string clicks() const { return "clicks=" + std::to_string(form_->clicks.size()); }

 private:
  static std::vector<LayoutRow> withOther(const LayoutRow& row) {
    return {row, {Kind::CommandButton, "Other", -1, nullptr, 30, 7, 8, 1, "Other", 9}};
  }
  std::unique_ptr<TestForm> form_;
};

// Shorthands for the tables.
inline std::function<void(forms::HeadlessConsole&)> Keys(std::initializer_list<int> keys) {
  std::vector<int> k(keys);
  return [k](forms::HeadlessConsole& s) {
    for (int key : k) s.keys({key});
  };
}
inline std::function<void(forms::HeadlessConsole&)> Typed(std::string text) {
  return [text](forms::HeadlessConsole& s) { s.type(text); };
}

// Setups of a case: both of two; one done to another control of the form;
// disabling and hiding.
using ControlChange = std::function<void(forms::Control&)>;
inline ControlChange Both(ControlChange a, ControlChange b) {
  return [=](forms::Control& c) { a(c), b(c); };
}
inline ControlChange On(const char* name, int index, ControlChange change) {
  return [=](forms::Control& c) { change(*c.form().find(name, index)); };
}
inline void Disable(forms::Control& c) { c.SetEnabled(false); }
inline void Hide(forms::Control& c) { c.SetVisible(false); }

}  // namespace formtest
