#include "screens/players.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/qormbas.h"
#include "platform/dos/dos.h"
#include "screens/customp.h"
#include "screens/dmppl.h"
#include "screens/locatef.h"
#include "screens/modinfo.h"
#include "screens/nativepl.h"
#include "screens/otherpl.h"
#include "screens/qorm.h"
#include "util/util.h"

namespace screens {
namespace {

using namespace forms::layout;

constexpr int kFormFg = 0, kFormBg = 3;     // black on cyan
constexpr int kDriveFg = 15, kDriveBg = 1;  // bright white on blue

// The captions of the two arrays, element k for player k.
template <const char* PlayerInfo::*Caption>
std::array<const char*, kPlayerCount> PlayerCaptions() {
  std::array<const char*, kPlayerCount> out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = PlayerTable(static_cast<int>(i)).*Caption;
  return out;
}
const auto kOptionCaptions = PlayerCaptions<&PlayerInfo::optionCaption>();
const auto kSetCaptions = PlayerCaptions<&PlayerInfo::setCaption>();

// The design-time layout: column, row, width, height inside the client area
// (inside the frame for the array elements), caption, tab order.
// clang-format off
const std::vector<LayoutRow> kLayout = {
    // kind               name        index                container  col row  w   h  caption             tab
    {Kind::Frame,         "Frame1",   -1,                  nullptr,   2,  0, 29, 11, "&Choose Player",     1},
    {Kind::OptionButton,  "Option1",  Array(kPlayerCount), "Frame1",  1,  0, 25,  1, kOptionCaptions,      2,
     -1, -1, Align::Left, {.chosen = 0, .click = &Players::Option1_Click}},
    {Kind::Frame,         "Frame2",   -1,                  nullptr,   2, 11, 29, 11, "&Setup Players",    11},
    {Kind::CommandButton, "Command1", Array(kPlayerCount), "Frame2",  1,  0, 25,  1, kSetCaptions,        12,
     -1, -1, Align::Left, {.click = &Players::Command1_Click}},
    {Kind::DriveList,     "Drive1",   -1,                  nullptr,  34,  0, 23,  1, nullptr,             21,
     kDriveFg, kDriveBg, Align::Left, {.change = &Players::Drive1_Change}},
    {Kind::DirList,       "Dir1",     -1,                  nullptr,  34,  1, 23, 10, nullptr,             22,
     -1, -1, Align::Left, {.change = &Players::Dir1_Change}},
    {Kind::CommandButton, "Command2", -1,                  nullptr,  34, 11, 23,  5, "&P l a y",          25,
     -1, -1, Align::Left, {.click = &Players::Command2_Click}},
    {Kind::CommandButton, "Command3", -1,                  nullptr,  34, 16, 23,  3, "&Go to Emulators",  26,
     -1, -1, Align::Left, {.click = &Players::Command3_Click}},
    {Kind::CommandButton, "Command4", -1,                  nullptr,  34, 19, 23,  3, "E&xit QORM",        27,
     -1, -1, Align::Left, {.cancel = true, .click = &Players::Command4_Click}},
    {Kind::ListBox,       "List1",    -1,                  nullptr,  60,  0, 16, 16, nullptr,             23,
     -1, -1, Align::Left, {.dblClick = &Players::List1_DblClick, .keyDown = &Players::List1_KeyDown}},
    {Kind::Label,         "Label1",   -1,                  nullptr,  61, 16, 14,  1, "",                   0, -1, -1, Align::Center},
    {Kind::ListBox,       "List2",    -1,                  nullptr,  60, 17, 16,  5, nullptr,             24,
     -1, -1, Align::Left, {.dblClick = &Players::List2_DblClick, .keyDown = &Players::List2_KeyDown}},
};
// clang-format on

// The menu bar: titles, their items and the items' event procedures.
// clang-format off
const std::vector<forms::MenuItem> kMenu = {
    // name                  caption                               shortcut  key  Click
    {"mnuFile", "&File", "", 0, {}, {
        {"mnuModuleInfo",      "&Module Information",                "F3",     0,   &Players::mnuModuleInfo_Click, {}},
        {"mnuPrompt",          "&DOS Command Prompt",                "",       0,   &Players::mnuPrompt_Click, {}},
        {"mnuFileSeperator1",  "-",                                  "",       0,   {}, {}},
        {"mnuExit",            "E&xit",                              "",       0,   &Players::mnuExit_Click, {}},
    }},
    {"mnuOther", "&Other", "", 0, {}, {
        {"mnuOtherLocate",     "&Locate Emulators/Players",          "",       0,   &Players::mnuOtherLocate_Click, {}},
        {"mnuOtherNative",     "Locate &Native Players",             "",       0,   &Players::mnuOtherNative_Click, {}},
        {"mnuOtherSeperator1", "-",                                  "",       0,   {}, {}},
        {"mnuInitialize",      "&Initialize the Gravis UltraSound",  "Ctrl+I", 'I', &Players::mnuInitialize_Click, {}},
        {"mnuCheckDRAM",       "&Check UltraSound DRAM",             "Ctrl+C", 'C', &Players::mnuCheckDRAM_Click, {}},
    }},
    {"mnuHelp", "&Help", "", 0, {}, {
        {"mnuKeys",            "&Keys",                              "F1",     0,   &Players::mnuKeys_Click, {}},
        {"mnuAbout",           "&About",                             "",       0,   &Players::mnuAbout_Click, {}},
    }},
};
// clang-format on

// F1's help: the main screen's own keys (the engine adds those of its kinds
// of control), and the keys some terminals keep for themselves.
// clang-format off
constexpr forms::KeyHelp kKeyHelp[] = {
    {"Space", "file list: queue the highlighted module, move down"},
    {"Enter, double click", "file list: play the module at once; queue: take its first entry off"},
    {"Alt+P", "play the queue, or the highlighted module when the queue is empty"},
    {"F3", "file list or queue: what is inside the highlighted module"},
    {"Ctrl+I, Ctrl+C", "Initialize the card, Check its DRAM (also on the Other menu)"},
    {nullptr, "Keys a terminal keeps for itself: xfce4-terminal takes F10, Alt+F and Alt+H for its own "
              "menus (open QORM's with Alt+O and the arrows, or turn those shortcuts off in its "
              "preferences); outside xterm, kitty and mlterm Ctrl+I arrives as Tab, so Initialize is "
              "on the Other menu."},
};
// clang-format on

// Patterns per player; a custom player or none chosen lists everything.
constexpr const char* kDmpPatterns[] = {"*.MOD", "*.669", "*.MTM", "*.NST", "*.STM", "*.S3M",
                                        "*.ZIP", "*.ARJ", "*.ARC", "*.LZH", "*.PAK", "*.SQZ"};
constexpr const char* kP669Patterns[] = {"*.669"};
constexpr const char* kModPatterns[] = {"*.MOD"};
constexpr const char* kMidiPatterns[] = {"*.MID"};
constexpr const char* kFarPatterns[] = {"*.FAR"};
constexpr const char* kAllPatterns[] = {"*.*"};
static_assert(std::size(kDmpPatterns) <= kMaxPatterns);

constexpr const char* kBrowserFiles = "Error while locating files";
// FillFileList runs, so a player choice can tell whether moving the browser filled the list.
int gFileListFills = 0;
constexpr size_t kListNameWidth = 12;
constexpr int kKeyModuleInfo = term::kKeyF1 + 2;  // F3

forms::Engine& engine() { return forms::Engine::instance(); }

using core::Clean;
using core::CleanField;

std::string WithBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

std::string PadName(std::string name) {
  if (name.size() < kListNameWidth) name.resize(kListNameWidth, ' ');
  return name;
}

void ApplyColorScheme() {
  forms::Colors& c = engine().colors;
  c.activeBorderBg = 3, c.activeBorderFg = 0;
  c.menuBg = 3, c.menuFg = 0;
  c.menuSelectedBg = 4, c.menuSelectedFg = 14;
  c.titleBg = 4, c.titleFg = 15;
}

}  // namespace

std::span<const char* const> PatternsFor(int chosenPlayer) {
  switch (chosenPlayer) {
    case 0: return kDmpPatterns;
    case 1: return kP669Patterns;
    case 2: return kModPatterns;
    case 3: return kMidiPatterns;
    case 4: return kFarPatterns;
    case 5: return kModPatterns;
    default: return kAllPatterns;
  }
}

std::string ApplyPlayerChoice(int k) {
  const PlayerInfo& player = PlayerTable(k);
  core::PlayerPath = CleanField(player.pathField);
  std::string d = CleanField(player.defaultDirField);
  if (!d.empty()) config::Config().store(config::ModuleDirectory, d);
  return d;
}

Players::Players()
    : Form({.name = "Players",
            .caption = "QORM v1.00 - Wavernook",
            .fg = kFormFg,
            .bg = kFormBg,
            .menu = kMenu,
            .keyHelp = kKeyHelp},
           kLayout) {}

void Players::Form_Load() {
  // No option is chosen until the stored player is marked below.
  for (int i = 0; i < kPlayerCount; ++i) Option1(i).SetValue(0);

  core::CentreForm(*this);
  ApplyColorScheme();

  core::BatchName = "Q$$.BAT";
  core::DeleteIfExists(core::BatchName);
  core::DeleteIfExists(core::kQueueListFile);
  core::JunkChars = core::JunkCharSet();

  core::CheckProgramFile("QORM1.DAT");
  core::ShowScreenImage("QORM1.DAT");
  engine().colors.desktopChar = 0;

  if (!util::FileExists(config::kFileName)) FirstStartSearch();

  core::LoadConfigOrReport();

  const int k = config::Config().chosenPlayer();
  const bool chosen = k >= 0 && k < kPlayerCount;
  std::string d;
  if (chosen) {
    d = ApplyPlayerChoice(k);
    Option1(k).SetValue(-1);
  } else {
    core::PlayerPath.assign(1, ' ');
    d = CleanField(config::ModuleDirectory);
  }
  // Without a stored directory the browser shows where the user started
  // QORM, which is not QORM's own directory when that is the per-user one.
  if (d.empty()) d = dos::launchDirectory();
  if (d.empty()) d = dos::currentPath();
  MoveBrowserTo(d);

  constexpr config::Field kCustomNames[] = {config::Custom1Name, config::Custom2Name, config::Custom3Name};
  for (int n = 1; n <= core::kCustomPlayerCount; ++n) {
    const std::string stored = config::Config().read(kCustomNames[n - 1]);
    if (Clean(stored).empty()) continue;
    const std::string name = forms::LiteralCaption(util::TrimBlanks(stored));  // an "&" in it marks no hot key
    const int player = core::kFirstCustomPlayer + n - 1;
    Option1(player).SetCaption(name);
    Command1(player).SetCaption(name);
  }
}

void Players::MoveBrowserTo(std::string d) {
  if (!util::DirExists(d)) {
    forms::MsgBox("Directory " + d + " does not exist! Setting Default.");
    d = dos::currentPath();
  }
  Dir1().SetPath(d);
  // The drive of the directory shown, not d's first character: a relative d
  // ("MODS") would otherwise name a drive that does not exist.
  Drive1().SetDrive(Dir1().Path());
}

std::string Players::Dir1PathWithBackslash() const { return WithBackslash(Dir1().Path()); }

// --- Browser and queue --------------------------------------------------------

void Players::FillFileList() {
  ++gFileListFills;
  forms::ListBox& files = List1();  // found once, not once per name
  files.Clear();
  // One search gives every pattern's names, grouped in the table's order.
  const int total = util::FileListEach(Dir1PathWithBackslash(), PatternsFor(config::Config().chosenPlayer()),
                                       [&files](std::string_view name) { files.AddItem(PadName(std::string(name))); });
  if (total < 0) forms::MsgBox(kBrowserFiles);
  std::string count(" ");
  count += std::to_string(std::max(total, 0));
  count += " Files";
  Label1().SetCaption(count);
}

void Players::Dir1_Change() {
  config::Config().store(config::ModuleDirectory, Dir1().Path());
  core::SaveConfigReportingOnce();
  FillFileList();
}

// A drive that is not ready, or whose current directory cannot be shown (gone
// from the host since it became current), leaves the browser where it is and
// the selection goes back to the drive shown.
void Players::Drive1_Change() {
  const std::string letter = Drive1().Drive().substr(0, 1);
  if (util::DirExists(letter + ":\\")) Dir1().SetPath(letter + ":");
  Drive1().SetDrive(Dir1().Path());
}

void Players::List1_DblClick() { PlayOneFile(); }

void Players::List1_KeyDown(int& KeyCode, int /*Shift*/) {
  if (KeyCode == kKeyModuleInfo) {
    KeyCode = 0;
    ShowModuleInfo(false);
  }
  if (KeyCode != term::kKeySpace) return;
  KeyCode = 0;  // the list gives the space bar no meaning of its own
  QueueHighlightedFile();
}

void Players::List2_KeyDown(int& KeyCode, int /*Shift*/) {
  if (KeyCode != kKeyModuleInfo) return;
  KeyCode = 0;
  ShowModuleInfo(true);
}

void Players::mnuModuleInfo_Click() { ShowModuleInfo(focused() == &List2()); }

void Players::ShowModuleInfo(bool ofQueue) {
  std::string path;
  if (ofQueue) {
    const int line = List2().ListIndex();
    if (line >= 0 && FirstListedQueueEntry() + line <= core::QueueCount)
      path = core::PlayQueue[FirstListedQueueEntry() + line];
  } else if (List1().ListIndex() >= 0) {
    path = Dir1PathWithBackslash() + List1().List(List1().ListIndex());
  }
  path = util::TrimBlanks(path);  // the entries are padded to 12 characters
  if (!path.empty()) forms::Get<Modinfo>().ShowFor(path);
}

void Players::QueueHighlightedFile() {
  forms::ListBox& files = List1();
  const int i = files.ListIndex();
  if (i < 0) return;
  const std::string entry = files.List(i);
  const bool wasFull = core::QueueCount >= core::kQueueSize;
  // A full queue replaces its last entry; List2's last line names that entry
  // and is replaced with it, so line i keeps naming PlayQueue(i).
  if (wasFull && List2().ListCount() > 0) List2().RemoveItem(List2().ListCount() - 1);
  List2().AddItem(entry);
  core::QueueCount = wasFull ? core::kQueueSize : core::QueueCount + 1;
  core::PlayQueue[core::QueueCount] = Dir1PathWithBackslash() + entry;
  if (i < files.ListCount() - 1) files.SetListIndex(i + 1);
}

// List2 names the newest entries of the queue: all of them, or, after the
// main screen was loaded anew with files queued, only those queued since.
int Players::FirstListedQueueEntry() const {
  return std::max(1, core::QueueCount - List2().ListCount() + 1);
}

void Players::List2_DblClick() {
  if (List2().ListCount() == 0) return;
  const int removed = FirstListedQueueEntry();
  List2().RemoveItem(0);
  if (core::QueueCount < 1) return;
  for (int i = removed; i < core::QueueCount; ++i) core::PlayQueue[i] = core::PlayQueue[i + 1];
  --core::QueueCount;
}

// --- Player choice and playing --------------------------------------------------

void Players::Option1_Click(int Index) {
  std::string d = ApplyPlayerChoice(Index);
  config::Config().setChosenPlayer(static_cast<int16_t>(Index));
  const int fillsBefore = gFileListFills;
  if (!d.empty()) MoveBrowserTo(d);
  core::SaveConfigReportingOnce();
  if (gFileListFills == fillsBefore) FillFileList();  // moving the browser has filled it already
}

// Each dialog is loaded afresh for its showing; the main screen waits for it
// and refreshes nothing afterwards (Customp puts a new name on it itself).
void Players::Command1_Click(int Index) {
  if (Index == core::kDmpPlayer) {
    forms::Get<Dmppl>().Show(true);
    return;
  }
  core::SetPlayerIndex = Index;
  if (!core::IsCustomPlayer(Index)) forms::Get<Otherpl>().Show(true);
  else forms::Get<Customp>().Show(true);
}

void Players::PlayOneFile() {
  const int i = List1().ListIndex();
  if (i < 0) return;
  core::RunPlayer(core::PlayerPath, Dir1PathWithBackslash() + List1().List(i));
}

void Players::PlayQueueWithDmp() {
  core::DeleteIfExists(core::kQueueListFile);
  std::vector<std::string> lines;
  const int n = core::QueueCount;
  for (int i = 1; i <= n; ++i) {
    --core::QueueCount;
    if (List2().ListCount() > 0) List2().RemoveItem(0);
    lines.push_back(core::PlayQueue[i]);
  }
  core::ReportWriteFailure(core::WriteTextLines(core::kQueueListFile, lines), core::kQueueListFile);
  std::string listArgument("@");
  listArgument += WithBackslash(dos::currentPath());
  listArgument += core::kQueueListFile;
  core::RunPlayer(core::PlayerPath, listArgument);
}

void Players::Command2_Click() {
  if (core::QueueCount < 1) {
    if (List1().ListIndex() < 0 && List1().ListCount() > 0) List1().SetListIndex(0);
    PlayOneFile();
  } else if (config::Config().chosenPlayer() != 0) {
    const int n = core::QueueCount;
    for (int i = 1; i <= n; ++i) {
      --core::QueueCount;
      core::RunPlayer(core::PlayerPath, core::PlayQueue[i]);
      // A line goes once the entry it names has played: the list never shows
      // more lines than entries are still to play.
      if (List2().ListCount() > core::QueueCount) List2().RemoveItem(0);
    }
  } else {
    PlayQueueWithDmp();
  }
  List1().SetFocus();
}

// --- Commands -------------------------------------------------------------------

// Only one of the two screens is ever loaded: this one goes, the emulators
// screen shows without waiting.
void Players::Command3_Click() {
  Unload();
  forms::Get<Qorm>().Show();
}

void Players::Command4_Click() { core::ExitProgram(); }
void Players::mnuExit_Click() { core::ExitProgram(); }
void Players::mnuPrompt_Click() { core::DosPrompt(); }

void Players::mnuOtherLocate_Click() {
  forms::Get<Locatef>().Show(true);
  // The dialog may have stored new program paths, and reported them as the
  // ones QORM will use: the chosen player runs from its new path. The screen
  // itself stays as it is.
  const int k = config::Config().chosenPlayer();
  if (k >= 0 && k < kPlayerCount) core::PlayerPath = CleanField(PlayerTable(k).pathField);
}

void Players::FirstStartSearch() {
  Locatef& locate = forms::Get<Locatef>();
  locate.Show(true);
  if (locate.Searched()) OfferNativePlayers(LocateNativePlayers(), true);
}

// The players found are offered; one the offer chose (the chosen player had
// no program) is chosen here as a click on its option would choose it.
void Players::mnuOtherNative_Click() {
  const int before = config::Config().chosenPlayer();
  OfferNativePlayers(LocateNativePlayers());
  const int k = config::Config().chosenPlayer();
  if (k == before || k < 0 || k >= kPlayerCount) return;
  Option1(k).SetValue(-1);
  Option1_Click(k);
}

void Players::mnuInitialize_Click() {
  RunCardUtility(config::UltrinitPath, " -l -o -m", "QORM could not find ULTRAINIT.");
}

void Players::mnuCheckDRAM_Click() { RunCardUtility(config::GusDramPath, "", "QORM could not find GUSDRAM."); }

// The card's utilities run with the kernel's pause after them, so their
// output can be read before the main screen comes back.
void Players::RunCardUtility(config::Field pathField, const std::string& switches, const std::string& missing) {
  const std::string p = CleanField(pathField);
  if (!util::FileExists(p)) {
    forms::MsgBox(missing);
    return;
  }
  Hide();
  Cls();
  core::SwapRun(p + switches, true);
  Show();
}

void Players::mnuKeys_Click() { forms::ShowKeyHelp(*this); }

void Players::mnuAbout_Click() {
  engine().hideAll();
  core::CheckProgramFile("QORM4.DAT");
  core::ShowScreenImage("QORM4.DAT");
  engine().waitKey();
  engine().showAll();
}

}  // namespace screens
