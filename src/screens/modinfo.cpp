/*
 * Shows what is known about one tracker module or MIDI file: a block of named fields above a list
 * of names and texts. ShowFor examines the file and keeps the result in the form, then either
 * opens the dialog or explains in a message box why there is nothing to show. Form_Load builds
 * everything from that kept result, so the form must be opened through ShowFor. The helpers for
 * the two kinds of file return plain field pairs and lines, and only the form's methods touch the
 * controls.
 */
#include "screens/modinfo.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/qormbas.h"
#include "platform/thousands.h"
#include "screens/player_settings.h"

namespace screens {
namespace {

using namespace forms::layout;
using Fields = std::vector<std::pair<std::string, std::string>>;

constexpr int kWidth = 66, kHeight = 23;
constexpr int kListWidth = 62;
constexpr int kListTextWidth = kListWidth - 2;  // inside its border
constexpr const char* kTitle = "Module Information";

// Field names right-aligned in light grey, values bright white, on the
// settings dialogs' dark grey; the list bright white on blue like a text box.
// clang-format off
const std::vector<LayoutRow> kLayout = {
    // kind               name        index                      container col row  w   h  caption  tab fg  bg  align
    {Kind::Label,         "Label1",   -1,                        nullptr,    0,  0, 66,  1, kTitle,    0, 15, 4, Align::Center},
    {Kind::Label,         "Label2",   Array(Modinfo::kFieldRows), nullptr,   1,  2, 14,  1, "",        0,  7, 8, Align::Right},
    {Kind::Label,         "Label3",   Array(Modinfo::kFieldRows), nullptr,  16,  2, 48,  1, "",        0, 15, 8, Align::Left},
    {Kind::ListBox,       "List1",    -1,                        nullptr,    2, 12, kListWidth, 8, nullptr, 1, 15, 1, Align::Left,
     {.keyDown = &Modinfo::List1_KeyDown}},
    {Kind::CommandButton, "Command1", -1,                        nullptr,   27, 20, 12,  3, "OK",      2,  0, 8, Align::Left,
     {.cancel = true, .click = &Modinfo::Command1_Click}},
};
// clang-format on

// F1's help: this dialog's own keys (the engine adds those of its list and button).
// clang-format off
constexpr forms::KeyHelp kKeyHelp[] = {
    {"Esc, Enter", "close the module information"},
};
// clang-format on

forms::FormDesign Design() {
  // Look and behaviour come from the design shared by the settings dialogs; only the key help is
  // this dialog's own.
  forms::FormDesign design = SettingsDialogDesign("Modinfo", kWidth, kHeight);
  design.keyHelp = kKeyHelp;
  return design;
}

std::string Bytes(uint64_t size) { return platform::withThousands(size) + (size == 1 ? " byte" : " bytes"); }

// "0:31", "12:05", "1:02:03".
std::string PlayingTime(int64_t ms) {
  // A negative time counts as 0, and part of a second is dropped: 31999 ms gives 31 seconds, shown
  // as "0:31".
  const int64_t seconds = std::max<int64_t>(ms, 0) / 1000;
  auto two = [](int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  // For 3723000 ms the 3723 seconds give 1 hour, 62 % 60 = 2 minutes and 3 seconds, so "1:02:03".
  // Minutes are padded only when hours stand before them.
  if (seconds >= 3600) return std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
  return std::to_string(seconds / 60) + ":" + two(seconds % 60);
}

// The shift divides by 1048576 and rounds down, so a limit of 16777216 reads "16 MB".
std::string MegabytesOf(uint64_t limit) { return std::to_string(limit >> 20) + " MB"; }

// A text as list lines: split at line breaks, each part cut into pieces the
// list can show, the pieces after the first indented under the first's text.
void AddWrapped(std::vector<std::string>& lines, const std::string& lead, std::string_view text) {
  const size_t indent = lead.size();
  const size_t room = kListTextWidth > static_cast<int>(indent) + 8 ? kListTextWidth - indent : 8;
  bool first = true;
  size_t start = 0;
  // The <= lets an empty text through once, so its lead still gets a line. A text ending in a line
  // break gets a last blank line the same way.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    // The body runs before the test, so an empty part between two breaks still gives a line and
    // the paragraphs of a message stay apart.
    do {
      lines.push_back((first ? lead : std::string(indent, ' ')) + std::string(part.substr(0, room)));
      first = false;
      part.remove_prefix(std::min(room, part.size()));
    } while (!part.empty());
    // A carriage return with a line feed after it is one break; without this step each such pair
    // would add a blank line.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

// "01 ", "99 ", "100 ": the numbers of a list of count names, all one width.
std::string Numbered(size_t number, size_t count) {
  std::string n = std::to_string(number);
  // The width follows the highest number, with at least two digits: entry 7 of 31 becomes "07 "
  // and entry 7 of 120 becomes "007 ". The min below keeps the count of zeros from going below 0.
  const size_t width = std::max<size_t>(2, std::to_string(count).size());
  return std::string(width - std::min(width, n.size()), '0') + n + " ";
}

// A heading and the names under their numbers, up to the last one written
// (the empty slots after it say nothing).
void AddNames(std::vector<std::string>& lines, const char* heading, const std::vector<std::string>& names) {
  // The search runs from the back, so the distance to rend() is the number of entries up to the
  // last one written. For "a", "", "b", "" it is 3: the gap in the middle keeps its number, the
  // empty end is dropped. If all are empty it is 0 and even the heading is left out.
  auto last = std::find_if(names.rbegin(), names.rend(), [](const std::string& n) { return !n.empty(); });
  const size_t shown = static_cast<size_t>(names.rend() - last);
  if (shown == 0) return;
  lines.push_back(heading);
  for (size_t i = 0; i < shown; ++i) AddWrapped(lines, Numbered(i + 1, names.size()), names[i]);
}

Fields ModuleFields(const modinfo::Info& info) {
  // The module part must be present. ShowFor opens the form for modules and MIDI files only, and
  // Form_Load sends the MIDI files elsewhere.
  const modinfo::TrackerModule& m = *info.module;
  Fields fields = {{"Format", m.format}, {"Title", m.title}};
  // The counts were not read in full here or in the damaged case below, so both return early with
  // a note in their place. A file that is both gets the size note only.
  if (info.headerOnly) {
    fields.push_back({"Note", "Larger than " + MegabytesOf(modinfo::kModuleReadLimit) + ": its header only was read"});
    return fields;
  }
  if (info.damaged) {
    fields.push_back({"Note", "Damaged: libxmp could not read more of it"});
    return fields;
  }
  std::string time = m.durationMs ? PlayingTime(*m.durationMs) : "unknown";
  // The time covers one song only, so a module with several says which one is meant.
  if (m.sequences > 1) time += " (the first of " + std::to_string(m.sequences) + " songs)";
  const Fields counts = {{"Channels", std::to_string(m.channels)}, {"Patterns", std::to_string(m.patterns)}, {"Orders", std::to_string(m.orders)}, {"Instruments", std::to_string(m.instruments)}, {"Samples", std::to_string(m.samples)}, {"Playing time", time}};
  fields.insert(fields.end(), counts.begin(), counts.end());
  return fields;
}

std::vector<std::string> ModuleLines(const modinfo::TrackerModule& m) {
  std::vector<std::string> lines;
  AddNames(lines, "Instruments", m.instrumentNames);
  // Formats without instruments of their own give the samples their names.
  if (m.sampleNames != m.instrumentNames) AddNames(lines, "Samples", m.sampleNames);
  if (!m.comment.empty()) {
    lines.push_back("Message");
    // Without a lead the message has the list's full 60 columns.
    AddWrapped(lines, "", m.comment);
  }
  return lines;
}

std::string Division(int division) {
  // The sign selects the unit, as in the MIDI file format, so the value must arrive as a signed
  // number. For -6360 (0xE728 in 16 bits) the high byte is -25 and the low byte 40, which gives
  // "25 frames a second, 40 ticks a frame".
  if (division > 0) return std::to_string(division) + " ticks per quarter note";
  const int frames = -(static_cast<int16_t>(division) >> 8);
  return std::to_string(frames) + " frames a second, " + std::to_string(division & 0xFF) + " ticks a frame";
}

// The sequence's name: the first track's first track name.
std::string MidiTitle(const modinfo::MidiFile& m) {
  for (const modinfo::MidiText& t : m.texts)
    if (t.track == 0 && t.kind == modinfo::kMidiTrackName) return t.text;
  return "";
}

Fields MidiFields(const modinfo::Info& info) {
  const modinfo::MidiFile& m = *info.midi;
  std::string tracks = std::to_string(m.tracks);
  // The tracks found are what counts; the header's number is added only where it differs.
  if (m.declaredTracks != m.tracks) tracks += " (the header says " + std::to_string(m.declaredTracks) + ")";
  Fields fields = {{"Format", "Standard MIDI file, type " + std::to_string(m.type)},
                   {"Title", MidiTitle(m)},
                   {"Tracks", tracks},
                   {"Division", Division(m.division)}};
  // An unknown time leaves the row out, whereas ModuleFields writes "unknown".
  if (m.durationMs) fields.push_back({"Playing time", PlayingTime(*m.durationMs)});
  // Only one note is shown, and the size note goes first. Unlike for a module, the other fields
  // stay in both cases.
  if (info.headerOnly)
    fields.push_back({"Note", "Larger than " + MegabytesOf(modinfo::kMidiReadLimit) + ": its start only was read"});
  else if (m.damaged)
    fields.push_back({"Note", "Damaged: read as far as it goes"});
  return fields;
}

std::vector<std::string> MidiLines(const modinfo::MidiFile& m) {
  std::vector<std::string> lines;
  for (const modinfo::MidiText& t : m.texts) {
    // Tracks are stored from 0 and shown from 1, so the track whose name is the title appears as
    // "Track 1".
    const std::string track = "Track " + std::to_string(t.track + 1);
    // Texts of other kinds add no line.
    switch (t.kind) {
      case modinfo::kMidiTrackName: AddWrapped(lines, track + " name: ", t.text); break;
      case modinfo::kMidiCopyright: AddWrapped(lines, "Copyright: ", t.text); break;
      case modinfo::kMidiText: AddWrapped(lines, "Text: ", t.text); break;
    }
  }
  if (m.textsLeftOut > 0) lines.push_back("... and " + std::to_string(m.textsLeftOut) + " more texts");
  return lines;
}

std::string NameOf(const std::string& dosPath) {
  // The colon counts as a separator too, so "C:A.MOD" gives "A.MOD" just as "C:\MODS\A.MOD" does.
  const size_t slash = dosPath.find_last_of("\\:");
  return slash == std::string::npos ? dosPath : dosPath.substr(slash + 1);
}

}  // namespace

Modinfo::Modinfo() : Form(Design(), kLayout) {}

void Modinfo::ShowFor(const std::string& dosPath) {
  // The name and the result are set before Show, because Form_Load reads both while the dialog
  // opens.
  fileName_ = NameOf(dosPath);
  info_ = modinfo::Examine(dosPath);
  switch (info_.kind) {
    case modinfo::Kind::Module:
    case modinfo::Kind::Midi: Show(true); break;
    case modinfo::Kind::NotAModule:
      forms::MsgBox(fileName_ + " (" + Bytes(info_.size) + ") is not a module QORM can read.", kTitle);
      break;
    case modinfo::Kind::Unreadable: forms::MsgBox(fileName_ + " cannot be read: " + info_.reason, kTitle); break;
  }
}

void Modinfo::Form_Load() {
  core::CentreForm(*this);
  const bool midi = info_.kind == modinfo::Kind::Midi;
  Fields fields = {{"File", fileName_ + " (" + Bytes(info_.size) + ")"}};
  const Fields more = midi ? MidiFields(info_) : ModuleFields(info_);
  fields.insert(fields.end(), more.begin(), more.end());
  ShowFields(fields);
  // Both helpers return their lines by value, and the loop keeps that temporary list alive until
  // it ends.
  for (const std::string& line : midi ? MidiLines(*info_.midi) : ModuleLines(*info_.module)) List1().AddItem(line);
  // The list can be empty, as for a module without names or message; only then is no line
  // selected.
  if (List1().ListCount() > 0) List1().SetListIndex(0);
}

void Modinfo::ShowFields(const Fields& fields) {
  for (int i = 0; i < kFieldRows; ++i) {
    // Rows beyond the fields are blanked, so nothing remains from a file shown before. Fields
    // beyond kFieldRows would not appear, which matters when adding one.
    const bool used = static_cast<size_t>(i) < fields.size();
    // An ampersand marks an access key in a caption, and names read from files may contain one, so
    // the text goes through LiteralCaption.
    Label2(i).SetCaption(used ? forms::LiteralCaption(fields[static_cast<size_t>(i)].first + ":") : "");
    Label3(i).SetCaption(used ? forms::LiteralCaption(fields[static_cast<size_t>(i)].second) : "");
  }
}

void Modinfo::Command1_Click() { Unload(); }

// Enter closes the dialog from the list too: there is nothing in it to open.
void Modinfo::List1_KeyDown(int& KeyCode, int /*Shift*/) {
  // Other keys keep their code, which leaves moving through the list to the list itself.
  if (KeyCode != term::kKeyReturn) return;
  KeyCode = 0;
  Unload();
}

}  // namespace screens
