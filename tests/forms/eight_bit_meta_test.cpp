// A key from a terminal whose Meta sets the eighth bit is both an Alt chord
// and a Latin-1 character: a focused text box types the character, every
// other control takes the Alt chord (hot keys).
#include "test_forms.h"

namespace formtest {
namespace {

class EightBitMeta : public FormsTest {
 protected:
  EightBitMeta()
      // clang-format off
      : form("A", {
                      {Kind::TextBox, "Text1", -1, nullptr, 0, 0, 10, 1, nullptr, 1},
                      {Kind::CommandButton, "Command1", -1, nullptr, 12, 0, 10, 1, "&Info", 2},
                  }, 40, 6, forms::Border::None) {
    form.Show();
  }
  // clang-format on
  // Alt+I from such a terminal; the same byte is "é" (CP437 0x82).
  static term::KeyEvent altIOrEAcute() { return term::KeyEvent{'I', term::kAlt, 0, 0x82}; }
  TestForm form;
};

TEST_F(EightBitMeta, ATextBoxTypesTheCharacter) {
  form.get<forms::TextBox>("Text1").SetFocus();
  script().event(altIOrEAcute());
  session.runScript();
  EXPECT_EQ(form.get<forms::TextBox>("Text1").Text(), "\x82");
  EXPECT_TRUE(form.clicks.empty());
  EXPECT_EQ(form.focusName(), "Text1");
}

TEST_F(EightBitMeta, ElsewhereItIsTheAltHotKey) {
  form.get<forms::CommandButton>("Command1").SetFocus();
  form.get<forms::TextBox>("Text1").SetText("kept");
  script().event(altIOrEAcute());
  session.runScript();
  EXPECT_EQ(form.clicks, std::vector<std::string>{"Command1"});
  EXPECT_EQ(form.get<forms::TextBox>("Text1").Text(), "kept");
}

}  // namespace
}  // namespace formtest
