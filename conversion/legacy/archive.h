// The saving of a C3D file that the converter built whole, as the documented interface saves
// it: through the converter's read range into a buffered writer.
#pragma once

#include <string>

#include "conversion/legacy/c3d_stream.h"
#include "conversion/saving.h"
#include "files/file_system.h"

namespace vantrel {

// Writes every byte that the converter still has to read, in order; when the converter's
// progress hook stops it, the rest stays unread.
BufferedWriter& copyToArchive(BufferedWriter& archive, C3DStream& converter);

// Saves the converter's readable bytes to `path`, which may not be an input: Done, a
// FileFailure with the system's reason, Stopped when the converter's progress hook stopped it,
// or OutOfMemory. Whatever stood there is replaced only once the whole file is on disk; on
// failure it is untouched, nothing is left behind, and the bytes are readable from the first
// one again.
Outcome saveC3D(C3DStream& converter, FileSystem& files, const std::string& path,
                const IsInput& isInput);

}  // namespace vantrel
