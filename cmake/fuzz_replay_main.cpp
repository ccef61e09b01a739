// Replay driver for fuzz targets built without libFuzzer: runs every file named
// on the command line, then a fixed number of pseudo-random inputs (mutations of
// the seeds and plain noise; -runs=N sets how many, as libFuzzer's option
// does). A crash or sanitizer report fails the test.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  std::vector<std::string> seeds;
  int rounds = 20000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("-runs=", 0) == 0) {
      rounds = std::stoi(arg.substr(6));
      continue;
    }
    std::ifstream in(argv[i], std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  seeds.emplace_back();
  for (const auto& s : seeds)
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());

  std::mt19937 rng(12345);
  for (int round = 0; round < rounds; ++round) {
    std::string input = seeds[rng() % seeds.size()];
    int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      size_t pos = input.empty() ? 0 : rng() % (input.size() + 1);
      switch (rng() % 3) {
        case 0: input.insert(input.begin() + static_cast<long>(pos), static_cast<char>(rng())); break;
        case 1: if (pos < input.size()) input[pos] = static_cast<char>(rng()); break;
        default: if (pos < input.size()) input.erase(pos, 1 + rng() % 4); break;
      }
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
  return 0;
}
