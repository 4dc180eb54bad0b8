// A recording as vantrel-convert processes it, for a conversion or a probe: its stored settings,
// or those that the options name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/convert/convert_command.h"
#include "conversion/c3d_stream.h"
#include "files/file_system.h"

namespace vantrel {

// Processes the recording as the options say; the reason on failure.
std::optional<std::string> processRecording(C3DStream& converter, const InputBuffer& input,
                                            const ConvertOptions& options, std::string_view path);

// Why the input cannot be a recording, when the options leave no doubt.
std::optional<std::string> notARecording(const ConvertOptions& options, std::string_view input);

// The unit the Euler angles were read in, and whether it was given or detected.
std::string angleUnit(const C3DStream& converter, const ConvertOptions& options);

}  // namespace vantrel
