/*
 * Turns a UTF-8 drawing and a colour layout into a text-mode screen image, and turns such an image
 * back into grids that can be shown as plain or ANSI-coloured text. parseDrawing fills the
 * character grid and parseLayout the attribute grid; encodeImage interleaves the two behind a
 * header, and decodeImage undoes that. The parsers append to the caller's problem list and mostly
 * carry on after a fault, so one run can report many. A grid is complete only when its parser
 * returns true.
 */
#include "mkscreen/image_maker.h"

#include <cstdio>
#include <optional>

#include "platform/terminal/cp437.h"

namespace mkscreen {
namespace {

// Splits text into lines at LF; a CR before the LF is dropped; no empty last
// line for a final LF.
std::vector<std::string_view> splitLines(std::string_view text) {
  // The views point into the caller's text, which must outlive them. Blank lines are kept, so
  // indexes still match line numbers: "a\r\n\nb" gives "a", "" and "b".
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string codePointName(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// The CP437 code for a drawing character; control characters (tabs
// included) are refused, so a drawing never carries one by accident.
std::optional<uint8_t> drawingCode(char32_t cp) {
  // Only the code point is tested here. The pictures CP437 has for its low codes, such as U+263A,
  // lie above this range and still reach the table.
  if (cp < 0x20 || cp == 0x7F) return std::nullopt;
  return term::unicodeToCp437(cp);
}

bool tooManyLines(size_t count, std::vector<Problem>& problems, int firstLine) {
  if (count <= static_cast<size_t>(kRows)) return false;
  problems.push_back({firstLine + kRows + 1, 1,
                      "more than " + std::to_string(kRows) + " lines (" + std::to_string(count) + ")"});
  return true;
}

// Parses a colour number 0..15 from the front of s, skipping blanks first.
std::optional<int> takeColour(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  int value = 0;
  size_t digits = 0;
  // Stopping after three digits keeps value at 999 or less, so a long run of digits cannot
  // overflow it.
  while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9' && digits < 3)
    value = value * 10 + (s[digits++] - '0');
  if (digits == 0 || value > 15) return std::nullopt;
  // The number must end at a blank or at the end of the line, so "7x" is refused, and so is
  // "0007", whose fourth digit is left over.
  if (digits < s.size() && s[digits] != ' ' && s[digits] != '\t') return std::nullopt;
  // What remains is left for the next call: " 14 1" yields 14, then 1.
  s.remove_prefix(digits);
  return value;
}

// Since # opens a comment, it cannot be defined as a legend letter.
bool isIgnorable(std::string_view line) {
  size_t i = line.find_first_not_of(" \t");
  return i == std::string_view::npos || line[i] == '#';
}

}  // namespace

// Success means that this call added no problem; entries already in the list do not count. Short
// rows and missing rows stay blank from the initial fill.
bool parseDrawing(std::string_view utf8, CharGrid& chars, std::vector<Problem>& problems) {
  const size_t before = problems.size();
  chars.fill(' ');
  const auto lines = splitLines(utf8);
  tooManyLines(lines.size(), problems, 0);
  for (size_t row = 0; row < lines.size() && row < static_cast<size_t>(kRows); ++row) {
    const std::string_view line = lines[row];
    const int lineNo = static_cast<int>(row) + 1;
    size_t pos = 0;
    int col = 0;
    while (pos < line.size()) {
      char32_t cp = 0;
      const int length = term::decodeUtf8(line.substr(pos), cp);
      // Columns count characters, not bytes, so a two-byte UTF-8 sequence moves on by one. A bad
      // byte or a character without a code takes a column too, which keeps the rest of the line in
      // place.
      ++col;
      if (length <= 0) {
        problems.push_back({lineNo, col, "invalid UTF-8"});
        // Skip a single byte, so decoding can pick up again at the next valid character.
        ++pos;
        continue;
      }
      pos += static_cast<size_t>(length);
      const auto code = drawingCode(cp);
      if (!code) {
        problems.push_back({lineNo, col, "character " + codePointName(cp) + " has no CP437 code"});
        continue;
      }
      // This has to come before the write below, or a long line would spill into the next row.
      // Leaving the loop gives one such report per line.
      if (col > kCols) {
        problems.push_back({lineNo, col, "line longer than " + std::to_string(kCols) + " characters"});
        break;
      }
      chars[row * kCols + (col - 1)] = *code;
    }
  }
  return problems.size() == before;
}

// Reads legend entries up to a line that is exactly "---", then one letter per cell. If that line
// is missing or no entry is valid, it returns before touching attrs.
bool parseLayout(std::string_view text, AttrGrid& attrs, std::vector<Problem>& problems) {
  const size_t before = problems.size();
  const auto lines = splitLines(text);
  std::array<int, 256> legend;
  // Unused letters are marked -1 because 0 is a valid attribute, black on black.
  legend.fill(-1);
  int firstAttr = -1;
  size_t i = 0;
  for (; i < lines.size() && lines[i] != "---"; ++i) {
    std::string_view line = lines[i];
    if (isIgnorable(line)) continue;
    const int lineNo = static_cast<int>(i) + 1;
    // front() needs a non-empty line; isIgnorable has already skipped the empty ones. An indented
    // entry is refused, as its first character is a blank.
    const auto letter = static_cast<unsigned char>(line.front());
    if (letter < 0x21 || letter > 0x7E) {
      problems.push_back({lineNo, 1, "a legend entry starts with a printable ASCII letter"});
      continue;
    }
    line.remove_prefix(1);
    const auto fg = takeColour(line);
    const auto bg = fg ? takeColour(line) : std::nullopt;
    if (!fg || !bg) {
      problems.push_back({lineNo, 2, "expected \"<letter> <fg 0-15> <bg 0-15>\""});
      continue;
    }
    // The first definition stays in force, so the grid is still checked against it.
    if (legend[letter] >= 0) {
      problems.push_back({lineNo, 1, std::string("letter '") + static_cast<char>(letter) + "' defined twice"});
      continue;
    }
    // Foreground goes in the low four bits and background in the high four: 14 on 1 becomes 0x1E.
    legend[letter] = (*fg & 0x0F) | ((*bg & 0x0F) << 4);
    if (firstAttr < 0) firstAttr = legend[letter];
  }
  if (i == lines.size()) {
    problems.push_back({static_cast<int>(lines.size()), 1, "no \"---\" line after the legend"});
    return false;
  }
  if (firstAttr < 0) {
    problems.push_back({static_cast<int>(i) + 1, 1, "the legend is empty"});
    return false;
  }
  // Cells the grid does not cover take the first valid legend entry.
  attrs.fill(static_cast<uint8_t>(firstAttr));
  const size_t gridStart = i + 1;
  // i is a valid index here, so gridStart is at most lines.size() and the unsigned subtraction
  // cannot wrap.
  const size_t gridLines = lines.size() - gridStart;
  tooManyLines(gridLines, problems, static_cast<int>(gridStart));
  for (size_t row = 0; row < gridLines && row < static_cast<size_t>(kRows); ++row) {
    const std::string_view line = lines[gridStart + row];
    const int lineNo = static_cast<int>(gridStart + row) + 1;
    if (line.size() > static_cast<size_t>(kCols))
      problems.push_back({lineNo, kCols + 1, "line longer than " + std::to_string(kCols) + " letters"});
    // Columns are bytes here, unlike in parseDrawing. Blanks and non-ASCII bytes can never be in
    // the legend, so each one is reported.
    for (size_t col = 0; col < line.size() && col < static_cast<size_t>(kCols); ++col) {
      const auto letter = static_cast<unsigned char>(line[col]);
      if (legend[letter] < 0) {
        problems.push_back({lineNo, static_cast<int>(col) + 1,
                            std::string("letter '") + static_cast<char>(letter) + "' is not in the legend"});
        continue;
      }
      attrs[row * kCols + col] = static_cast<uint8_t>(legend[letter]);
    }
  }
  return problems.size() == before;
}

std::vector<uint8_t> encodeImage(const CharGrid& chars, const AttrGrid& attrs) {
  constexpr uint16_t kSegment = 0xB800;
  constexpr uint16_t kLength = 2 * kCells;
  // Multi-byte header values are stored low byte first, so 0xB800 is written as 00 B8.
  std::vector<uint8_t> out = {0xFD,
                              kSegment & 0xFF, kSegment >> 8,
                              0x00, 0x00,
                              kLength & 0xFF, kLength >> 8};
  out.reserve(kImageSize);
  for (int cell = 0; cell < kCells; ++cell) {
    out.push_back(chars[cell]);
    out.push_back(attrs[cell]);
  }
  return out;
}

// Fills the grids only after all checks pass; on failure they are untouched and fault says why.
// The segment and the two bytes after it are not compared with what encodeImage writes.
bool decodeImage(std::string_view bytes, CharGrid& chars, AttrGrid& attrs, std::string& fault) {
  if (bytes.size() < kHeaderSize) {
    fault = "shorter than the 7-byte header";
    return false;
  }
  // The cast matters where char is signed: 0xFD would then read as -3 and never match.
  if (static_cast<unsigned char>(bytes[0]) != 0xFD) {
    fault = "no 0xFD signature";
    return false;
  }
  const size_t n = static_cast<unsigned char>(bytes[5]) | (static_cast<unsigned char>(bytes[6]) << 8);
  if (n != 2 * kCells) {
    fault = "holds " + std::to_string(n) + " data bytes, not a full screen of " + std::to_string(2 * kCells);
    return false;
  }
  // Only too few bytes are an error; anything after the cell data is ignored.
  if (bytes.size() < kHeaderSize + n) {
    fault = "shorter than its header says";
    return false;
  }
  for (int cell = 0; cell < kCells; ++cell) {
    chars[cell] = static_cast<uint8_t>(bytes[kHeaderSize + 2 * cell]);
    attrs[cell] = static_cast<uint8_t>(bytes[kHeaderSize + 2 * cell + 1]);
  }
  return true;
}

std::string renderText(const CharGrid& chars) {
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) out += term::cp437ToUtf8(chars[row * kCols + col]);
    out += '\n';
  }
  return out;
}

std::string renderAnsi(const CharGrid& chars, const AttrGrid& attrs) {
  // PC colour numbers have red and blue the other way round from ANSI.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string out;
  // No attribute is -1, so the first cell always writes its colours; after that an escape is
  // written only when the attribute changes.
  int last = -1;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const int attr = attrs[row * kCols + col];
      if (attr != last) {
        const int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
        // Colours 8 to 15 use the bright ranges from 90 and 100. Attribute 0x1E, 14 on 1, gives 90
        // + 3 and 40 + 4, hence "93;44".
        out += "\x1b[" + std::to_string((fg < 8 ? 30 : 90) + kAnsi[fg & 7]) + ";" +
               std::to_string((bg < 8 ? 40 : 100) + kAnsi[bg & 7]) + "m";
        last = attr;
      }
      out += term::cp437ToUtf8(chars[row * kCols + col]);
    }
    // Reset before the newline so the background does not run on past the row; clearing last then
    // makes the next row set its colours again.
    out += "\x1b[0m\n";
    last = -1;
  }
  return out;
}

}  // namespace mkscreen
