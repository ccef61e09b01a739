// F3 on the main screen's file list or queue: the module information dialog's
// cells for module and MIDI files the tests make, its list of names and
// texts, the one-line answer for other files, and the main screen as it was
// once the dialog is closed.
#include <algorithm>
#include <functional>

#include "mkmusic/music_maker.h"
#include "platform/thousands.h"
#include "players_fixture.h"
#include "screens/modinfo.h"
#include "util/util.h"

namespace players_test {
namespace {

// The function keys' codes are taken to run on from F1, so F3 is two past it.
constexpr int kKeyF3 = term::kKeyF1 + 2;
// The dialog, 66 x 23, centred: its title row and where its parts are.
constexpr int kLeft = 7, kTop = 1;
// Column 23. A field name ends two cells before it, with a colon and a blank between, so the 6
// letters of "Format" start in column 15.
constexpr int kValueCol = kLeft + 16;
constexpr int kListTextCol = kLeft + 3, kListTop = kTop + 13, kListRows = 6;

// A test calls StartWith, then Highlight, then WithDialog. One that has to press keys between two
// looks at the open dialog queues its own script instead of using WithDialog.
class ModinfoTest : public PlayersTest {
 protected:
  // The browser in C:\MODS with these files, listing everything (custom player 1).
  void StartWith(const std::vector<std::pair<std::string, std::string>>& files) {
    // Made even when files is empty, so the configured directory exists in that case too.
    fs::create_directories(C("MODS"));
    for (const auto& [name, bytes] : files) WriteHost(C("MODS") / name, bytes);
    WriteConfig({{config::Custom1DefaultDir, "C:\\MODS"}}, 6);
    Start();
    players.List1().SetFocus();
  }
  // Compares without the blanks that pad an item. A missing name makes ASSERT_NE leave this helper
  // only: the test is marked failed but runs on, with the highlight where it was.
  void Highlight(const std::string& name) {
    const auto& items = players.List1().items();
    const auto it = std::find_if(items.begin(), items.end(),
                                 [&](const std::string& item) { return util::TrimBlanks(item) == name; });
    ASSERT_NE(it, items.end()) << name;
    players.List1().SetListIndex(static_cast<int>(it - items.begin()));
  }
  // The value shown beside a field name ("Format"), without its trailing blanks.
  std::string Field(const std::string& name) {
    // A name that is missing or stands at another column gives a marker text, so an empty result
    // means that the field is there without a value. The column test keeps the same word elsewhere
    // on the screen from passing as the field.
    const auto at = session.find(name + ":");
    if (!at || at->col + static_cast<int>(name.size()) + 2 != kValueCol) return "<no field " + name + ">";
    return util::TrimBlanks(session.text(kValueCol, at->row, 48));
  }
  // i counts the rows in view, not the entries of the list: once the list has scrolled to its end,
  // row 5 holds the last entry.
  std::string ListLine(int i) { return util::TrimBlanks(session.text(kListTextCol, kListTop + i, 60)); }
  // Presses F3 in the focused list, runs check while the dialog is up, then closes it with key.
  void WithDialog(const std::function<void()>& check, int closeKey = term::kKeyEscape) {
    // The script is played before this returns, so check may capture the test's locals by
    // reference.
    session.console.key(kKeyF3).then(check).key(closeKey);
    session.runScript();
  }
};

TEST_F(ModinfoTest, ProtrackerModuleShowsEveryFieldAndItsNames) {
  const std::string mod = music::makeMod();
  // Two files, with the second highlighted, so a dialog that took the first one of the list would
  // fail on the File field.
  StartWith({{"DEMO.MOD", mod}, {"OTHER.MOD", mod}});
  Highlight("OTHER.MOD");
  const std::string before = session.dump();
  WithDialog([&] {
    // The title has 18 characters in a row of 66, so centring leaves (66 - 18) / 2 = 24 blanks
    // before it.
    EXPECT_EQ(session.text(kLeft, kTop, 66).find("Module Information"), 24u);
    EXPECT_EQ(session.cell(kLeft, kTop).attr, 0x4F) << "bright white on red";
    EXPECT_EQ(Field("File"), "OTHER.MOD (" + platform::withThousands(mod.size()) + " bytes)");
    EXPECT_EQ(Field("Format"), "Protracker M.K.");
    EXPECT_EQ(Field("Title"), music::kModTitle);
    EXPECT_EQ(Field("Channels"), "4");
    EXPECT_EQ(Field("Patterns"), "2");
    EXPECT_EQ(Field("Orders"), "4");
    // The format has 31 sample slots and the counts take them all, though only three are named in
    // the list below.
    EXPECT_EQ(Field("Instruments"), "31");
    EXPECT_EQ(Field("Samples"), "31");
    EXPECT_EQ(Field("Playing time"), "0:30");
    const auto format = session.find("Format:");
    EXPECT_EQ(session.cell(format->col, format->row).attr, 0x87) << "field names light grey on dark grey";
    EXPECT_EQ(session.cell(kValueCol, format->row).attr, 0x8F) << "values bright white on dark grey";
    EXPECT_EQ(ListLine(0), "Instruments");
    EXPECT_EQ(ListLine(1), std::string("01 ") + music::kModSampleNames[0]);
    EXPECT_EQ(ListLine(2), std::string("02 ") + music::kModSampleNames[1]);
    EXPECT_EQ(ListLine(3), std::string("03 ") + music::kModSampleNames[2]);
    EXPECT_EQ(ListLine(4), "") << "the empty slots after the last name are left out";
    // The mask keeps the low four bits, the foreground colour; the background is not compared.
    EXPECT_EQ(session.cell(kListTextCol, kListTop + 1).attr & 0x0F, 15) << "bright white on blue";
  });
  EXPECT_EQ(session.dump(), before);
  // Items are padded to the 12 cells of an 8.3 name: 9 letters and 3 blanks here.
  EXPECT_EQ(players.List1().List(players.List1().ListIndex()), "OTHER.MOD   ");
}

TEST_F(ModinfoTest, Cp437TextsShowAsWritten) {
  StartWith({{"TUNE.S3M", music::makeS3m()}});
  Highlight("TUNE.S3M");
  WithDialog([&] {
    // rfind from position 0 is a prefix test, so more text may follow the format's name.
    EXPECT_EQ(Field("Format").rfind("Scream Tracker 3", 0), 0u);
    EXPECT_EQ(Field("Title"), util::TrimBlanks(music::kS3mTitle));
    EXPECT_EQ(Field("Channels"), "3");
    EXPECT_EQ(Field("Instruments"), "3");
    EXPECT_EQ(Field("Samples"), "3");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ListLine(1 + i), "0" + std::to_string(i + 1) + " " + music::kS3mSampleNames[i]);
    // Three cells on from the start of the row skips "01 " and lands on the first character of the
    // first name. The cast keeps 0xDB from being compared as a negative number where ch is signed.
    EXPECT_EQ(static_cast<uint8_t>(session.cell(kListTextCol + 3, kListTop + 1).ch), 0xDB) << "a full block";
  });
}

TEST_F(ModinfoTest, InstrumentsAndTheirSamplesAreListedApart) {
  StartWith({{"TUNE.XM", music::makeXm()}});
  Highlight("TUNE.XM");
  // Two headings and six names make 8 lines for 6 rows, so the samples' names come into view only
  // after End.
  session.console.key(kKeyF3)
      .then([&] {
        EXPECT_EQ(Field("Title"), music::kXmTitle);
        EXPECT_EQ(ListLine(0), "Instruments");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ListLine(1 + i), "0" + std::to_string(i + 1) + " " + music::kXmInstrumentNames[i]);
        EXPECT_EQ(ListLine(4), "Samples");
      })
      .key(term::kKeyEnd)
      .then([&] {
        // With the list at its end, the last three names are on rows 3, 4 and 5.
        for (int i = 0; i < 3; ++i)
          EXPECT_EQ(ListLine(kListRows - 3 + i), "0" + std::to_string(i + 1) + " " + music::kXmSampleNames[i]);
      })
      .key(term::kKeyEscape);
  session.runScript();
}

TEST_F(ModinfoTest, TheListScrollsThroughManyNames) {
  std::string mod = music::makeMod();
  for (int i = 0; i < 31; ++i) {
    const std::string name = "message line " + std::to_string(i + 1);
    // The names start after the 20 bytes of the title, one every 30 bytes, so name 2 is at offset
    // 50. Each may take 22 bytes and the longest here has 15. As many bytes go in as come out, so
    // nothing behind them moves.
    mod.replace(20 + 30 * static_cast<size_t>(i), name.size(), name);
  }
  StartWith({{"GREETS.MOD", mod}});
  Highlight("GREETS.MOD");
  // The heading takes row 0, which leaves rows 1 to 5 for names 1 to 5.
  session.console.key(kKeyF3)
      .then([&] { EXPECT_EQ(ListLine(kListRows - 1), "05 message line 5"); })
      .key(term::kKeyEnd)
      .then([&] {
        EXPECT_EQ(ListLine(kListRows - 1), "31 message line 31");
        EXPECT_TRUE(forms::Get<screens::Modinfo>().loaded()) << "the list took End";
      })
      .key(term::kKeyEscape);
  session.runScript();
  EXPECT_FALSE(forms::Get<screens::Modinfo>().loaded());
}

TEST_F(ModinfoTest, MidiFileInTheQueueShowsItsLayoutAndTexts) {
  const std::string mid = music::makeMidiWithTexts();
  StartWith({{"TUNE.MID", mid}, {"ZZ.MOD", music::makeMod()}});
  Highlight("TUNE.MID");
  // Space puts the highlighted file in the queue. The script has to run before the lines below
  // move the highlight and the focus.
  session.console.key(term::kKeySpace, 0, ' ');
  session.runScript();
  // The browser's highlight is left on another file, so the dialog shows TUNE.MID only if F3 goes
  // by the queue, which has the focus.
  Highlight("ZZ.MOD");
  players.List2().SetFocus();
  players.List2().SetListIndex(0);
  WithDialog([&] {
    EXPECT_EQ(Field("File"), "TUNE.MID (" + platform::withThousands(mid.size()) + " bytes)");
    EXPECT_EQ(Field("Format"), "Standard MIDI file, type 1");
    EXPECT_EQ(Field("Title"), music::kMidiTitle);
    EXPECT_EQ(Field("Tracks"), "3");
    EXPECT_EQ(Field("Division"), "96 ticks per quarter note");
    EXPECT_EQ(Field("Playing time"), "0:15");
    EXPECT_EQ(ListLine(0), std::string("Track 1 name: ") + music::kMidiTitle);
    EXPECT_EQ(ListLine(1), std::string("Copyright: ") + music::kMidiCopyright);
    EXPECT_EQ(ListLine(2), std::string("Text: ") + music::kMidiText);
    EXPECT_EQ(ListLine(3), std::string("Track 2 name: ") + music::kMidiTrackNames[0]);
    EXPECT_EQ(ListLine(4), std::string("Track 3 name: ") + music::kMidiTrackNames[1]);
  },
             term::kKeyReturn);
  EXPECT_FALSE(forms::Get<screens::Modinfo>().loaded()) << "Enter closes it";
  // The Enter that closed the dialog must not act on the queue behind it as well: its one entry is
  // still there.
  EXPECT_EQ(core::QueueCount, 1);
  EXPECT_EQ(players.List2().items(), std::vector<std::string>{"TUNE.MID    "});
}

TEST_F(ModinfoTest, LongTextsWrapUnderTheirStart) {
  const std::string text(100, 'w');
  std::string mid = music::makeMidi();
  // A text event of 100 bytes first in the track: the track chunk grows by its 104 bytes.
  const std::string event = std::string("\x00\xFF\x01\x64", 4) + text;
  // Offset 22 is the start of the track's events: 14 bytes of header chunk, then 4 of the track
  // chunk's name and 4 of its length. The event's explicit size of 4 matters, as its first byte is
  // a zero that would otherwise end the string.
  mid.insert(22, event);
  // Holds because the file's single track runs to its end: all that follows byte 22 belongs to it.
  const uint32_t length = static_cast<uint32_t>(mid.size() - 22);
  // The length is stored high byte first in bytes 18 to 21, so the shifts are 24, 16, 8 and 0.
  for (int i = 0; i < 4; ++i) mid[18 + static_cast<size_t>(i)] = static_cast<char>(length >> (24 - 8 * i));
  StartWith({{"WORDY.MID", mid}});
  Highlight("WORDY.MID");
  WithDialog([&] {
    EXPECT_EQ(Field("Format"), "Standard MIDI file, type 0");
    // A text event is not a track name, so the title stays empty.
    EXPECT_EQ(Field("Title"), "");
    // A row has 60 cells: 6 for "Text: " and 54 for the text, which leaves 100 - 54 = 46 for the
    // next row.
    EXPECT_EQ(ListLine(0), "Text: " + text.substr(0, 54));
    // Read without trimming, so that the six blanks of the indent are compared too: 6 + 46 = 52
    // cells.
    EXPECT_EQ(session.text(kListTextCol, kListTop + 1, 52), "      " + text.substr(54, 46));
  });
}

TEST_F(ModinfoTest, AModuleOverTheBoundSaysItsHeaderOnlyWasRead) {
  StartWith({{"HUGE.MOD", music::makeMod()}});
  // One byte over the bound. Growing the file keeps its first bytes, so the title can still be
  // read.
  fs::resize_file(C("MODS/HUGE.MOD"), modinfo::kModuleReadLimit + 1);  // sparse
  Highlight("HUGE.MOD");
  WithDialog([&] {
    EXPECT_EQ(Field("File"), "HUGE.MOD (" + platform::withThousands(modinfo::kModuleReadLimit + 1) + " bytes)");
    EXPECT_EQ(Field("Title"), music::kModTitle);
    EXPECT_EQ(Field("Note"), "Larger than 64 MB: its header only was read");
    EXPECT_FALSE(session.contains("Playing time:"));
  });
}

TEST_F(ModinfoTest, OtherFilesGetOneLineWithTheirSize) {
  StartWith({{"ARCHIVE.ZIP", "PK\x03\x04 not much"}});
  Highlight("ARCHIVE.ZIP");
  WithDialog([&] {
    // The size counts the two letters, the two control bytes and the 9 characters after them.
    EXPECT_TRUE(session.contains("ARCHIVE.ZIP (13 bytes) is not a module QORM can read.")) << session.dump();
    // Checked while the line is still up: the answer is a message, and the dialog's form is not
    // loaded for it.
    EXPECT_FALSE(forms::Get<screens::Modinfo>().loaded());
  });
}

TEST_F(ModinfoTest, TheFileMenuShowsTheHighlightedModule) {
  StartWith({{"DEMO.MOD", music::makeMod()}});
  Highlight("DEMO.MOD");
  session.console.alt('F')
      .then([&] {
        const auto item = session.find("Module Information");
        ASSERT_TRUE(item) << session.dump();
        // The search starts at the entry's own column, so only an F3 to the right of its caption
        // counts.
        EXPECT_NE(session.row(item->row).find("F3", static_cast<size_t>(item->col)), std::string::npos);
      })
      .type("M")
      .then([&] { EXPECT_EQ(Field("Title"), music::kModTitle); })
      .key(term::kKeyEscape);
  session.runScript();
  EXPECT_FALSE(forms::Get<screens::Modinfo>().loaded());
}

TEST_F(ModinfoTest, F1InTheDialogNamesItsKeys) {
  StartWith({{"DEMO.MOD", music::makeMod()}});
  Highlight("DEMO.MOD");
  // Two Escapes are needed: the first closes the help alone, the second the dialog beneath it.
  session.console.key(kKeyF3)
      .key(term::kKeyF1)
      .then([&] { EXPECT_TRUE(session.contains("close the module information")) << session.dump(); })
      .key(term::kKeyEscape)
      .then([&] { EXPECT_TRUE(forms::Get<screens::Modinfo>().shown()) << "the help closed, the dialog stays"; })
      .key(term::kKeyEscape);
  session.runScript();
  EXPECT_FALSE(forms::Get<screens::Modinfo>().loaded());
}

TEST_F(ModinfoTest, NothingHighlightedShowsNothing) {
  StartWith({});
  // F3 is pressed in both lists, as each of them is empty here.
  session.console.key(kKeyF3).then([&] { players.List2().SetFocus(); }).key(kKeyF3);
  session.runScript();
  EXPECT_FALSE(forms::Get<screens::Modinfo>().loaded());
}

}  // namespace
}  // namespace players_test
