#pragma once
// DOS programs run in DOSBox: every ready drive of the drive map mounted at its
// own letter, the DOS current directories set, the sound card emulated, and
// DOSBox ended when the program ends. The program gets its command tail
// exactly, through a tiny loader of our own (DOSBox's shell would trim it).
//
// The binary is QORM_DOSBOX or `dosbox` on PATH; QORM_DOSBOX_CONF may name a
// configuration file of the user's, which QORM's own settings override. The
// configuration and the loader live in a private temporary directory that is
// removed afterwards; DOSBox gets an argument vector, never a host shell line.
#include <optional>
#include <string>
#include <string_view>

namespace shell::dosbox {

// Runs the DOS program (its full DOS path) with the command tail as DOS passes
// it (leading blank kept). Nothing when it ran; otherwise the one line that
// says why it could not.
std::optional<std::string> run(const std::string& programDosPath, std::string_view tail);

// The longest command tail DOS can hand a program; longer ones are cut.
constexpr std::size_t kMaxTail = 126;

}  // namespace shell::dosbox
