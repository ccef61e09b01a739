// The locate dialog and the manual path entry dialog, headless on a small
// drive tree: what they show, how the keys move, what they store in QORM.DAT.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../dos/drive_tree.h"
#include "config/config.h"
#include "core/qormbas.h"
#include "platform/forms/headless.h"
#include "screens/drive_search.h"
#include "screens/locatef.h"
#include "screens/search_status.h"
#include "screens/manualt.h"

namespace {

using screens::Locatef;
using screens::ManualSearch;
using term::kKeyDown;
using term::kKeyEscape;
using term::kKeyReturn;
using term::kKeyTab;
using term::kKeyUp;

// The form a stored text has in the record: cut at the field's length and filled up with blanks.
// "C:\X.EXE" becomes 8 characters and 56 blanks. A field nothing was stored into holds zero bytes
// instead, so Padded("") does not match it.
std::string Padded(const std::string& value) {
  std::string s = value.substr(0, config::kFieldLength);
  s.resize(config::kFieldLength, ' ');
  return s;
}

// A terminal whose clock moves on 10 ms each time it is read, as if every
// directory of a walk took that long.
class Ticking : public forms::HeadlessConsole {
 public:
  // Makes this the terminal in use in place of the fixture's console. A test that creates one has
  // to queue its keys here and look at the screen with shows(), not through session.
  Ticking() { term::setConsole(this); }
  // The step is added before the value is returned, so two reads in a row differ by at least 10
  // ms, however fast the machine is.
  int64_t nowMs() override { return HeadlessConsole::nowMs() + (elapsed_ += 10); }
  // Looks row by row, so a text that wraps onto the next row is not found.
  bool shows(std::string_view text) const {
    for (int r = 0; r < screen::kRows; ++r)
      if (frame().rowText(r).find(text) != std::string::npos) return true;
    return false;
  }

 private:
  int64_t elapsed_ = 0;
};

// The forms, the record in memory and the search tables are shared objects that outlive a test.
// The fixture resets the record and the tables and works in C:\QORM, where the dialogs read and
// write QORM.DAT.
class LocateForms : public DriveTree {
 protected:
  // The drive tree has to exist before the directory is made in it, and the directory before it
  // can be made current. A fatal failure here keeps the test body from running.
  void SetUp() override {
    DriveTree::SetUp();
    dir("c/QORM");
    ASSERT_TRUE(dos::setCurrentDrive('C').ok());
    ASSERT_TRUE(dos::changeDir("C:\\QORM").ok());
    // Without these two resets, paths stored or found by an earlier test would still be there and
    // could make a search look successful.
    config::resetConfig();
    screens::LocateTables() = {};
  }

  // Reads the file anew at each call, so it shows what is on disk now. It is an empty string when
  // there is no QORM.DAT, which some tests use to show that nothing was stored.
  std::string record() const { return slurp(c() + "/QORM/QORM.DAT"); }
  // Fields lie one after another, so the field's number times its length is its offset. A record
  // shorter than that offset makes substr throw, so a missing file does not pass for an empty
  // field.
  std::string storedField(config::Field f) const {
    return record().substr(static_cast<size_t>(f) * config::kFieldLength, config::kFieldLength);
  }
  // The length is given explicitly because the record holds zero bytes, at which a plain C string
  // would end.
  void writeRecord(const config::ConfigRecord& r) const {
    file("c/QORM/QORM.DAT", std::string(reinterpret_cast<const char*>(r.bytes), config::kRecordLength));
  }
  // The record the program works with, in the same form as record(), so that the two can be
  // compared byte for byte.
  std::string memory() const {
    return std::string(reinterpret_cast<const char*>(config::Config().bytes), config::kRecordLength);
  }

  // Has to stay declared before script, which is a reference into it: members are initialized in
  // the order of their declaration.
  forms::HeadlessSession session;
  forms::HeadlessConsole& script = session.console;
};

// --- The row test -----------------------------------------------------------

TEST_F(LocateForms, RowTest) {
  file("c/DMP/DMP.EXE");
  // The directory has no blank in its name. The rows typed with "MY DIR" pass because the blank is
  // taken out before the file is looked for.
  file("c/MYDIR/DMP.EXE");
  // Two sets of characters to remove are tested: these, used when a key leaves a row, and a single
  // blank, used on Accept.
  const std::string junk = core::JunkChars;
  struct Case {
    const char* text;
    std::string removed;
    std::optional<std::string> missing;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"", junk, std::nullopt},
      {"      ", junk, std::nullopt},
      {"      ", " ", std::nullopt},
      {"C:\\DMP\\DMP.EXE", junk, std::nullopt},
      {"c:\\dmp\\dmp.exe", junk, std::nullopt},
      {"C:\\DMP", junk, "C:\\DMP"},                         // a directory is no file
      {"C:\\MY DIR\\DMP.EXE", junk, std::nullopt},          // tested as C:\MYDIR\DMP.EXE
      {"C:\\MY DIR\\DMP.EXE", " ", std::nullopt},
      {"C:\\DMP\\*.EXE", junk, std::nullopt},
      {"C:\\DMP\\*.COM", junk, "C:\\DMP\\*.COM"},
      {"C:\\DMP\\DMP.EXE\\", junk, std::nullopt},           // one trailing backslash
      {"C:\\NOPE\\DMP.EXE", junk, "C:\\NOPE\\DMP.EXE"},
      {"Q:\\DMP.EXE", junk, "Q:\\DMP.EXE"},                 // no such drive
      {"F:\\DMP.EXE", junk, "F:\\DMP.EXE"},                 // a drive that is not ready
      {"C:\\DMP\\DMP.EXE\xFF", junk, std::nullopt},         // character 255 is junk on a row...
      {"C:\\DMP\\DMP.EXE\xFF", " ", "C:\\DMP\\DMP.EXE\xFF"},  // ...but not on Accept
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // No value means that the row may be left: its file exists or nothing remains of the text.
    // Otherwise the result is the path that the message names.
    EXPECT_EQ(screens::MissingRowPath(k.text, k.removed), k.missing);
  }
}

// --- ManualSearch -------------------------------------------------------------

TEST_F(LocateForms, ManualSearchShowsTheRowsOfTheStoredRecord) {
  // The file and the record in memory are given different contents, so the rows show which of them
  // the dialog reads.
  config::ConfigRecord stored;
  stored.store(config::DmpPath, "C:\\DMP\\DMP.EXE");
  // The two leading blanks are in the file but must not appear in the row, as the check of
  // Text1(18) shows.
  stored.store(config::Spare4, "  C:\\X.EXE");
  writeRecord(stored);
  config::Config().store(config::MegaEmPath, "C:\\IN\\MEMORY.EXE");  // replaced by the file's
  script.then([&] {
    ManualSearch& m = forms::Get<ManualSearch>();
    EXPECT_EQ(m.Left(), 6);
    EXPECT_EQ(m.Top(), 0);
    EXPECT_EQ(m.Text1(4).Text(), "C:\\DMP\\DMP.EXE");
    EXPECT_EQ(m.Text1(18).Text(), "C:\\X.EXE");
    EXPECT_EQ(m.Text1(0).Text(), "");
    // Loading replaces the whole record in memory, not just the fields that have a row.
    EXPECT_EQ(memory(), record());
    EXPECT_TRUE(m.Text1(0).hasFocus());
    EXPECT_NE(session.row(0).find("Manual Input"), std::string::npos);
    // Labels right-aligned in columns 3..16 inside the border; boxes from 18.
    EXPECT_EQ(session.text(6 + 1 + 3, 1 + 1, 14), "  MEGAEM Path:");
    EXPECT_EQ(session.text(6 + 1 + 3, 1 + 19, 14), "     NOT USED:");
    EXPECT_EQ(session.text(6 + 1 + 18, 1 + 5, 14), "C:\\DMP\\DMP.EXE");
    EXPECT_EQ(session.cell(6 + 1 + 18, 1 + 5).attr, 0x1F);  // bright white on blue
    EXPECT_EQ(session.text(6 + 1 + 21 + 3, 1 + 21, 6), "Accept");
    EXPECT_EQ(session.text(6 + 1 + 33 + 3, 1 + 21, 6), "Cancel");
  });
  // Queued before Show, since the modal Show runs the script and returns when the dialog closes.
  // The tests below follow the same order.
  script.key(kKeyEscape);
  forms::Get<ManualSearch>().Show(true);
  EXPECT_FALSE(forms::Get<ManualSearch>().loaded());
}

TEST_F(LocateForms, ManualSearchTabWalksTheRowsThenAcceptAndCancel) {
  script.then([&] {
    ManualSearch& m = forms::Get<ManualSearch>();
    EXPECT_EQ(m.Width(), 67);
    EXPECT_EQ(m.Height(), 25);
  });
  std::vector<forms::Control*> walked;
  // 19 rows, two buttons and one more stop to see the focus come round make 22.
  for (int i = 0; i < 22; ++i) {
    // The focus is noted before the Tab is sent, so the first entry is where the dialog opens and
    // the last is where the 21st Tab led.
    script.then([&] { walked.push_back(forms::Get<ManualSearch>().focused()); });
    script.key(kKeyTab);
  }
  script.key(kKeyEscape);
  forms::Get<ManualSearch>().Show(true);
  ManualSearch& m = forms::Get<ManualSearch>();
  // The checks below index up to 21, so a shorter list has to end the test here.
  ASSERT_EQ(walked.size(), 22u);
  for (int row = 0; row < 19; ++row) EXPECT_EQ(walked[static_cast<size_t>(row)], &m.Text1(row)) << "stop " << row;
  EXPECT_EQ(walked[19], &m.Command1()) << "Accept after row 18";
  EXPECT_EQ(walked[20], &m.Command2()) << "Cancel after Accept";
  EXPECT_EQ(walked[21], &m.Text1(0)) << "round to row 0";
}

TEST_F(LocateForms, ManualSearchKeysMoveBetweenRowsAfterTheRowTest) {
  file("c/DMP/DMP.EXE");
  struct Case {
    const char* what;
    int row;
    int key;
    const char* text;
    int focusRow;  // -1 Accept, -2 Cancel
    bool message;
    // Left out in the cases without Shift, where it stays 0.
    int shift = 0;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"Enter on a good row", 0, kKeyReturn, "C:\\DMP\\DMP.EXE", 1, false},
      {"Down on an empty row", 5, kKeyDown, "", 6, false},
      {"Up on a good row", 3, kKeyUp, "C:\\DMP\\DMP.EXE", 2, false},
      {"Enter on row 18 goes to Accept", 18, kKeyReturn, "", -1, false},
      {"Up on row 0 goes to Cancel", 0, kKeyUp, "", -2, false},
      {"Enter on a bad row stays", 2, kKeyReturn, "C:\\DMP", 2, true},
      {"Down on a bad row stays", 7, kKeyDown, "C:\\NOPE.EXE", 7, true},
      {"Up on a bad row stays", 0, kKeyUp, "C:\\NOPE.EXE", 0, true},
      {"Tab moves without a test", 2, kKeyTab, "C:\\NOPE.EXE", 3, false},
      {"Shift+Tab moves back without a test", 3, kKeyTab, "C:\\NOPE.EXE", 2, false, term::kShift},
      {"Shift+Tab from row 0 goes to Cancel", 0, kKeyTab, "C:\\NOPE.EXE", -2, false, term::kShift},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    bool messageShown = false;
    // The row is prepared from code, so the key under test is the first one that the dialog gets
    // in each case.
    script.then([&] {
      ManualSearch& m = forms::Get<ManualSearch>();
      m.Text1(k.row).SetFocus();
      m.Text1(k.row).SetText(k.text);
    });
    script.key(k.key, k.shift);
    // The message has to be answered before anything else: left open, it would take the Esc meant
    // for the dialog.
    if (k.message) {
      script.then([&] { messageShown = session.contains(std::string(k.text) + " does not exist!"); });
      script.key(kKeyReturn);
    }
    script.then([&] {
      ManualSearch& m = forms::Get<ManualSearch>();
      // Stands for -1, Accept; the next two lines replace it for Cancel or for a row.
      forms::Control* expected = &m.Command1();
      if (k.focusRow == -2) expected = &m.Command2();
      if (k.focusRow >= 0) expected = &m.Text1(k.focusRow);
      EXPECT_EQ(m.focused(), expected);
      EXPECT_TRUE(m.loaded());
    });
    script.key(kKeyEscape);
    forms::Get<ManualSearch>().Show(true);
    EXPECT_EQ(messageShown, k.message);
    EXPECT_FALSE(forms::Get<ManualSearch>().loaded());
    // There was no QORM.DAT at the start, so an empty record means that the file was not even
    // created.
    EXPECT_EQ(record(), "") << "nothing is stored by moving";
  }
}

// Esc in a row (even one whose path does not exist) and Esc on either
// button (&Cancel is the dialog's cancel button) close without storing.
TEST_F(LocateForms, ManualSearchEscClosesWithoutStoring) {
  config::ConfigRecord stored;
  stored.store(config::DmpPath, "C:\\OLD.EXE");
  writeRecord(stored);
  const std::string before = record();
  struct Case {
    const char* what;
    std::function<forms::Control&(ManualSearch&)> focus;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"in a bad row", [](ManualSearch& m) -> forms::Control& { return m.Text1(4); }},
      {"on Accept", [](ManualSearch& m) -> forms::Control& { return m.Command1(); }},
      {"on Cancel", [](ManualSearch& m) -> forms::Control& { return m.Command2(); }},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    script.then([&] {
      ManualSearch& m = forms::Get<ManualSearch>();
      // The path does not exist in any of the three cases, so a row test on the way out would
      // bring up a message and keep the dialog open.
      m.Text1(4).SetText("C:\\NOPE.EXE");
      k.focus(m).SetFocus();
    });
    script.key(kKeyEscape);
    forms::Get<ManualSearch>().Show(true);
    EXPECT_FALSE(forms::Get<ManualSearch>().loaded());
    EXPECT_EQ(record(), before);
  }
}

// Each row is the Part's caption at its place, and Accept stores it into
// its own field of the record.
TEST_F(LocateForms, ManualSearchEachRowHasItsCaptionAndStoresIntoItsField) {
  struct Row {
    const char* caption;
    config::Field field;
  };
  // clang-format off
  const std::vector<Row> rows = {
      {"MEGAEM Path:", config::MegaEmPath},     {"EMUSET Path:", config::EmuSetPath},
      {"ULTRAMID Path:", config::UltraMidPath}, {"SBOS Path:", config::SbosPath},
      {"DMP Path:", config::DmpPath},           {"P669 Path:", config::P669Path},
      {"METAL Path:", config::MetalPath},       {"PLAYMIDI Path:", config::PlayMidiPath},
      {"ULTRINIT Path:", config::UltrinitPath}, {"GUSDRAM Path:", config::GusDramPath},
      {"CUSTOM 1 Path:", config::Custom1Path},  {"CUSTOM 2 Path:", config::Custom2Path},
      {"CUSTOM 3 Path:", config::Custom3Path},  {"FARPLAY Path:", config::FarPlayPath},
      {"GUSMOD Path:", config::GusModPath},     {"NOT USED:", config::Spare1},
      {"NOT USED:", config::Spare2},            {"NOT USED:", config::Spare3},
      {"NOT USED:", config::Spare4},
  };
  // clang-format on
  ASSERT_EQ(rows.size(), static_cast<size_t>(screens::kManualRows));
  // A different path for each row, so that two rows storing into each other's fields would be
  // noticed.
  auto pathOf = [](size_t i) { return "C:\\R\\ROW" + std::to_string(i) + ".EXE"; };
  // The files have to exist, or Accept would stop at the first row and store nothing.
  for (size_t i = 0; i < rows.size(); ++i) file("c/R/ROW" + std::to_string(i) + ".EXE");
  script.then([&] {
    ManualSearch& m = forms::Get<ManualSearch>();
    for (size_t i = 0; i < rows.size(); ++i) {
      const int row = static_cast<int>(i);
      const std::string caption = rows[i].caption;
      // Right-aligned in columns 3..16 inside the border, black on cyan.
      EXPECT_EQ(session.text(6 + 1 + 3, 1 + 1 + row, 14), std::string(14 - caption.size(), ' ') + caption) << row;
      // Column 16 inside the border is the last one of the label, so this reads the colour of the
      // caption and not of the dialog behind it.
      EXPECT_EQ(session.cell(6 + 1 + 16, 1 + 1 + row).attr, 0x30) << row;
      m.Text1(row).SetText(pathOf(i));
    }
  });
  script.alt('A');
  forms::Get<ManualSearch>().Show(true);
  // Checked after the dialog has closed, against the file, so it covers the whole way from the row
  // to the disk.
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(storedField(rows[i].field), Padded(pathOf(i))) << i;
}

TEST_F(LocateForms, ManualSearchAcceptStoresEveryRowAsTyped) {
  file("c/MYDIR/DMP.EXE");
  // A 70-character path of an existing file.
  const std::string longDir = "c/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/";
  // The length adds up as 3 for the drive, 6 times 9 for the long directories, 3 for HH and its
  // backslash and 10 for the file name: 70.
  file(longDir + "HH/GGGGGG.EXE");
  const std::string longPath = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\HH\\GGGGGG.EXE";
  ASSERT_EQ(longPath.size(), 70u);
  config::ConfigRecord stored;
  // This field and the chosen player have no row in the dialog, so Accept has to carry them over
  // from the record it loaded.
  stored.store(config::DmpDefaultDir, "C:\\MODS");
  stored.store(config::GusModPath, "C:\\OLD\\GUSMOD.EXE");
  stored.setChosenPlayer(3);
  writeRecord(stored);
  // One row with a blank inside the path, one of blanks, one emptied and one too long: the row
  // test lets these four pass, and what is stored is the text itself.
  script.then([&] {
    ManualSearch& m = forms::Get<ManualSearch>();
    m.Text1(4).SetText("C:\\MY DIR\\DMP.EXE");
    m.Text1(10).SetText("   ");
    m.Text1(14).SetText("");
    // Text set from code is not held to the limit that typing has. The row is tested with its 70
    // characters, and the field keeps the first 64, ending in HH\GGGG.
    m.Text1(18).SetText(longPath);
  });
  script.alt('A');
  forms::Get<ManualSearch>().Show(true);
  EXPECT_FALSE(forms::Get<ManualSearch>().loaded());
  EXPECT_EQ(record().size(), config::kRecordLength);
  // The blank is removed for the test alone; the stored path still has it.
  EXPECT_EQ(storedField(config::DmpPath), Padded("C:\\MY DIR\\DMP.EXE"));
  EXPECT_EQ(storedField(config::Custom1Path), Padded("   "));
  // An emptied row replaces the old GUSMOD path with blanks, so clearing a row is the way to
  // forget a program.
  EXPECT_EQ(storedField(config::GusModPath), Padded(""));
  EXPECT_EQ(storedField(config::Spare4), longPath.substr(0, 64));
  EXPECT_EQ(storedField(config::MegaEmPath), Padded(""));
  EXPECT_EQ(storedField(config::DmpDefaultDir), Padded("C:\\MODS"));  // not a row: kept
  // 2304 is 36 fields of 64 characters. The two bytes after them are the chosen player, low byte
  // first, so 3 is 03 00. The length 2 keeps the zero byte in the expected string.
  EXPECT_EQ(record().substr(2304), std::string("\x03\x00", 2));
  EXPECT_EQ(memory(), record());
}

// Typed past its field, a row would be tested whole and stored cut: a path
// other than the one that passed. So a row takes no more than 64 characters,
// and the row test sees what Accept stores.
TEST_F(LocateForms, ManualSearchRowTakesNoMoreThanItsFieldHolds) {
  const std::string longDir = "c/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/";
  file(longDir + "HH/GGGGGG.EXE");
  const std::string longPath = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\HH\\GGGGGG.EXE";
  bool refused = false;
  // Typed key by key, unlike the row set from code in the test before, so the limit of the text
  // box applies.
  script.type(longPath).then([&] {
    EXPECT_EQ(forms::Get<ManualSearch>().Text1(0).Text(), longPath.substr(0, 64));
  });
  // The 64 characters end in HH\GGGG, a file that does not exist, so the row test refuses what the
  // row really holds.
  script.key(kKeyReturn).then([&] {
    refused = session.contains(longPath.substr(0, 64) + " does not");  // the box wraps the rest
  });
  // Enter answers the message, then Esc closes the dialog.
  script.key(kKeyReturn).key(kKeyEscape);
  forms::Get<ManualSearch>().Show(true);
  EXPECT_TRUE(refused) << session.dump();
}

TEST_F(LocateForms, ManualSearchAcceptStopsAtTheFirstBadRow) {
  file("c/DMP/DMP.EXE");
  config::ConfigRecord stored;
  stored.store(config::DmpPath, "C:\\DMP\\DMP.EXE");
  writeRecord(stored);
  const std::string before = record();
  // The second flag starts as true, so the test also fails when the step that sets it does not
  // run.
  bool firstNamed = false, secondNamed = true;
  script.then([&] {
    ManualSearch& m = forms::Get<ManualSearch>();
    // Row 0 is good, so Accept has to go on to row 3, the first bad one. Row 7 is bad too, but its
    // turn must not come.
    m.Text1(0).SetText("C:\\DMP\\DMP.EXE");
    m.Text1(3).SetText("C:\\NO PE.BAT");  // blanks removed in the message
    m.Text1(7).SetText("C:\\ALSO\\NOT.EXE");
  });
  script.alt('A');
  script.then([&] {
    firstNamed = session.contains("C:\\NOPE.BAT does not exist!");
    secondNamed = session.contains("C:\\ALSO\\NOT.EXE");
  });
  script.key(kKeyReturn);
  script.then([&] {
    ManualSearch& m = forms::Get<ManualSearch>();
    // The focus goes to the refused row, ready for correction.
    EXPECT_EQ(m.focused(), &m.Text1(3));
    EXPECT_TRUE(m.loaded());
    // Rows are tested before any is stored: the good path of row 0 must not be in the file either.
    EXPECT_EQ(record(), before);
  });
  script.key(kKeyEscape);
  forms::Get<ManualSearch>().Show(true);
  EXPECT_TRUE(firstNamed);
  EXPECT_FALSE(secondNamed);
  EXPECT_EQ(record(), before);
}

TEST_F(LocateForms, ManualSearchCancelStoresNothing) {
  config::ConfigRecord stored;
  stored.store(config::DmpPath, "C:\\OLD.EXE");
  writeRecord(stored);
  const std::string before = record();
  // An empty row passes the row test, so nothing but Cancel keeps the stored path from being
  // cleared.
  script.then([&] { forms::Get<ManualSearch>().Text1(4).SetText(""); });
  script.alt('C');
  forms::Get<ManualSearch>().Show(true);
  EXPECT_FALSE(forms::Get<ManualSearch>().loaded());
  EXPECT_EQ(record(), before);
  // SetUp emptied the record in memory, so this also shows that the dialog loaded the file and
  // that Cancel left that copy alone.
  EXPECT_EQ(memory(), before);
}

// --- Locatef ------------------------------------------------------------------

TEST_F(LocateForms, LocateShowsItsLayoutAndOnlyTheButtonsTakeTheFocus) {
  script.then([&] {
    Locatef& l = forms::Get<Locatef>();
    EXPECT_EQ(l.Left(), 8);
    EXPECT_EQ(l.Top(), 1);
    EXPECT_NE(session.row(1).find("Locate Emulators/Players"), std::string::npos);
    // Label2(0) at column 1 of Frame2 (5, 4): screen column 8 + 1 + 5 + 1 + 1.
    EXPECT_EQ(session.text(16, 1 + 1 + 4 + 1, 13), "   MEGAEM.EXE");
    // Label2(11) stands in the right-hand column, 27 columns on and two rows below Label2(0). Its
    // caption ends in a blank, which the search tests have to allow for too.
    EXPECT_EQ(session.text(16 + 27, 1 + 1 + 4 + 1 + 2, 14), "   GUSMOD.EXE ");
    EXPECT_EQ(l.Label2(11).Caption(), "   GUSMOD.EXE ");
    EXPECT_EQ(l.Label2(19).Caption(), "   ");
    EXPECT_TRUE(session.contains("Status:"));
    EXPECT_TRUE(session.contains("QORM will be searching for the following files:"));
    // Black on cyan, but the status line, which is bright white on cyan.
    const int left = 8 + 1, top = 1 + 1;
    // Three columns into the label, past the leading blanks, on the first letter of the name.
    EXPECT_EQ(session.cell(left + 5 + 1 + 1 + 3, top + 4 + 1).attr, 0x30) << "Label2(0)";
    EXPECT_EQ(session.cell(left + 8 + 23, top + 16).attr, 0x30) << "Label3";
    EXPECT_EQ(session.cell(left + 5, top + 4).attr, 0x30) << "Frame2";
    // The status line is empty before a search, so the test puts a text there to read its place
    // and colour, and takes it out again afterwards.
    l.Label4().SetCaption("C:\\X");
    // The checks read the drawn screen, so the new caption has to be drawn first.
    forms::Engine::instance().refresh();
    EXPECT_EQ(session.text(left + 9, top + 17, 4), "C:\\X");
    EXPECT_EQ(session.cell(left + 9, top + 17).attr, 0x3F) << "Label4";
    l.Label4().SetCaption("");
    // The buttons' captions on their middle rows.
    EXPECT_EQ(session.text(left + 5 + 2, top + 19, 15), "Start Searching");
    EXPECT_EQ(session.text(left + 25 + 3, top + 19, 6), "Cancel");
    EXPECT_EQ(session.text(left + 39 + 2, top + 19, 14), "Enter Manually");
    EXPECT_TRUE(l.Command1().hasFocus());
  });
  // Three Tabs lead from the first button back to it, so no label or frame is a stop on the way.
  script.key(kKeyTab);
  script.then([&] { EXPECT_TRUE(forms::Get<Locatef>().Command2().hasFocus()); });
  script.key(kKeyTab);
  script.then([&] { EXPECT_TRUE(forms::Get<Locatef>().Command3().hasFocus()); });
  script.key(kKeyTab);
  script.then([&] { EXPECT_TRUE(forms::Get<Locatef>().Command1().hasFocus()); });
  script.key(kKeyEscape);  // does nothing
  script.then([&] { EXPECT_TRUE(forms::Get<Locatef>().shown()); });
  script.alt('C');
  forms::Get<Locatef>().Show(true);
  EXPECT_FALSE(forms::Get<Locatef>().loaded());
}

TEST_F(LocateForms, SearchReportsStoresAndMarksWhatItFound) {
  file("c/DMP/DMP.EXE");
  file("c/MEGAEM.EXE");
  config::ConfigRecord stored;
  // Three kinds of stored field: a program that the search does not look for, one that it looks
  // for and will not find, and a directory.
  stored.store(config::Custom1Path, "C:\\MINE\\PLAYER.EXE");
  stored.store(config::GusModPath, "C:\\GONE\\GUSMOD.EXE");
  stored.store(config::DmpDefaultDir, "C:\\MODS");
  writeRecord(stored);
  // The search writes out the record in memory and does not read the file first. Without this load
  // the fields it leaves alone would be lost from the file.
  ASSERT_TRUE(config::LoadConfig().ok());
  std::string box;
  script.alt('S');
  // Runs while the box with the result is open over the dialog, so both the box and the marked
  // labels can be checked.
  script.then([&] {
    Locatef& l = forms::Get<Locatef>();
    box = session.dump();
    EXPECT_TRUE(session.contains(" QORM will be using the following files: "));
    // 0xFB is the check mark in code page 437. It takes the place of the middle one of the three
    // leading blanks, so the name does not move.
    EXPECT_EQ(l.Label2(0).Caption(), " \xFB MEGAEM.EXE");
    EXPECT_EQ(l.Label2(4).Caption(), " \xFB DMP.EXE");
    EXPECT_EQ(l.Label2(1).Caption(), "   EMUSET.EXE");
    // The buttons are hidden once the search has been started, so there is nothing left to press
    // but the box.
    EXPECT_FALSE(l.Command1().Visible());
    EXPECT_FALSE(l.Command2().Visible());
    EXPECT_FALSE(l.Command3().Visible());
  });
  script.key(kKeyReturn);
  forms::Get<Locatef>().Show(true);
  EXPECT_FALSE(forms::Get<Locatef>().loaded());

  const size_t mega = box.find("C:\\MEGAEM.EXE"), dmp = box.find("C:\\DMP\\DMP.EXE");
  ASSERT_NE(mega, std::string::npos) << session.dump();
  ASSERT_NE(dmp, std::string::npos);
  // The programs are listed in the order of their labels: MEGAEM has label 0 and DMP label 4.
  EXPECT_LT(mega, dmp);
  EXPECT_EQ(storedField(config::MegaEmPath), Padded("C:\\MEGAEM.EXE"));
  EXPECT_EQ(storedField(config::DmpPath), Padded("C:\\DMP\\DMP.EXE"));
  // A walk that ran to its end clears the programs it did not find. The old path of GUSMOD becomes
  // blanks too, as its file is gone.
  for (config::Field f : {config::EmuSetPath, config::UltraMidPath, config::SbosPath, config::P669Path,
                          config::MetalPath, config::PlayMidiPath, config::UltrinitPath, config::GusDramPath,
                          config::FarPlayPath, config::GusModPath})
    EXPECT_EQ(storedField(f), Padded("")) << f;
  EXPECT_EQ(storedField(config::Custom1Path), Padded("C:\\MINE\\PLAYER.EXE"));
  EXPECT_EQ(storedField(config::DmpDefaultDir), Padded("C:\\MODS"));
  // The search has to leave the current directory as it was, since QORM.DAT is found through it.
  EXPECT_EQ(dos::currentPath(), "C:\\QORM");
}

TEST_F(LocateForms, NothingFoundShowsTheTitleAndNoText) {
  // The right name with another extension does not count as the program.
  file("c/A/DMP.COM");
  bool empty = false;
  script.alt('S');
  script.then([&] {
    const std::string title = " QORM will be using the following files: ";
    const auto at = session.find(title);
    const auto ok = session.find("OK");
    // At least one row must lie between title and button. Otherwise the loop below would check
    // nothing and the test would pass without having looked.
    ASSERT_TRUE(at && ok && ok->row > at->row + 1) << session.dump();
    empty = true;
    for (int r = at->row + 1; r < ok->row; ++r)
      empty = empty && session.text(at->col, r, static_cast<int>(title.size())) == std::string(title.size(), ' ');
  });
  script.key(kKeyReturn);
  forms::Get<Locatef>().Show(true);
  EXPECT_TRUE(empty) << session.dump();
  // Finding nothing is stored as well: the field holds blanks, not the zero bytes of a record
  // nobody wrote.
  EXPECT_EQ(storedField(config::DmpPath), Padded(""));
}

// Each program alone on the drive: found, marked on its own label and stored
// into its own field.
TEST_F(LocateForms, EachProgramIsMarkedOnItsLabelAndStoredInItsField) {
  struct Slot {
    const char* file;
    int label;
    config::Field field;
  };
  // clang-format off
  const std::vector<Slot> slots = {
      {"MEGAEM.EXE", 0, config::MegaEmPath},     {"EMUSET.EXE", 1, config::EmuSetPath},
      {"ULTRAMID.EXE", 2, config::UltraMidPath}, {"SBOS.BAT", 3, config::SbosPath},
      {"DMP.EXE", 4, config::DmpPath},           {"P669.EXE", 5, config::P669Path},
      {"METAL.EXE", 6, config::MetalPath},       {"PLAYMIDI.EXE", 7, config::PlayMidiPath},
      {"ULTRINIT.EXE", 8, config::UltrinitPath}, {"GUSDRAM.COM", 9, config::GusDramPath},
      {"FARPLAY.EXE", 10, config::FarPlayPath},  {"GUSMOD.EXE", 11, config::GusModPath},
  };
  // clang-format on
  for (const Slot& k : slots) {
    SCOPED_TRACE(k.file);
    // Takes away the program, the file and both shared records of the round before, so a mark or a
    // path can come from this round's program alone.
    std::filesystem::remove_all(top / "c/P");
    std::filesystem::remove(top / "c/QORM/QORM.DAT");
    config::resetConfig();
    screens::LocateTables() = {};
    file(std::string("c/P/") + k.file);
    std::vector<int> marked;
    script.alt('S');
    script.then([&] {
      Locatef& l = forms::Get<Locatef>();
      // Looks at all 20 labels, not just the expected one, so a second mark or a mark in the wrong
      // place is caught.
      for (int i = 0; i < 20; ++i)
        if (l.Label2(i).Caption().find('\xFB') != std::string::npos) marked.push_back(i);
      // The caption of GUSMOD ends in a blank, so the expected text gets one for label 11.
      EXPECT_EQ(l.Label2(k.label).Caption(), std::string(" \xFB ") + k.file + (k.label == 11 ? " " : ""));
    });
    script.key(kKeyReturn);
    forms::Get<Locatef>().Show(true);
    EXPECT_EQ(marked, std::vector<int>{k.label});
    EXPECT_EQ(storedField(k.field), Padded(std::string("C:\\P\\") + k.file));
  }
}

// The status line shows every directory the walk comes to, so it ends on the
// last one, also when the walk is too quick to be drawn on the way. Once all
// twelve are found the walk passes through the directories it had listed.
TEST_F(LocateForms, TheStatusLineEndsOnTheLastDirectoryOfTheWalk) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    const char* last;
  };
  std::vector<std::string> allTwelve;
  // Program slots are counted from 1, unlike the labels, which start at 0.
  for (int g = 1; g <= screens::kProgramSlots; ++g) allTwelve.push_back("c/P/" + std::string(screens::SlotFileName(g)));
  std::vector<std::string> allAndMore = allTwelve;
  // These directories lie behind C:\P in the walk. C:\Q and C:\R were listed together with P and
  // are still passed through, but C:\R\S and drive D: are not entered any more, so the line ends
  // on C:\R.
  for (const char* f : {"c/P/SUB/x", "c/Q/x", "c/R/S/x", "d/E/x"}) allAndMore.push_back(f);
  // clang-format off
  const std::vector<Case> cases = {
      {"some missing: every drive walked", {"c/A/DMP.EXE", "c/B/x", "d/E/x"}, "D:\\E"},
      {"all found in C:\\P", allAndMore, "C:\\R"},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Clears what either case may have left, so the second walk does not meet directories of the
    // first.
    for (const char* d : {"A", "B", "P", "Q", "R"}) std::filesystem::remove_all(top / "c" / d);
    std::filesystem::remove_all(top / "d/E");
    // Programs found in the case before would otherwise count as found from the start and cut the
    // walk short.
    screens::LocateTables() = {};
    for (const std::string& f : k.files) file(f);
    std::string status;
    script.alt('S');
    // Read while the result is shown, when the walk is over but the dialog is still loaded.
    script.then([&] { status = forms::Get<Locatef>().Label4().Caption(); });
    script.key(kKeyReturn);
    forms::Get<Locatef>().Show(true);
    EXPECT_EQ(status, k.last);
  }
}

TEST_F(LocateForms, ASecondSearchMarksOnlyWhatIsNewlyFound) {
  file("c/MEGAEM.EXE");
  // The search tables are not reset after this first search. That is the point of the test: the
  // second one starts with MEGAEM already known.
  script.alt('S').key(kKeyReturn);
  forms::Get<Locatef>().Show(true);
  file("c/A/DMP.EXE");
  script.alt('S');
  script.then([&] {
    Locatef& l = forms::Get<Locatef>();
    EXPECT_EQ(l.Label2(0).Caption(), "   MEGAEM.EXE");  // found before: no new mark
    EXPECT_EQ(l.Label2(4).Caption(), " \xFB DMP.EXE");
    EXPECT_TRUE(session.contains("C:\\MEGAEM.EXE"));  // still reported
  });
  script.key(kKeyReturn);
  forms::Get<Locatef>().Show(true);
  // The second search stores what is known from both, so the path found first is not cleared.
  EXPECT_EQ(storedField(config::MegaEmPath), Padded("C:\\MEGAEM.EXE"));
  EXPECT_EQ(storedField(config::DmpPath), Padded("C:\\A\\DMP.EXE"));
}

TEST_F(LocateForms, TheStatusLineIsDrawnAtMostAboutThirtyTimesASecond) {
  // Enough directories for the walk to last well over half a second on the ticking clock, so that
  // many status lines fall due between its start and its end.
  for (int i = 0; i < 60; ++i) dir("c/D" + std::to_string(i));
  Ticking ticking;
  Locatef& dialog = forms::Get<Locatef>();
  // Shown without waiting, so that the test can call the search itself and count the frames around
  // it.
  dialog.Show();
  // Taken after Show, so the drawing of the dialog itself is not counted.
  const int before = ticking.frames();
  dialog.SearchAllDrives();
  // 62 directories at 10 ms each: 620 ms, so about 19 draws.
  EXPECT_LE(ticking.frames() - before, 21);
  // The upper bound shows that draws are held back, this one that the line still moves during the
  // walk.
  EXPECT_GE(ticking.frames() - before, 10);
  // The screen may lag behind the caption: the last line drawn is one from drive C:, while the
  // caption has already gone on to D:\.
  EXPECT_TRUE(ticking.shows("C:\\D")) << "the status line as last drawn";
  EXPECT_EQ(dialog.Label4().Caption(), "D:\\") << "the caption follows every directory";
  dialog.Unload();
}

// A stopped walk never looked for what it did not find: the paths stored for
// those programs stay.
TEST_F(LocateForms, EscStopsTheSearchAndWhatWasFoundIsStored) {
  // In the root, so it is found at the very start of the walk. DMP lies in the last directory of
  // the drive, behind the point where Esc takes effect.
  file("c/MEGAEM.EXE");
  for (const char* d : {"A", "B", "C", "D", "E", "F"}) dir(std::string("c/") + d);
  file("c/Z/DMP.EXE");
  config::ConfigRecord stored;
  stored.store(config::MegaEmPath, "C:\\OLD\\MEGAEM.EXE");
  stored.store(config::DmpPath, "C:\\OLD\\DMP.EXE");
  writeRecord(stored);
  ASSERT_TRUE(config::LoadConfig().ok());
  Ticking ticking;
  bool reported = false, notFound = false;
  // Esc is already waiting when the search starts, so the walk is stopped by a key that comes in
  // while it runs, not by one sent to the dialog.
  ticking.alt('S').key(kKeyEscape);
  ticking.then([&] {
    reported = ticking.shows("C:\\MEGAEM.EXE");
    // Both flags start as false, so the test fails if this step does not run.
    notFound = !ticking.shows("DMP.EXE");
  });
  ticking.key(kKeyReturn);
  forms::Get<Locatef>().Show(true);
  EXPECT_TRUE(reported);
  EXPECT_TRUE(notFound);
  EXPECT_EQ(storedField(config::MegaEmPath), Padded("C:\\MEGAEM.EXE"));
  // After a walk to the end this field would hold blanks, as DMP was not found. After a stopped
  // one the old path stays.
  EXPECT_EQ(storedField(config::DmpPath), Padded("C:\\OLD\\DMP.EXE"));
  // Zero bytes, not blanks: this field was empty in the file and the stopped search did not store
  // into it.
  EXPECT_EQ(storedField(config::GusModPath), std::string(config::kFieldLength, '\0'));
}

// A directory in QORM.DAT's place: each failed read and write is reported
// naming the file, the dialogs go on, and the record in memory keeps what
// the search found or the rows held.
TEST_F(LocateForms, AnUnusableRecordFileIsReportedAndTheDialogsGoOn) {
  file("c/MEGAEM.EXE");
  dir("c/QORM/QORM.DAT");
  std::vector<std::string> boxes;
  // Queues one expected box: notes the text if it is on the screen, or else the whole screen, and
  // answers with Enter. A wrong box then shows up readable in the comparison at the end. text is
  // captured by value because the step runs long after this call has returned.
  auto box = [&](const char* text) {
    script.then([&, text] { boxes.push_back(session.contains(text) ? text : session.dump()); });
    script.key(kKeyReturn);
  };
  script.alt('S');
  // The search stores before it reports, so the failed write comes up ahead of the list of files.
  box("Could not write QORM.DAT");
  box(" QORM will be using the following files: ");
  forms::Get<Locatef>().Show(true);
  // The write failed, but the path found is in memory and can be used until QORM ends.
  EXPECT_EQ(config::Config().read(config::MegaEmPath), Padded("C:\\MEGAEM.EXE"));

  script.alt('E');
  box("Could not read QORM.DAT");  // ManualSearch's load
  // MEGAEM.EXE serves as the DMP path because the row test asks for an existing file, not for a
  // particular name.
  script.then([&] { forms::Get<ManualSearch>().Text1(4).SetText("C:\\MEGAEM.EXE"); });
  script.alt('A');
  box("Could not write QORM.DAT");
  box("Could not read QORM.DAT");  // the locate dialog's reload
  forms::Get<Locatef>().Show(true);
  // Compares the boxes with their order, so one that is missing, extra or out of turn is noticed.
  EXPECT_EQ(boxes, (std::vector<std::string>{"Could not write QORM.DAT", " QORM will be using the following files: ",
                                             "Could not read QORM.DAT", "Could not write QORM.DAT",
                                             "Could not read QORM.DAT"}));
  EXPECT_FALSE(forms::Get<Locatef>().loaded());
  // The failed reload after Accept must not empty the record: the path typed in the row is still
  // there.
  EXPECT_EQ(config::Config().read(config::DmpPath), Padded("C:\\MEGAEM.EXE"));
  EXPECT_TRUE(std::filesystem::is_directory(top / "c/QORM/QORM.DAT"));
}

TEST_F(LocateForms, CancelRestoresTheSavedDirectory) {
  // Moves away while the dialog is open, so that there is something to restore. The directory
  // saved when it opened is C:\QORM.
  script.then([] { dos::changeDir("C:\\"); });
  script.alt('C');
  forms::Get<Locatef>().Show(true);
  EXPECT_EQ(screens::SavedDirectory, "C:\\QORM");
  EXPECT_EQ(dos::currentPath(), "C:\\QORM");
  // Cancel without a search must not create the file.
  EXPECT_FALSE(std::filesystem::exists(top / "c/QORM/QORM.DAT"));
}

TEST_F(LocateForms, EnterManuallyThenCancelLeavesTheRecordEqualToTheFile) {
  struct Case {
    const char* what;
    bool withFile;
  };
  for (const Case& k : {Case{"QORM.DAT present", true}, Case{"QORM.DAT missing", false}}) {
    SCOPED_TRACE(k.what);
    std::filesystem::remove(top / "c/QORM/QORM.DAT");
    config::resetConfig();
    if (k.withFile) {
      config::ConfigRecord stored;
      stored.store(config::DmpPath, "C:\\DMP.EXE");
      writeRecord(stored);
    }
    // A value that is in memory but not in the file. It has to be gone at the end, whether there
    // is a file to load or not.
    config::Config().store(config::MetalPath, "C:\\ONLY\\IN\\MEMORY.EXE");
    script.alt('E');
    script.then([&] { EXPECT_TRUE(forms::Get<ManualSearch>().shown()); });
    // One Alt+C is enough for both dialogs: after the manual entry closes, the locate dialog
    // closes by itself.
    script.alt('C');
    forms::Get<Locatef>().Show(true);
    EXPECT_FALSE(forms::Get<Locatef>().loaded());
    // Without a file the record in memory becomes zero bytes throughout instead of keeping the
    // METAL path.
    EXPECT_EQ(memory(), k.withFile ? record() : std::string(config::kRecordLength, '\0'));
    // Neither dialog creates the missing file when nothing was accepted.
    EXPECT_EQ(record().size(), k.withFile ? config::kRecordLength : 0u);
  }
}

}  // namespace

// A directory name with "&" in it is shown as it is, not as a hot key.
TEST(SearchStatusLine, ShowsADirectoryWithAnAmpersandAsItIs) {
  // There is no fixture here, as no drive is read: the test makes its own session and hands the
  // directory name straight to the status line.
  forms::HeadlessSession session;
  Locatef& dialog = forms::Get<Locatef>();
  dialog.Show();
  screens::SearchStatus status(dialog.Label4(), nullptr);
  status.Entering("C:\\R&B");
  // Draws the caption now, so that the check does not depend on whether the status line was due to
  // be drawn.
  forms::Engine::instance().refresh();
  EXPECT_TRUE(session.contains("C:\\R&B")) << session.dump();
  // The dialog was shown without waiting and is a shared object, so the test has to unload it
  // itself.
  dialog.Unload();
}
