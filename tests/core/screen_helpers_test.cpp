// The routines every screen shares: cleaning, the "does not exist" messages
// with the focus put back on the offending box, and centring.
#include "core/qormbas.h"
#include "core_fixture.h"

namespace coretest {
namespace {

using forms::Kind;

// The NUL is added as a char because a literal holding it would end there when turned into a
// string. The space inside "MY DIR" goes too, so cleaning is no mere trim of the ends.
TEST_F(CoreTest, CleanRemovesEveryJunkCharacterWhereverItStands) {
  const std::string junk = core::JunkCharSet();
  EXPECT_EQ(junk, std::string({'\0', '\b', ' ', '\xff'}));
  EXPECT_EQ(core::Clean(std::string(" C:\\MY DIR\\") + '\0' + "A.EXE\xff\b  "), "C:\\MYDIR\\A.EXE");
  config::Config().store(config::DmpPath, "C:\\DMP\\DMP.EXE");
  EXPECT_EQ(core::CleanField(config::DmpPath), "C:\\DMP\\DMP.EXE") << "the 64-byte field's padding is gone";
  // Cleaning works on what is read from the field; the stored value keeps its full width.
  EXPECT_EQ(config::Config().read(config::DmpPath).size(), config::kFieldLength) << "the field itself stays";
}

// Both boxes bear one name and differ by index alone, so a test can aim at the second and tell it
// from the first.
class TwoBoxes : public forms::Form {
 public:
  TwoBoxes() : Form("TwoBoxes", "") {
    declare({{Kind::TextBox, "Text1", 0, nullptr, 0, 0, 20, 1, nullptr, 1},
             {Kind::TextBox, "Text1", 1, nullptr, 0, 1, 20, 1, nullptr, 2}});
  }
};

TEST_F(CoreTest, MissingPathMessagesLeaveTheFocusOnTheOffendingBox) {
  struct Case {
    void (*report)(const std::string&, forms::Control*);
    const char* path;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {core::ReportMissingDirectory, "C:\\MODS", "Directory C:\\MODS does not exist!"},
      {core::ReportMissingFile, "C:\\DMP\\DMP.EXE", "C:\\DMP\\DMP.EXE does not exist!"},
      {core::ReportMissingFile, "", " does not exist!"},
  };
  // clang-format on
  for (const Case& c : cases) {
    TwoBoxes form;
    form.Show();
    forms::Control& second = form.get<forms::TextBox>("Text1", 1);
    // The expected message and its answer are queued before the report runs; pending() at 0
    // afterwards shows that they were used up.
    expectMessageThenOk(c.message);
    c.report(c.path, &second);
    EXPECT_EQ(form.focused(), &second) << c.message;
    EXPECT_EQ(console().pending(), 0u) << c.message;
  }
}

TEST_F(CoreTest, CentreFormUsesTheScreensSize) {
  struct Case {
    int width, height, left, top;
  };
  // Half the spare room, rounded down, on 80 by 25: width 63 leaves 17, so left is 8; height 7
  // leaves 18, so top is 9.
  const Case cases[] = {{80, 25, 0, 0}, {63, 23, 8, 1}, {67, 25, 6, 0}, {30, 7, 25, 9}};
  for (const Case& c : cases) {
    TwoBoxes form;
    form.SetWidth(c.width), form.SetHeight(c.height);
    core::CentreForm(form);
    EXPECT_EQ(form.Left(), c.left) << c.width << "x" << c.height;
    EXPECT_EQ(form.Top(), c.top) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace coretest
