// vantrel-convert --info: what each recording holds, as a conversion would read it, with nothing
// written; as text, or with --json as one JSON document for scripts.
#pragma once

#include <iosfwd>

#include "app/convert/convert_command.h"
#include "files/file_system.h"

namespace vantrel {

// Returns the exit status: failed when any recording could not be read or processed.
int runProbe(const ConvertOptions& options, FileSystem& files, std::ostream& out,
             std::ostream& err);

}  // namespace vantrel
