// DIR and its switches: /P (a page at a time), /W (wide), /B (bare names),
// /S (subdirectories too), /A (attributes), /O (order), /L (lower case);
// DIRCMD holds switches given by default.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <unistd.h>

#include "platform/dos/dos.h"
#include "platform/non_copyable.h"
#include "platform/shell/console.h"
#include "platform/shell/files.h"
#include "platform/shell/io.h"
#include "platform/shell/shell.h"

namespace shell {
using namespace detail;

namespace {

// Turns DIR's arguments into a listing. cmdDir joins DIRCMD with the typed text, parses the
// switches, builds the pattern and checks the path before it prints a heading. listDirectory then
// finds, filters, sorts and prints one directory and calls itself for those below, adding up
// totals in a Walk. Listing lines go through one DirOutput, which buffers them, so text written
// directly with out must come before the first buffered line or after a flush to keep its place.
// Ctrl+C travels up as false and ends the listing without totals.
struct DirOptions {
  bool pause = false, wide = false, bare = false, subdirs = false, lower = false;
  bool anyAttrs = false;  // /A given: hidden and system entries take part
  // An entry is listed when it has every bit of require and no bit of forbid; both zero lets all
  // found entries through.
  uint8_t require = 0, forbid = 0;
  std::string order;  // /O's letters ("GN", "-S"), empty for the found order
  // Not empty after the first bad switch; parsing stops there and DIR prints it instead of
  // listing.
  std::string error;
};

uint8_t attrBit(char c) {
  switch (c) {
    case 'D': return dos::kDirectory;
    case 'H': return dos::kHidden;
    case 'S': return dos::kSystem;
    case 'R': return dos::kReadOnly;
    case 'A': return dos::kArchive;
    default: return 0;
  }
}

// A minus applies to the next letter only: "H-S" requires hidden and forbids system. No letters at
// all still sets anyAttrs, so plain /A shows everything.
bool parseAttrs(std::string_view letters, DirOptions& o) {
  o.anyAttrs = true;
  // A later /A replaces an earlier one, for example one from DIRCMD, instead of adding to it.
  o.require = o.forbid = 0;
  bool negate = false;
  for (char c : letters) {
    if (c == '-') {
      negate = true;
      continue;
    }
    uint8_t bit = attrBit(c);
    if (bit == 0) return false;
    (negate ? o.forbid : o.require) |= bit;
    negate = false;
  }
  return true;
}

// Checks the letters alone; a minus may stand anywhere, and an empty list passes and becomes "GN"
// in parseSwitches.
bool validOrder(std::string_view letters) {
  for (char c : letters)
    if (std::string_view("NESDG-").find(c) == std::string_view::npos) return false;
  return true;
}

// The colon is optional, so /O:N and /ON mean the same.
std::string_view afterColon(std::string_view s) {
  if (!s.empty() && s.front() == ':') s.remove_prefix(1);
  return s;
}

// Switches are applied in order, so a later one overrides an earlier one. A leading minus turns a
// switch off: "-W" cancels a "W" before it.
DirOptions parseSwitches(const std::vector<std::string>& switches) {
  DirOptions o;
  for (const std::string& sw : switches) {
    bool off = !sw.empty() && sw[0] == '-';
    std::string_view name = std::string_view(sw).substr(off ? 1 : 0);
    if (name.empty()) {
      o.error = "Invalid switch - /" + sw;
      break;
    }
    char key = name[0];
    std::string_view letters = afterColon(name.substr(1));
    if (key == 'A') {
      if (off) {
        o.anyAttrs = false;
        o.require = o.forbid = 0;
      } else if (!parseAttrs(letters, o)) o.error = "Invalid switch - /" + sw;
    } else if (key == 'O') {
      if (off) o.order.clear();
      else if (validOrder(letters)) o.order = letters.empty() ? "GN" : std::string(letters);
      else o.error = "Invalid switch - /" + sw;
    } else if (name.size() == 1 && std::string_view("PWBSL").find(key) != std::string_view::npos) {
      // clang-format off
      bool* flag = key == 'P' ? &o.pause : key == 'W' ? &o.wide : key == 'B' ? &o.bare
                 : key == 'S' ? &o.subdirs : &o.lower;
      // clang-format on
      *flag = !off;
    } else {
      o.error = "Invalid switch - /" + sw;
    }
    if (!o.error.empty()) break;
  }
  return o;
}

// The DOS pattern DIR lists for its argument: a directory stands for its
// files, a name without an extension for every extension.
std::string dirPattern(std::string arg) {
  // Examples: no argument gives "*.*", "C:" gives "C:*.*", a directory "C:\\DOS" gives
  // "C:\\DOS\\*.*", and "README" gives "README.*". The directory test comes before the extension
  // is added, since a directory's name often has no dot.
  if (arg.empty()) return "*.*";
  char last = arg.back();
  if (last == '\\' || last == ':') return arg + "*.*";
  if (!hasWildcards(arg) && isDirectory(arg)) return arg + "\\*.*";
  if (splitFileArg(arg).name.find('.') == std::string::npos) arg += ".*";
  return arg;
}

struct Listed {
  dos::DirEntry entry;
  // Stays 0 when the time was not needed or could not be read.
  std::time_t mtime = 0;
};

// "." and ".." are whole names, not a dot with an empty base; extOf makes the same exception, so
// the two always agree on the split.
std::string baseOf(const std::string& name) {
  std::size_t dot = name.find('.');
  return name == "." || name == ".." || dot == std::string::npos ? name : name.substr(0, dot);
}

std::string extOf(const std::string& name) {
  std::size_t dot = name.find('.');
  return name == "." || name == ".." || dot == std::string::npos ? "" : name.substr(dot + 1);
}

std::string shownName(const std::string& name, bool lower) {
  if (!lower) return name;
  std::string s = name;
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string stampText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  // Two digits with a leading zero: 7 gives "07".
  auto two = [](int v) { return std::string(1, char('0' + v / 10 % 10)) + char('0' + v % 10); };
  // Twelve-hour clock: hour 0 becomes 12 with "a", hour 13 becomes 1 with "p", and hour 12 stays
  // 12 with "p".
  int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  return two(tm.tm_mon + 1) + "-" + two(tm.tm_mday) + "-" + two(tm.tm_year % 100) + "  " +
         padLeft(std::to_string(hour), 2) + ":" + two(tm.tm_min) + (tm.tm_hour < 12 ? "a" : "p");
}

std::string entryLine(const Listed& l, bool lower) {
  const dos::DirEntry& e = l.entry;
  // Both forms are 13 characters wide, which keeps the date column aligned.
  std::string size = (e.attr & dos::kDirectory) ? "<DIR>        " : padLeft(withThousands(e.size), 13);
  return padRight(shownName(baseOf(e.name), lower), 8) + " " + padRight(shownName(extOf(e.name), lower), 3) +
         " " + size + " " + stampText(l.mtime);
}

std::string totalsLine(uint64_t files, uint64_t bytes) {
  return padLeft(std::to_string(files), 9) + " file(s)" + padLeft(withThousands(bytes), 15) + " bytes";
}

// Compares two entries by /O's letters.
bool ordered(const Listed& a, const Listed& b, std::string_view order) {
  // Serves as the comparison for stable_sort, so equal entries must give false both ways round;
  // they then keep their found order.
  bool reverse = false;
  for (char c : order) {
    if (c == '-') {
      reverse = true;
      continue;
    }
    int cmp = 0;
    const dos::DirEntry &x = a.entry, &y = b.entry;
    switch (c) {
      case 'N': cmp = x.name.compare(y.name); break;
      case 'E': cmp = extOf(x.name).compare(extOf(y.name)); break;
      // clang-format off
      case 'S': cmp = x.size < y.size ? -1 : x.size > y.size ? 1 : 0; break;
      case 'D': cmp = a.mtime < b.mtime ? -1 : a.mtime > b.mtime ? 1 : 0; break;
      // clang-format on
      case 'G': {
        bool dx = x.attr & dos::kDirectory, dy = y.attr & dos::kDirectory;
        // clang-format off
        cmp = dx == dy ? 0 : dx ? -1 : 1;
        // clang-format on
        break;
      }
      default: break;
    }
    // The sign applies to one letter and is then dropped. With "-S", sizes 100 and 200 compare as
    // -1, turned to 1, so the larger file comes first; in "-SN" the names still run upwards.
    if (reverse) cmp = -cmp;
    reverse = false;
    if (cmp != 0) return cmp < 0;
  }
  return false;
}

// Lines out, a page at a time with /P; gathered into large writes, since a
// listing may have a hundred thousand lines.
class DirOutput : platform::NonCopyable {
 public:
  // Two rows fewer than the terminal has: with 25 rows the pause comes at the 23rd line.
  explicit DirOutput(bool pause) : pause_(pause), page_(terminalRows(STDOUT_FILENO) - 2) {}
  // Writes whatever is still gathered, such as the last totals, when cmdDir returns.
  ~DirOutput() { flush(); }
  void setDirectory(const std::string& dir) { dir_ = dir; }
  void flush() {
    out(pending_);
    pending_.clear();
  }
  void line(const std::string& text) {
    pending_ += text;
    pending_ += kCrLf;
    if (pending_.size() >= 64 * 1024) flush();
    // Lines are counted only with /P, because the test stops at the first part otherwise.
    if (!pause_ || ++lines_ < page_) return;
    // The page must be on the screen before the question, which bypasses the buffer.
    flush();
    lines_ = 0;
    out("Press any key to continue . . .");
    std::optional<unsigned char> key = readKey();
    if (key && *key == kCtrlC) out("^C");
    out(kCrLf);
    // After Ctrl+C no heading follows; the flag stays set and listDirectory sees it at its next
    // check.
    if (!interrupted()) {
      out(kCrLf);
      // Goes through line itself, so the heading counts as the first line of the new page.
      line("(continuing " + dir_ + ")");
    }
  }

 private:
  bool pause_;
  int page_;
  int lines_ = 0;
  std::string dir_;
  std::string pending_;
};

// Shared by all levels of the recursion. It holds references, so the options and the output in
// cmdDir must outlive it.
struct Walk {
  const DirOptions& o;
  DirOutput& output;
  std::string name;  // the pattern's last part
  uint64_t files = 0, bytes = 0;
  // Set once any directory had a matching entry; if it is still false at the end, DIR reports that
  // no file was found.
  bool any = false;
};

void listWide(const std::vector<Listed>& entries, Walk& w) {
  std::string row;
  int column = 0;
  for (const Listed& l : entries) {
    std::string n = shownName(l.entry.name, w.o.lower);
    if (l.entry.attr & dos::kDirectory) n = "[" + n + "]";
    // Padding is added just before the next name, so rows carry none at their end. The third name
    // starts at position 32, and five columns of 16 fill 80.
    if (column > 0) row = padRight(row, static_cast<std::size_t>(column) * 16);
    row += n;
    if (++column == 5) {
      w.output.line(row);
      row.clear();
      column = 0;
    }
  }
  // The last row has fewer than five names; a full one was already written and reset column to 0.
  if (column > 0) w.output.line(row);
}

// Lists one directory (and, with /S, those below it); false when Ctrl+C stopped it.
bool listDirectory(const std::string& dir, Walk& w) {
  if (interrupted()) return false;
  // A root such as "C:\\" already ends in a backslash and must not get a second one.
  std::string prefix = dir.back() == '\\' ? dir : dir + "\\";
  // Hidden and system entries are asked for only with /A; the filter below then narrows the
  // result.
  uint8_t mask = dos::kDirectory | (w.o.anyAttrs ? dos::kHidden | dos::kSystem : 0);
  // Bare names need no sizes, times or read-only bits unless /O or /A asks.
  bool sizes = !w.o.bare || w.o.order.find('S') != std::string::npos ||
               ((w.o.require | w.o.forbid) & (dos::kReadOnly | dos::kArchive)) != 0;
  // Times cost a stat call for each entry, so a bare listing skips them unless it is sorted by
  // date.
  bool times = !w.o.bare || w.o.order.find('D') != std::string::npos;
  std::vector<dos::DirEntry> found;
  if (sizes) dos::find(prefix + w.name, mask, found);
  else dos::findBrief(prefix + w.name, mask, found);
  std::vector<Listed> entries;
  for (dos::DirEntry& e : found) {
    if ((e.attr & w.o.require) != w.o.require || (e.attr & w.o.forbid) != 0) continue;
    if (w.o.bare && (e.name == "." || e.name == "..")) continue;
    struct stat st {};
    // Read before the entry is moved into the list, since hostPath goes with it.
    std::time_t mtime = times && stat(e.hostPath.c_str(), &st) == 0 ? st.st_mtime : 0;
    entries.push_back({std::move(e), mtime});
  }
  if (!w.o.order.empty())
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Listed& a, const Listed& b) { return ordered(a, b, w.o.order); });

  if (!entries.empty()) {
    w.any = true;
    w.output.setDirectory(dir);
    if (!w.o.bare && w.o.subdirs) {
      w.output.line(" Directory of " + dir);
      w.output.line("");
    }
    // This directory's own sums; directories are not counted as files and add no bytes.
    uint64_t files = 0, bytes = 0;
    for (const Listed& l : entries)
      if (!(l.entry.attr & dos::kDirectory)) {
        ++files;
        bytes += l.entry.size;
      }
    if (w.o.bare) {
      // With /S there are no headings between directories, so each bare line carries its full
      // path.
      for (const Listed& l : entries)
        w.output.line(shownName(w.o.subdirs ? prefix + l.entry.name : l.entry.name, w.o.lower));
    } else if (w.o.wide) {
      listWide(entries, w);
    } else {
      for (const Listed& l : entries) {
        if (interrupted()) return false;
        w.output.line(entryLine(l, w.o.lower));
      }
    }
    if (!w.o.bare) w.output.line(totalsLine(files, bytes));
    if (!w.o.bare && w.o.subdirs) w.output.line("");
    w.files += files;
    w.bytes += bytes;
  }
  if (!w.o.subdirs) return !interrupted();

  std::vector<dos::DirEntry> subdirs;
  // A second search, for all names: with a pattern such as *.TXT the first one would not find the
  // directories to walk into.
  dos::find(prefix + "*.*", dos::kDirectory | (w.o.anyAttrs ? dos::kHidden | dos::kSystem : 0), subdirs);
  for (const dos::DirEntry& d : subdirs) {
    // A linked directory is not walked into: it may lead back up or out.
    if (!(d.attr & dos::kDirectory) || d.name == "." || d.name == ".." || d.isLink) continue;
    // One stop ends every level above as well.
    if (!listDirectory(prefix + d.name, w)) return false;
  }
  return true;
}

}  // namespace

void Interpreter::cmdDir(std::string_view rest) {
  // DIRCMD comes first, so typed switches are parsed later and win over it.
  std::string args = envLookup("DIRCMD").value_or("") + " " + std::string(rest);
  Words w = splitArgs(args);
  DirOptions o = parseSwitches(w.switches);
  if (!o.error.empty()) {
    outLine(o.error);
    return;
  }
  if (w.words.size() > 1) {
    outLine("Too many parameters - " + w.words[1]);
    return;
  }
  std::string pattern = dirPattern(w.words.empty() ? "" : w.words[0]);
  std::size_t matches = 0;  // only whether the directory can be searched
  // Separates a path that cannot be searched from one without matches: the first is reported here,
  // before any heading, the second after the walk.
  dos::Status st = dos::count(pattern, dos::kDirectory, matches);
  std::optional<std::string> full = dos::fullPath(pattern);
  if (!st.ok() || !full) {
    outLine(st.code == dos::kInvalidDrive ? "Invalid drive specification" : "Path not found");
    return;
  }
  // Splits the full path at its last backslash: "C:\\DOS\\*.TXT" gives the directory "C:\\DOS" and
  // the name "*.TXT".
  std::size_t cut = full->find_last_of('\\');
  std::string dir = full->substr(0, cut);
  // For "C:\\*.*" the cut leaves "C:", which needs its backslash back to mean the root.
  if (dir.size() == 2) dir += '\\';
  char drive = (*full)[0];
  if (!o.bare) {
    out(kCrLf);
    outLine(std::string(" Volume in drive ") + drive + " has no label");
    outLine(" Volume Serial Number is " + volumeSerial(drive));
    // With /S each directory that has matches prints its own heading in listDirectory.
    if (!o.subdirs) {
      outLine(" Directory of " + dir);
      out(kCrLf);
    }
  }
  DirOutput output(o.pause);
  Walk walk{o, output, full->substr(cut + 1)};
  bool finished = listDirectory(dir, walk);
  // Needed before outLine writes directly below, and it also shows the lines gathered before a
  // Ctrl+C.
  output.flush();
  if (!finished) return;
  if (!walk.any) {
    outLine("File not found");
    return;
  }
  if (o.bare) return;
  if (o.subdirs) {
    output.line("Total files listed:");
    output.line(totalsLine(walk.files, walk.bytes));
  }
  // Still goes through output, so /P counts it too; the destructor writes it out.
  output.line(padLeft(withThousands(bytesFree(drive)), 32) + " bytes free");
}

}  // namespace shell
