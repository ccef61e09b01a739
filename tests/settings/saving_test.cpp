// What all three dialogs share: a box takes no more than its record field
// holds, and a QORM.DAT that cannot be written is reported while the values
// stay in the record in memory.
#include "settings_fixture.h"

namespace settings_test {
namespace {

struct DialogCase {
  const char* name;
  int button;
  int boxes;          // text boxes, walked with Tab from the first
  Field field;        // the field Accept stores the first box into
  std::string typed;  // into the first box, accepted
};

// clang-format off
const DialogCase kDialogs[] = {
    {"Dmppl", 0, 1, Field::DmpDefaultDir, "C:\\MODS"},
    {"Otherpl", 3, 1, Field::PlayMidiDefaultDir, "C:\\MODS"},
    {"Customp", 8, 4, Field::Custom3Name, "Tracker"},
};
// clang-format on

using SavingTest = SettingsTest;

TEST_F(SavingTest, ABoxTakesNoMoreThanItsFieldHolds) {
  StartWith({});
  for (const DialogCase& d : kDialogs) {
    SCOPED_TRACE(d.name);
    for (int box = 0; box < d.boxes; ++box) {
      script().type(std::string(70, 'A')).then([&] {
        forms::Control* c = session.engine().activeForm()->focused();
        auto* box = dynamic_cast<forms::TextBox*>(c);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Text(), std::string(64, 'A'));
      });
      script().keys({term::kKeyTab});
    }
    script().key(term::kKeyEscape);
    PressSet(d.button);
  }
}

// Each showing is loaded afresh from the record: what was typed and then
// cancelled is not in the boxes (nor, for a custom player, on the title) the
// next time, although the dialog fills a box only when its field holds a value.
TEST_F(SavingTest, EachShowingStartsFromTheRecordNotFromWhatWasCancelled) {
  StartWith({});
  for (const DialogCase& d : kDialogs) {
    SCOPED_TRACE(d.name);
    for (int box = 0; box < d.boxes; ++box) script().type("C:\\TYPED").keys({term::kKeyTab});
    script().key(term::kKeyEscape);
    PressSet(d.button);
    script().then([&] {
              const forms::Form& dialog = *session.engine().activeForm();
              for (int box = 1; box <= d.boxes; ++box) {
                const auto* text = dynamic_cast<const forms::TextBox*>(dialog.find("Text" + std::to_string(box)));
                ASSERT_NE(text, nullptr);
                EXPECT_EQ(text->Text(), "") << "Text" << box;
              }
              if (d.button == 8) {
                EXPECT_EQ(Open<screens::Customp>().Label1().Caption(), "Custom Player 3");
              }
            })
        .key(term::kKeyEscape);
    PressSet(d.button);
  }
}

TEST_F(SavingTest, AFailedWriteIsReportedAndTheValuesStayInMemory) {
  Program(C("GUS/P.EXE"));
  for (const DialogCase& d : kDialogs) {
    SCOPED_TRACE(d.name);
    StartWith({});
    // A directory where QORM.DAT was: the record cannot be written.
    fs::remove(C("QORM/QORM.DAT"));
    fs::create_directory(C("QORM/QORM.DAT"));
    script().type(d.typed);
    if (d.button == 8) script().keys({term::kKeyTab, term::kKeyTab}).type("C:\\GUS\\P.EXE");
    script().alt('a').then([&] { EXPECT_TRUE(session.contains("Could not write QORM.DAT")) << session.dump(); });
    script().key(term::kKeyReturn);
    PressSet(d.button);
    EXPECT_EQ(InMemory(d.field), Padded(d.typed));
    EXPECT_TRUE(fs::is_directory(C("QORM/QORM.DAT")));
    fs::remove(C("QORM/QORM.DAT"));
    players.Unload();
  }
}

}  // namespace
}  // namespace settings_test
