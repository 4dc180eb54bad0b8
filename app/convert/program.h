// vantrel-convert as a program, the same on every system: its arguments in UTF-8, and the
// results on standard output and standard error.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vantrel {

// Runs the program on `args` (without the program's own name) and returns its exit status.
// `terminal` is standard error when a person watches it, to show progress on, or null.
int runConvertProgram(const std::vector<std::string>& args, std::ostream* terminal);

}  // namespace vantrel
