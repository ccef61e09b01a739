#pragma once
// What one DOSBox run is given, built from the drive map and the program's
// command line: the data the loader reads, and QORM's part of the DOSBox
// configuration. Apart from the run itself so they can be checked on their own.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace run {

// The tail as DOS puts it in a program's PSP (its length, at most kMaxDosTail
// bytes, a carriage return) in a block of its own, then the program's DOS path
// ended by a NUL.
std::string loaderData(const std::string& programDosPath, std::string_view tail);

// The card emulated; each of drives mounted from dir/<letter> and the loader's
// directory dir/RUN as spare; every drive's current directory entered (the
// current drive's last); the loader run from spare:\QORMRUN.COM; DOSBox ended.
std::string configText(const std::filesystem::path& dir, const std::vector<char>& drives, char spare);

}  // namespace run
