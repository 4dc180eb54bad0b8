// Parts of a file path, as Open and the command line look at them.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// The name after the folder, extension included.
std::string_view fileNameOf(std::string_view path);

// The text after the file name's last '.', without the dot; empty when there is none.
std::string_view extensionOf(std::string_view path);

// The name as a one-line message can show it: control characters are written as escapes
// (\n, \t, \x1b), so a name never breaks a line or drives the terminal.
std::string printableName(std::string_view name);

// The printable name in single quotes, as messages quote a file.
std::string quotedName(std::string_view name);

}  // namespace vantrel
