// mkmusic FILE...: writes the demo tune to each FILE, as a module when its
// name ends in .MOD and as a MIDI file when it ends in .MID (either case).
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#include "mkmusic/music_maker.h"

namespace {

std::string upperExtension(const std::string& name) {
  std::size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mkmusic FILE.MOD|FILE.MID...\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const std::string ext = upperExtension(name);
    if (ext != "MOD" && ext != "MID") {
      std::fprintf(stderr, "mkmusic: %s: the name must end in .MOD or .MID\n", name.c_str());
      return 2;
    }
    const std::string bytes = ext == "MOD" ? music::makeMod() : music::makeMidi();
    std::ofstream out(name, std::ios::binary);
    out << bytes;
    out.close();
    if (!out) {
      std::fprintf(stderr, "mkmusic: cannot write %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
