// mkscreen: makes a ScreenImage file from a drawing and a colour layout, or
// shows one.
//
//   mkscreen DRAWING.txt LAYOUT.col OUT.DAT   make an image
//   mkscreen --show IMAGE                     print it with colours
//   mkscreen --text IMAGE                     print its characters only
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "mkscreen/image_maker.h"

namespace {

// Replaces out with the file's exact bytes; binary mode keeps line ends and image bytes
// untranslated. An empty file sets failbit on buffer, not on in, so it counts as read and gives an
// empty string.
bool readWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = buffer.str();
  return !in.bad();
}

void report(const std::string& file, const std::vector<mkscreen::Problem>& problems) {
  for (const auto& p : problems)
    std::cerr << file << ":" << p.line << ":" << p.column << ": " << p.message << "\n";
}

// Returns 2, which keeps a wrong command line apart from the 1 that the file and input faults
// return.
int usage() {
  std::cerr << "usage: mkscreen DRAWING LAYOUT OUTPUT\n"
               "       mkscreen --show IMAGE | --text IMAGE\n";
  return 2;
}

int make(const std::string& drawingPath, const std::string& layoutPath, const std::string& outPath) {
  std::string drawing, layout;
  if (!readWhole(drawingPath, drawing)) {
    std::cerr << "mkscreen: cannot read " << drawingPath << "\n";
    return 1;
  }
  if (!readWhole(layoutPath, layout)) {
    std::cerr << "mkscreen: cannot read " << layoutPath << "\n";
    return 1;
  }
  mkscreen::CharGrid chars;
  mkscreen::AttrGrid attrs;
  std::vector<mkscreen::Problem> drawingProblems, layoutProblems;
  // Both parsers run before either result is tested, so one run reports the faults of both files.
  // The return below must stay ahead of the ofstream, whose trunc would empty an existing output
  // file.
  const bool drawingOk = mkscreen::parseDrawing(drawing, chars, drawingProblems);
  const bool layoutOk = mkscreen::parseLayout(layout, attrs, layoutProblems);
  report(drawingPath, drawingProblems);
  report(layoutPath, layoutProblems);
  if (!drawingOk || !layoutOk) return 1;

  const auto image = mkscreen::encodeImage(chars, attrs);
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  // Closing flushes the buffered bytes, so the test after it also catches a write that fails only
  // at that point, as well as a failed open.
  out.close();
  if (!out) {
    std::cerr << "mkscreen: cannot write " << outPath << "\n";
    return 1;
  }
  return 0;
}

int show(const std::string& imagePath, bool colours) {
  std::string bytes;
  if (!readWhole(imagePath, bytes)) {
    std::cerr << "mkscreen: cannot read " << imagePath << "\n";
    return 1;
  }
  mkscreen::CharGrid chars;
  mkscreen::AttrGrid attrs;
  std::string fault;
  if (!mkscreen::decodeImage(bytes, chars, attrs, fault)) {
    std::cerr << imagePath << ": " << fault << "\n";
    return 1;
  }
  std::cout << (colours ? mkscreen::renderAnsi(chars, attrs) : mkscreen::renderText(chars));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && (args[0] == "--show" || args[0] == "--text")) return show(args[1], args[0] == "--show");
  // rfind with position 0 can match only at the start, so this is a prefix test: "--show a b" gets
  // the usage text instead of being taken for a drawing named "--show".
  if (args.size() == 3 && args[0].rfind("--", 0) != 0) return make(args[0], args[1], args[2]);
  return usage();
}
