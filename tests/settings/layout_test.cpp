// How the three settings dialogs look on an 80 x 25 screen: where their
// controls sit, their colours and hot-key letters, Label4's three rows, and
// the order Tab walks through them.
#include "settings_fixture.h"

namespace settings_test {
namespace {

// Attributes: background in the high nibble, foreground in the low one.
constexpr uint8_t kTitle = 0x4F;      // bright white on red
constexpr uint8_t kForm = 0x8F;       // bright white on dark grey
constexpr uint8_t kHot = 0x8E;        // a label's hot letter
constexpr uint8_t kBox = 0x1F;        // bright white on blue
constexpr uint8_t kCheck = 0x87;      // light grey on dark grey
constexpr uint8_t kButton = 0x80;     // black on dark grey
constexpr uint8_t kHotOnGrey = 0x8F;  // the hot letter of a check box or button

// Text on the screen from col, row on, in one colour.
struct Probe {
  int col, row;
  std::string text;
  uint8_t attr;
};

// A bordered box (text box, frame or button) of width x height at col, row.
struct BoxProbe {
  int col, row, width, height;
  uint8_t attr;
};

class LayoutTest : public SettingsTest {
 protected:
  void ExpectText(const Probe& p) {
    SCOPED_TRACE(p.text);
    EXPECT_EQ(session.text(p.col, p.row, static_cast<int>(p.text.size())), p.text) << session.dump();
    for (int i = 0; i < static_cast<int>(p.text.size()); ++i)
      EXPECT_EQ(session.cell(p.col + i, p.row).attr, p.attr) << "at " << p.col + i << "," << p.row;
  }
  void ExpectBox(const BoxProbe& b) {
    const int right = b.col + b.width - 1, bottom = b.row + b.height - 1;
    const std::pair<int, int> corners[] = {{b.col, b.row}, {right, b.row}, {b.col, bottom}, {right, bottom}};
    const uint8_t chars[] = {0xDA, 0xBF, 0xC0, 0xD9};
    for (int i = 0; i < 4; ++i) {
      screen::Cell cell = session.cell(corners[i].first, corners[i].second);
      EXPECT_EQ(cell.ch, chars[i]) << "corner " << corners[i].first << "," << corners[i].second << "\n"
                                   << session.dump();
      EXPECT_EQ(cell.attr, b.attr) << "corner " << corners[i].first << "," << corners[i].second;
    }
  }
  // The form's own cells: its corners and the title row in the title colours.
  void ExpectForm(int left, int top, int width, int height, const std::string& title) {
    const int pad = (width - static_cast<int>(title.size())) / 2;
    ExpectText({left, top, std::string(pad, ' ') + title + std::string(width - pad - title.size(), ' '), kTitle});
    EXPECT_EQ(session.cell(left, top + 1).attr, kForm);
    EXPECT_EQ(session.cell(left + width - 1, top + height - 1).attr, kForm);
    EXPECT_NE(session.cell(left + width, top + height - 1).attr, kForm) << "the form ends there";
    EXPECT_NE(session.cell(left, top + height).attr, kForm) << "the form ends there";
  }
  void ExpectHot(int col, int row, char letter, uint8_t attr) {
    EXPECT_EQ(session.cell(col, row).ch, static_cast<uint8_t>(letter)) << col << "," << row;
    EXPECT_EQ(session.cell(col, row).attr, attr) << "hot letter " << letter;
  }
  // Tab from the first stop visits the stops in order and comes back round.
  void ScriptTabOrder(const std::vector<std::string>& order) {
    for (const std::string& name : order) script().then([this, name] { EXPECT_EQ(Focused(), name); }).keys({term::kKeyTab});
    script().then([this, first = order.front()] { EXPECT_EQ(Focused(), first) << "round to the first stop"; });
  }
};

TEST_F(LayoutTest, DmpplAtColumn7Row4) {
  StartWith({});
  script().then([&] {
    ExpectForm(7, 4, 65, 16, "DMP Player");
    ExpectText({9, 7, "Default Module Path:", kForm});
    ExpectBox({30, 6, 40, 3, kBox});
    ExpectBox({9, 10, 31, 6, kForm});
    ExpectText({11, 11, "[ ] ", kCheck});
    ExpectText({16, 11, "o looping", kCheck});
    ExpectHot(15, 11, 'N', kHotOnGrey);
    ExpectText({11, 12, "[ ] Disable ", kCheck});
    ExpectHot(23, 12, 'E', kHotOnGrey);
    ExpectText({11, 13, "[ ] Disable e", kCheck});
    ExpectHot(24, 13, 'x', kHotOnGrey);
    ExpectText({11, 14, "[ ] ", kCheck});
    ExpectHot(15, 14, 'S', kHotOnGrey);
    ExpectText({16, 14, "cramble module order", kCheck});
    ExpectBox({19, 17, 12, 3, kButton});
    ExpectHot(22, 18, 'A', kHotOnGrey);
    ExpectText({23, 18, "ccept", kButton});
    ExpectBox({33, 17, 12, 3, kButton});
    ExpectHot(36, 18, 'C', kHotOnGrey);
    ExpectBox({47, 17, 12, 3, kButton});
    ExpectHot(49, 18, 'D', kHotOnGrey);
    ExpectText({50, 18, "efault", kButton});
  });
  ScriptTabOrder({"Text1", "Check1(0)", "Check1(1)", "Check1(2)", "Check1(3)", "Command1", "Command2", "Command3"});
  // Each check box's hot key ticks it and takes the focus; Alt+D clears them.
  const char keys[] = {'n', 'e', 'x', 's'};
  for (int i = 0; i < 4; ++i)
    script().alt(keys[i]).then([this, i] {
      EXPECT_EQ(Focused(), "Check1(" + std::to_string(i) + ")");
      EXPECT_EQ(Open<screens::Dmppl>().Check1(i).Value(), 1);
      EXPECT_EQ(session.cell(12, 11 + i).ch, 0xFB) << "the tick";
    });
  script().alt('d').then([this] {
                     for (int i = 0; i < 4; ++i) EXPECT_EQ(Open<screens::Dmppl>().Check1(i).Value(), 0);
                     EXPECT_EQ(session.cell(12, 11).ch, ' ');
                   })
      .key(term::kKeyEscape);
  PressSet(0);
}

TEST_F(LayoutTest, OtherplAtColumn8Row7) {
  StartWith({});
  script().then([&] {
    ExpectForm(8, 7, 63, 10, "GusMOD Player");
    ExpectHot(10, 10, 'D', kHot);
    ExpectText({11, 10, "efault Module Path:", kForm});
    ExpectBox({31, 9, 38, 3, kBox});
    ExpectBox({28, 13, 12, 3, kButton});
    ExpectHot(31, 14, 'A', kHotOnGrey);
    ExpectBox({42, 13, 12, 3, kButton});
    ExpectHot(45, 14, 'C', kHotOnGrey);
  });
  ScriptTabOrder({"Text1", "Command1", "Command2"});
  script().alt('d').then([this] { EXPECT_EQ(Focused(), "Text1"); }).key(term::kKeyEscape);
  PressSet(5);
}

TEST_F(LayoutTest, CustompAtColumn8Row2WithLabel4FilledRowByRow) {
  StartWith({});
  script().then([&] {
    ExpectForm(8, 2, 63, 21, "Custom Player 2");
    ExpectText({10, 5, " ", kForm});
    ExpectHot(11, 5, 'N', kHot);
    ExpectText({12, 5, "ame of Custom Player:", kForm});
    ExpectBox({34, 4, 20, 3, kBox});
    ExpectText({10, 9, " Command Line ", kForm});
    ExpectHot(24, 9, 'S', kHot);
    ExpectBox({34, 8, 34, 3, kBox});
    ExpectText({10, 12, "             Full Path:", kForm});
    ExpectText({10, 13, "            For example", kForm});
    ExpectText({10, 14, ", C:\\PLAYERS\\PLAYER.EXE", kForm});
    ExpectBox({34, 12, 34, 3, kBox});
    ExpectText({13, 17, "Default Module Path:", kForm});
    ExpectBox({34, 16, 34, 3, kBox});
    ExpectBox({27, 20, 12, 3, kButton});
    ExpectHot(30, 21, 'A', kHotOnGrey);
    ExpectBox({41, 20, 12, 3, kButton});
    ExpectHot(44, 21, 'C', kHotOnGrey);
  });
  ScriptTabOrder({"Text1", "Text2", "Text3", "Text4", "Command1", "Command2"});
  script()
      .alt('s')
      .then([this] { EXPECT_EQ(Focused(), "Text2"); })
      .alt('n')
      .then([this] { EXPECT_EQ(Focused(), "Text1"); })
      .key(term::kKeyEscape);
  PressSet(7);
}

}  // namespace
}  // namespace settings_test
