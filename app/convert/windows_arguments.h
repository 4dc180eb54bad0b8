// The arguments of vantrel-convert.exe as Windows users type them: cmd.exe and PowerShell leave
// wildcards to the program, and "/?" asks for the help.
#pragma once

#include <string>
#include <vector>

namespace vantrel {

// "/?" becomes --help. An argument holding '*' or '?' becomes the names it matches, folder
// kept, in name order as Windows compares names; one that matches nothing stays as it is, and
// then fails with its reason, as the C runtime's expansion leaves it.
std::vector<std::string> windowsArguments(const std::vector<std::string>& args);

}  // namespace vantrel
