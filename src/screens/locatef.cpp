/*
 * Runs the dialog that finds the twelve programs on the drives, or passes the user on to typing
 * their paths. Loading it records the current directory, which is put back after a search and on
 * Cancel. A search fills the tables of LocateTables, which outlive the dialog, while a
 * SearchStatus reports each find back to MarkFound; the results then go into the shared
 * configuration record and are saved. All three buttons end by unloading the form.
 */
#include "screens/locatef.h"

#include <cstdint>
#include <vector>

#include "config/config.h"
#include "core/qormbas.h"
#include "screens/drive_search.h"
#include "screens/manualt.h"
#include "screens/search_status.h"
#include "util/util.h"

namespace screens {

std::string SavedDirectory;

namespace {

using namespace forms::layout;

constexpr int kFormFg = 15, kFormBg = 3;  // bright white on cyan
constexpr int kTextFg = 0;                // black
constexpr char kCheckMark = '\xFB';
constexpr const char* kResultTitle = " QORM will be using the following files: ";

// Elements first .. first + count - 1 of a control array, one row apart.
constexpr forms::Elements Elements(int first, int count) {
  forms::Elements e(first);
  e.count = count;
  return e;
}

// These names are slots 1 to 9 and kRightNames slots 10 to 12, in the order of the search tables,
// because MarkFound derives the label from the slot number alone.
constexpr const char* kLeftNames[] = {"   MEGAEM.EXE", "   EMUSET.EXE", "   ULTRAMID.EXE",
                                      "   SBOS.BAT", "   DMP.EXE", "   P669.EXE",
                                      "   METAL.EXE", "   PLAYMIDI.EXE", "   ULTRINIT.EXE"};
constexpr const char* kRightNames[] = {"   GUSDRAM.COM", "   FARPLAY.EXE", "   GUSMOD.EXE "};
constexpr const char* kBlank = "   ";

// Inside the border; the Label2 elements inside their frame.
// clang-format off
const std::vector<LayoutRow> kLayout = {
    // kind                name        index           container col row  w   h  caption          tab
    {Kind::Label,         "Label1",   -1,              nullptr,   5,  1, 52,  3,
     "QORM will be searching for the following files:", 0, kTextFg, -1, Align::Center},
    {Kind::Frame,         "Frame2",   -1,              nullptr,   5,  4, 25, 12, "",               0, kTextFg},
    {Kind::Frame,         "Frame1",   -1,              nullptr,  32,  4, 25, 12, "",               0, kTextFg},
    {Kind::Label,         "Label2",   Array(9),        "Frame2",  1,  0, 21,  1, kLeftNames,       0, kTextFg},
    {Kind::Label,         "Label2",   19,              "Frame2",  1,  9, 21,  1, kBlank,           0, kTextFg},
    {Kind::Label,         "Label2",   Elements(9, 3),  "Frame1",  1,  0, 21,  1, kRightNames,      0, kTextFg},
    {Kind::Label,         "Label2",   Elements(12, 7), "Frame1",  1,  3, 21,  1, kBlank,           0, kTextFg},
    {Kind::Label,         "Label3",   -1,              nullptr,   8, 16, 47,  1, "Status:",        0, kTextFg,
     -1, Align::Center},
    {Kind::Label,         "Label4",   -1,              nullptr,   9, 17, 46,  1, "",               0},
    {Kind::CommandButton, "Command1", -1,              nullptr,   5, 18, 19,  3, "&Start Searching", 1, kTextFg,
     -1, Align::Left, {.click = &Locatef::Command1_Click}},
    {Kind::CommandButton, "Command2", -1,              nullptr,  25, 18, 13,  3, "&Cancel",        2, kTextFg,
     -1, Align::Left, {.click = &Locatef::Command2_Click}},
    {Kind::CommandButton, "Command3", -1,              nullptr,  39, 18, 18,  3, "&Enter Manually", 3, kTextFg,
     -1, Align::Left, {.click = &Locatef::Command3_Click}},
};
// clang-format on

// F1's help: what the three buttons do and how a search stops.
// clang-format off
constexpr forms::KeyHelp kKeyHelp[] = {
    {"Alt+S", "Start Searching every drive from C: on for the twelve programs"},
    {"Esc", "while searching: stop, keeping what was found so far"},
    {"Alt+C", "Cancel: close, storing nothing"},
    {"Alt+E", "Enter Manually: type the programs' paths row by row"},
};
// clang-format on

}  // namespace

Locatef::Locatef()
    : Form({.name = "Locatef", .caption = "Locate Emulators/Players", .width = 63, .height = 23, .fg = kFormFg, .bg = kFormBg, .keyHelp = kKeyHelp},
           kLayout) {}

void Locatef::Form_Load() {
  core::CentreForm(*this);
  SavedDirectory = dos::currentPath();
  searched_ = false;
}

void Locatef::MarkFound(int slot) {
  // Slots count from 1, Label2 elements from 0: slot 10, GUSDRAM.COM, is element 9, the first
  // label in Frame1.
  forms::Label& label = Label2(slot - 1);
  std::string caption = label.Caption();
  // The mark replaces the middle one of the three leading blanks, so the name keeps its column.
  if (caption.size() >= 2) caption[1] = kCheckMark;
  label.SetCaption(caption);
}

void Locatef::RestoreSavedDirectory() {
  util::SetDrive(SavedDirectory);
  util::ChangeDir(SavedDirectory);
}

void Locatef::SearchAllDrives() {
  Command1().SetVisible(false);
  Command2().SetVisible(false);
  Command3().SetVisible(false);
  // Set before the walk starts, so a search stopped with Esc counts too.
  searched_ = true;
  SearchStatus status(Label4(), [this](int slot) { MarkFound(slot); });
  SearchTables& tables = LocateTables();
  // The qualifier is needed: inside the class the plain name finds this member function, which
  // takes no arguments, and not the namespace's function.
  const WalkEnd end = screens::SearchAllDrives(tables, status);
  RestoreSavedDirectory();
  // The way the walk ended decides about programs not found: after a stopped walk their fields
  // stay as they were, otherwise the empty path is stored over the old one.
  StoreSearchResults(tables, config::Config(), end);
  core::SaveConfigOrReport();
}

void Locatef::Command1_Click() {
  SearchAllDrives();
  // The tables last for the whole run, so the message also lists paths found by an earlier search.
  forms::MsgBox(FoundPathsMessage(LocateTables()), kResultTitle);
  Unload();
}

void Locatef::Command2_Click() {
  RestoreSavedDirectory();
  Unload();
}

void Locatef::Command3_Click() {
  forms::Get<ManualSearch>().Show(true);
  // The record is read again whether the manual dialog stored its rows or was cancelled.
  core::LoadConfigOrReport();
  Unload();
}

}  // namespace screens
