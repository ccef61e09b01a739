// mkmusic FILE...: writes the demo tune to each FILE, by its name's ending
// (either case): .MOD a ProTracker module, .S3M a Scream Tracker 3 module,
// .XM a FastTracker 2 module,
// .MID a type 1 MIDI file with its title, copyright and track names.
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
    std::fprintf(stderr, "usage: mkmusic FILE.MOD|FILE.S3M|FILE.XM|FILE.MID...\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const std::string ext = upperExtension(name);
    std::string bytes;
    if (ext == "MOD") bytes = music::makeMod();
    else if (ext == "S3M") bytes = music::makeS3m();
    else if (ext == "XM") bytes = music::makeXm();
    else if (ext == "MID") bytes = music::makeMidiWithTexts();
    else {
      std::fprintf(stderr, "mkmusic: %s: the name must end in .MOD, .S3M, .XM or .MID\n", name.c_str());
      return 2;
    }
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
