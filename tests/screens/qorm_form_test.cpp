// The emulators screen run headless from the main screen: its layout as the
// user sees it, the keys, what each button hands to the launcher (the swapped
// runs recorded at the swap kernel, the restarts read back from Q$$.BAT after
// the process ended), and the ways to and from the main screen.
#include <cstring>
#include <functional>
#include <sstream>

#include "players_fixture.h"
#include "screens/qorm.h"

namespace players_test {
namespace {

using config::Field;

constexpr const char* kMegaEm = "C:\\ULTRASND\\MEGAEM.EXE";
constexpr const char* kEmuSet = "C:\\ULTRASND\\EMUSET.EXE";
constexpr const char* kUltraMid = "C:\\ULTRASND\\ULTRAMID.EXE";
constexpr const char* kSbos = "C:\\ULTRASND\\SBOS.BAT";
constexpr const char* kReturnPrompt = "\nPress any key to return to QORM.\n";
constexpr uint8_t kFormAttr = 0x30;    // black on cyan
constexpr uint8_t kVolumeAttr = 0x1F;  // bright white on blue

class EmulatorsTest : public PlayersTest {
 public:  // the case tables arrange the tree through these
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PlayersTest::SetUp();
    for (const char* p : {"ULTRASND/MEGAEM.EXE", "ULTRASND/EMUSET.EXE", "ULTRASND/ULTRAMID.EXE", "ULTRASND/SBOS.BAT"})
      Program(C(p));
    fs::create_directories(C("MODS"));
    Arrange({});
  }

  // QORM.DAT with the four emulator paths, each replaced or left out as given.
  void Arrange(std::initializer_list<std::pair<Field, std::string>> changes) {
    std::vector<std::pair<Field, std::string>> fields = {{Field::MegaEmPath, kMegaEm},
                                                         {Field::EmuSetPath, kEmuSet},
                                                         {Field::UltraMidPath, kUltraMid},
                                                         {Field::SbosPath, kSbos},
                                                         {Field::ModuleDirectory, "C:\\MODS"}};
    for (const auto& [f, v] : changes)
      for (auto& field : fields)
        if (field.first == f) field.second = v;
    config::ConfigRecord r;
    for (const auto& [f, v] : fields) r.store(f, v);
    r.setChosenPlayer(-1);
    WriteHost(C("QORM/QORM.DAT"), std::string(reinterpret_cast<const char*>(r.bytes), config::kRecordLength));
  }

  // A field stored with NULs and blanks around and inside it, as a fixed field
  // from another program may come.
  void StorePadded(Field f, const std::string& path) {
    std::string bytes = ReadHost(C("QORM/QORM.DAT"));
    std::string field = std::string("\0 ", 2) + path.substr(0, 3) + " " + path.substr(3) + std::string(3, '\0');
    field.resize(config::kFieldLength, '\0');
    bytes.replace(static_cast<size_t>(f) * config::kFieldLength, config::kFieldLength, field);
    WriteHost(C("QORM/QORM.DAT"), bytes);
  }

  // The main screen's start-up, then "&Go to Emulators".
  void OpenEmulators() {
    Start();
    session.console.alt('g');
    session.runScript();
  }

  void TypeVolume(const std::string& text) {
    session.console.alt('v').keys({term::kKeyEnd, term::kKeyBack, term::kKeyBack, term::kKeyBack}).type(text);
  }

  std::string Batch() { return ReadHost(C("QORM/Q$$.BAT")); }
  std::string BatchLine(int n) {
    std::istringstream lines(Batch());
    std::string line;
    for (int i = 0; i < n && std::getline(lines, line); ++i) {
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

  screens::Qorm& qorm = forms::Get<screens::Qorm>();  // the run's one emulators screen
};

// --- Layout ---------------------------------------------------------------------

struct Placed {
  const char* name;
  int index;
  int col, row, width, height;  // on the screen
  const char* shown;            // the caption as shown
  char hot;                     // its highlighted letter, 0 for none
};

// The layout table's positions on the 80 x 25 screen: the form at 2, 2 with a
// border (client area from 3, 3), controls in a frame one cell inside it.
// clang-format off
const Placed kPlaced[] = {
    {"Frame1",   -1,  5,  4, 70, 4, "MEGA/EM Emulator Settings", 0},
    {"Command1",  0,  7,  5, 24, 1, "MEGA/EM Unload", 'M'},
    {"Command1",  1, 35,  5, 38, 1, "MEGA/EM - MT-32 & SB DAC Emulation", '3'},
    {"Command1",  2, 35,  6, 38, 1, "MEGA/EM - SCC-1 & SB DAC Emulation", '1'},
    {"Frame2",   -1,  5,  9, 70, 4, "UltraMID Emulator Settings", 0},
    {"Command2",  0,  7, 10, 28, 1, "UltraMID - Unload", 'U'},
    {"Command2",  1,  7, 11, 28, 1, "UltraMID - Load Cached", 'C'},
    {"Command2",  2, 43, 10, 30, 1, "UltraMID - Load Not Cached", 'N'},
    {"Label2",   -1, 45, 11,  8, 1, "Volume:", 'V'},
    {"Text1",    -1, 54, 11,  5, 1, "120", 0},
    {"Frame3",   -1,  5, 14, 70, 3, "SBOS Emulator Settings", 0},
    {"Command3",  0,  7, 15, 28, 1, "SBOS - Unload", 'S'},
    {"Command3",  1, 43, 15, 30, 1, "SBOS - Load Default", 'D'},
    {"Command4", -1,  5, 18, 35, 3, "Exit QORM", 'x'},
    {"Command5", -1, 41, 18, 34, 3, "Return to Players", 'R'},
};
// clang-format on

void PrintTo(const Placed& p, std::ostream* out) { *out << p.name << "(" << p.index << ")"; }

TEST_F(EmulatorsTest, FormIsCentredWithEachControlInItsPlace) {
  OpenEmulators();
  EXPECT_EQ(qorm.Left(), 2);
  EXPECT_EQ(qorm.Top(), 2);
  EXPECT_EQ(session.cell(2, 2).ch, 0xDA) << "top left corner";
  EXPECT_EQ(session.cell(77, 21).ch, 0xD9) << "bottom right corner: 76 x 20";
  EXPECT_EQ(session.text(35, 2, 9), "Emulators");
  EXPECT_EQ(session.cell(4, 3).attr, kFormAttr);
  EXPECT_EQ(session.row(0), std::string(80, ' ')) << "nothing of the splash image around the form";

  for (const Placed& p : kPlaced) {
    SCOPED_TRACE(::testing::PrintToString(p));
    const forms::Control& c = *qorm.find(p.name, p.index);
    const std::string shown = p.shown;
    const int right = p.col + p.width - 1, bottom = p.row + p.height - 1;
    // A frame's caption is in its top border, a button's in its middle row.
    const bool frame = dynamic_cast<const forms::Frame*>(&c) != nullptr;
    const int captionRow = frame ? p.row : p.row + p.height / 2;
    const std::string span = session.text(p.col, captionRow, p.width);
    const size_t at = span.find(shown);
    ASSERT_NE(at, std::string::npos) << "\"" << span << "\"";
    if (frame) {
      EXPECT_EQ(session.cell(p.col, p.row).ch, 0xDA);
      EXPECT_EQ(session.cell(right, bottom).ch, 0xD9);
      EXPECT_EQ(at, 2u) << "caption after the corner and a blank";
    } else if (dynamic_cast<const forms::CommandButton*>(&c)) {
      if (p.height == 1) {
        EXPECT_TRUE(span.front() == '<' || span.front() == '\x10');
        EXPECT_TRUE(span.back() == '>' || span.back() == '\x11');
      } else {
        EXPECT_TRUE(session.cell(p.col, p.row).ch == 0xDA || session.cell(p.col, p.row).ch == 0xC9);
        EXPECT_TRUE(session.cell(right, bottom).ch == 0xD9 || session.cell(right, bottom).ch == 0xBC);
      }
      EXPECT_EQ(at, static_cast<size_t>((p.width - 2 - static_cast<int>(shown.size())) / 2 + 1)) << "centred";
    } else if (dynamic_cast<const forms::Label*>(&c)) {
      EXPECT_EQ(at + shown.size(), static_cast<size_t>(p.width)) << "right-aligned";
    } else if (dynamic_cast<const forms::TextBox*>(&c)) {
      EXPECT_EQ(at, 0u);
      for (int col = p.col; col <= right; ++col) EXPECT_EQ(session.cell(col, p.row).attr, kVolumeAttr) << col;
      EXPECT_EQ(session.cell(right + 1, p.row).attr, kFormAttr);
    } else {
      FAIL();
    }
    int hotCol = -1;
    if (p.hot != 0) {
      const size_t hot = shown.find(p.hot);
      ASSERT_NE(hot, std::string::npos);
      hotCol = p.col + static_cast<int>(at + hot);
      const int plainCol = hotCol + (hot == 0 ? 1 : -1);
      EXPECT_NE(session.cell(hotCol, captionRow).attr, session.cell(plainCol, captionRow).attr)
          << "the hot key letter " << p.hot << " stands out";
    }
    // Frames, buttons and the label are black on cyan like the form: every
    // cell of the caption's row and the corners, but the hot letter. The
    // focused button shows the focus its own way.
    if (&c != qorm.focused() && !dynamic_cast<const forms::TextBox*>(&c)) {
      for (int col = p.col; col <= right; ++col) {
        if (col == hotCol) continue;
        EXPECT_EQ(session.cell(col, captionRow).attr, kFormAttr) << "column " << col;
      }
      EXPECT_EQ(session.cell(p.col, p.row).attr, kFormAttr);
      EXPECT_EQ(session.cell(right, bottom).attr, kFormAttr);
    }
  }
}

TEST_F(EmulatorsTest, TabOrderFocusStartAndKeys) {
  OpenEmulators();
  auto focus = [&] {
    const forms::Control* f = qorm.focused();
    return f ? f->Name() + "(" + std::to_string(f->Index()) + ")" : std::string("none");
  };
  EXPECT_EQ(focus(), "Command1(0)") << "frames and the label take no focus";
  const std::vector<std::string> order = {"Command1(1)", "Command1(2)", "Command2(0)", "Command2(1)",
                                          "Command2(2)", "Text1(-1)", "Command3(0)", "Command3(1)",
                                          "Command4(-1)", "Command5(-1)", "Command1(0)"};
  for (const std::string& next : order) {
    session.console.key(term::kKeyTab);
    session.runScript();
    EXPECT_EQ(focus(), next);
  }
  session.console.shiftTab();
  session.runScript();
  EXPECT_EQ(focus(), "Command5(-1)");

  session.console.alt('v');
  session.runScript();
  EXPECT_EQ(focus(), "Text1(-1)") << "the label's hot key moves to the box";

  const std::string before = session.dump();
  session.console.key(term::kKeyEscape);
  session.runScript();
  EXPECT_TRUE(qorm.shown()) << "Esc presses nothing here";
  EXPECT_EQ(session.dump(), before);
  EXPECT_TRUE(runs.empty());
}

// --- What the buttons hand to the launcher ------------------------------------------

// The MEGA-EM buttons: swapped runs, the key prompt after the last one.
TEST_F(EmulatorsTest, MegaEmButtonsRunSwapped) {
  struct Case {
    const char* name;
    char hotKey;
    std::function<void(EmulatorsTest&)> arrange;
    std::vector<std::string> commands;
    bool prompt;
    // clang-format off
  } cases[] = {
      {"MEGA/EM Unload", 'm', nullptr, {std::string(kMegaEm) + " -F"}, true},
      {"MT-32", '3', nullptr, {std::string(kMegaEm) + " ", std::string(kEmuSet) + " -mt"}, true},
      {"SCC-1", '1', nullptr, {std::string(kMegaEm) + " ", std::string(kEmuSet) + " "}, true},
      {"MT-32 without EMUSET: MEGAEM alone, no prompt", '3',
       [](EmulatorsTest& t) { t.Arrange({{Field::EmuSetPath, ""}}); }, {std::string(kMegaEm) + " "}, false},
      {"MT-32 without MEGAEM: EMUSET with its prompt", '3',
       [](EmulatorsTest& t) { t.Arrange({{Field::MegaEmPath, ""}}); }, {std::string(kEmuSet) + " -mt"}, true},
      {"paths padded with blanks and NULs", '1',
       [](EmulatorsTest& t) {
         t.StorePadded(Field::MegaEmPath, kMegaEm);
         t.StorePadded(Field::EmuSetPath, kEmuSet);
       },
       {std::string(kMegaEm) + " ", std::string(kEmuSet) + " "}, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arrange({});
    if (c.arrange) c.arrange(*this);
    runs.clear();
    OpenEmulators();
    TypeVolume("77");
    const config::ConfigRecord stored = config::Config();
    fs::remove(C("QORM/QORM.DAT"));
    const std::string written = session.console.written();
    bool hiddenAtPrompt = false;
    session.console.alt(c.hotKey);
    // Enter answers the prompt; let through, it would press the focused button again.
    if (c.prompt) session.console.then([&] { hiddenAtPrompt = !qorm.shown(); }).key(term::kKeyReturn);
    session.runScript();
    EXPECT_EQ(Commands(), c.commands);
    for (const auto& r : runs) EXPECT_FALSE(r.pauseAfter) << "no pause of the kernel's own";
    EXPECT_EQ(session.console.written().substr(written.size()), c.prompt ? kReturnPrompt : "");
    EXPECT_EQ(hiddenAtPrompt, c.prompt);
    EXPECT_TRUE(qorm.shown());
    EXPECT_EQ(qorm.Text1().Text(), "77") << "the form stayed loaded";
    EXPECT_EQ(std::memcmp(config::Config().bytes, stored.bytes, config::kRecordLength), 0)
        << "the stored paths are used, never changed";
    EXPECT_FALSE(fs::exists(C("QORM/QORM.DAT"))) << "nothing is saved";
    qorm.Unload();
  }
}

// The UltraMID and SBOS buttons end the process through the restart batch;
// its fifth line is the command line.
TEST_F(EmulatorsTest, UltraMidAndSbosButtonsRestartThroughTheBatchFile) {
  struct Case {
    const char* name;
    char hotKey;
    const char* volume;  // typed over "120"; nullptr leaves the box untouched
    bool paddedPath;
    std::string line5;
    // clang-format off
  } cases[] = {
      {"UltraMID Unload", 'u', nullptr, false, std::string(kUltraMid) + " -F"},
      {"Cached, untouched", 'c', nullptr, false, std::string(kUltraMid) + " -C -m120"},
      {"Not Cached, untouched", 'n', nullptr, false, std::string(kUltraMid) + " -m120"},
      {"Cached, blank 9 blank 0 blank", 'c', " 9 0 ", false, std::string(kUltraMid) + " -C -m90"},
      {"Not Cached, blank 9 blank 0 blank", 'n', " 9 0 ", false, std::string(kUltraMid) + " -m90"},
      {"Cached, empty box", 'c', "", false, std::string(kUltraMid) + " -C -m"},
      {"Not Cached, empty box", 'n', "", false, std::string(kUltraMid) + " -m"},
      {"Not Cached, padded path", 'n', nullptr, true, std::string(kUltraMid) + " -m120"},
      {"Not Cached, redirection and a variable typed", 'n', "9>NUL%PATH%", false,
       std::string(kUltraMid) + " -m9NUL%%PATH%%"},
      {"SBOS Unload", 's', nullptr, false, "CALL " + std::string(kSbos) + " -F"},
      {"SBOS Load Default", 'd', nullptr, false, "CALL " + std::string(kSbos) + " "},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arrange({});
    if (c.paddedPath) StorePadded(Field::UltraMidPath, kUltraMid);
    fs::remove(C("QORM/Q$$.BAT"));
    EXPECT_EXIT(
        {
          OpenEmulators();
          fs::remove(C("QORM/QORM.DAT"));
          if (c.volume) TypeVolume(c.volume);
          session.console.alt(c.hotKey);
          session.runScript();
          std::_Exit(7);  // the restart must end the process
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(BatchLine(5), c.line5);
    EXPECT_EQ(BatchLine(3), "C:");
    EXPECT_EQ(BatchLine(4), "CD\\ULTRASND");
    EXPECT_TRUE(runs.empty());
    EXPECT_FALSE(fs::exists(C("QORM/QORM.DAT"))) << "the restart ends without saving the record";
  }
}

// A path never set does nothing visible: no message, no run, no restart.
TEST_F(EmulatorsTest, EmptyPathsDoNothing) {
  Arrange({{Field::MegaEmPath, ""}, {Field::EmuSetPath, ""}, {Field::UltraMidPath, ""}, {Field::SbosPath, " "}});
  OpenEmulators();
  for (char hotKey : {'m', '3', '1', 'u', 'c', 'n', 's', 'd'}) {
    session.console.alt(hotKey);
    session.runScript();
    EXPECT_EQ(session.engine().activeForm(), &qorm) << hotKey << ": no message over the screen";
  }
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(session.console.written(), "");
  EXPECT_FALSE(fs::exists(C("QORM/Q$$.BAT")));
  EXPECT_TRUE(qorm.shown());
}

// A missing program ends the program through the file check; for MT-32 a
// missing EMUSET is found only after MEGAEM has run.
TEST_F(EmulatorsTest, MissingProgramEndsWithTheFileCheck) {
  fs::remove(C("ULTRASND/EMUSET.EXE"));
  fs::remove(C("ULTRASND/SBOS.BAT"));
  // clang-format off
  struct Case { const char* name; char hotKey; const char* message; size_t runsFirst; } cases[] = {
      {"MT-32, EMUSET missing", '3', "Could not find file C:\\ULTRASND\\EMUSET.EXE", 1},
      {"SBOS missing", 'd', "Could not find file C:\\ULTRASND\\SBOS.BAT", 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          OpenEmulators();
          session.console.alt(c.hotKey)
              .then([&] {
                if (runs.size() != c.runsFirst) std::_Exit(5);
                if (!session.contains(c.message)) std::_Exit(6);
              })
              .key(term::kKeyReturn);
          session.runScript();
          std::_Exit(7);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Batch(), "\r\n") << "ended through ExitProgram";
  }
}

// A swap error is reported by the kernel's report; after a key the emulators
// screen is back, its volume kept.
TEST_F(EmulatorsTest, SwapErrorIsReportedAndTheScreenComesBack) {
  swap::setRunHook([this](const swap::RunRequest& r) {
    runs.push_back(r);
    return swap::RunResult{9, 2};
  });
  OpenEmulators();
  TypeVolume("88");
  bool reported = false;
  session.console.alt('m')
      .then([&] { reported = session.contains("(SHELL error)") && !qorm.shown(); })
      .key(term::kKeyReturn)
      .key(term::kKeyReturn);  // the unload's own key prompt
  session.runScript();
  EXPECT_TRUE(reported);
  EXPECT_TRUE(qorm.shown());
  EXPECT_EQ(qorm.Text1().Text(), "88");
}

// --- To and from the main screen --------------------------------------------------

TEST_F(EmulatorsTest, OnlyOneOfTheTwoScreensIsLoadedAndReturnRunsTheStartUpAgain) {
  OpenEmulators();
  EXPECT_FALSE(players.loaded()) << "the main screen was unloaded";
  EXPECT_TRUE(qorm.shown());
  EXPECT_FALSE(session.contains("Choose Player"));
  TypeVolume("5");
  session.runScript();

  Touch(C("QORM/Q$$.BAT"), "stale");
  Arrange({{Field::ModuleDirectory, "C:\\OTHER"}});
  fs::create_directories(C("OTHER"));
  session.console.alt('r');
  session.runScript();
  EXPECT_FALSE(qorm.loaded());
  EXPECT_TRUE(players.shown());
  EXPECT_FALSE(fs::exists(C("QORM/Q$$.BAT"))) << "the start-up ran again";
  EXPECT_EQ(players.Dir1().Path(), "C:\\OTHER") << "QORM.DAT was read again";

  session.console.alt('g');
  session.runScript();
  EXPECT_EQ(qorm.Text1().Text(), "120") << "a fresh load";
}

TEST_F(EmulatorsTest, ExitEndsThroughTheOrderlyExit) {
  fs::remove(C("QORM/Q$$.BAT"));
  EXPECT_EXIT(
      {
        OpenEmulators();
        session.console.alt('x');
        session.runScript();
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Batch(), "\r\n");
}

}  // namespace
}  // namespace players_test
