#pragma once
// Small helpers shared by the interpreter's files: output on fd 1 (where
// redirection points it), case folding, environment lookup.
#include <optional>
#include <string>
#include <string_view>

namespace shell::detail {

void out(std::string_view text);
void outLine(std::string_view text);  // text and a line end

std::string upper(std::string_view s);
std::string trimBlanks(std::string_view s);
std::string trimLeadingBlanks(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);

// An environment variable by name, case-insensitively (DOS names are).
std::optional<std::string> envLookup(std::string_view name);

}  // namespace shell::detail
