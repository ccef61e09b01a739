#pragma once
// Small forms made for the tests, and a fixture with a fresh headless session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/forms/headless.h"

namespace formtest {

using forms::Align;
using forms::Kind;
using forms::LayoutRow;

// A form declared from rows; clicks are recorded as "Name(index)".
class TestForm : public forms::Form {
 public:
  TestForm(std::string name, const std::vector<LayoutRow>& rows, int width = 40, int height = 12,
           forms::Border border = forms::Border::Single)
      : Form(std::move(name), "Test") {
    Width = width;
    Height = height;
    BorderStyle = border;
    declare(rows);
    for (const auto& c : controls()) {
      forms::Control* ctl = c.get();
      ctl->Click = [this, ctl] { clicks.push_back(label(*ctl)); };
    }
  }
  static std::string label(const forms::Control& c) {
    return c.Index() < 0 ? c.Name() : c.Name() + "(" + std::to_string(c.Index()) + ")";
  }
  std::string focusName() const { return focused() ? label(*focused()) : "none"; }
  void Form_Load() override { ++loads; }

  std::vector<std::string> clicks;
  int loads = 0;
};

class FormsTest : public ::testing::Test {
 protected:
  forms::HeadlessSession session;
  forms::HeadlessConsole& script() { return session.console; }
};

}  // namespace formtest
