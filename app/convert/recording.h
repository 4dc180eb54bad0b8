// A recording as vantrel-convert processes it, for a conversion or a probe: its stored settings,
// or those that the options name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/convert/convert_command.h"
#include "conversion/c3d_stream.h"
#include "files/file_system.h"
#include "input/detection.h"

namespace vantrel {

// Processes the recording as the options say; the reason on failure. With --detect, a raw
// stream is read with the settings its data suggest, and `detected`, when given, holds what
// detection told.
std::optional<std::string> processRecording(C3DStream& converter, const InputBuffer& input,
                                            const ConvertOptions& options, std::string_view path,
                                            std::optional<Detection>* detected = nullptr);

// Reads the recording at `path` into `input` and processes it into `converter` as the options
// say, telling `progress` how far processing has come; the reason on failure, as the command
// line words it. The converter refers to the bytes of `input` from then on.
std::optional<std::string> openRecording(const ConvertOptions& options, const std::string& path,
                                         FileSystem& files, InputBuffer& input,
                                         C3DStream& converter, const ProgressHook& progress = {},
                                         std::optional<Detection>* detected = nullptr);

// What the options name of the settings that detection would otherwise guess.
KnownSettings knownSettings(const ConvertOptions& options);

// The settings a clear detection read a recording with, and what it assumed, in one line.
std::string detectedText(const Detection& detection);

// Why the input cannot be a recording, when the options leave no doubt.
std::optional<std::string> notARecording(const ConvertOptions& options, std::string_view input);

// The unit the Euler angles were read in, and whether it was given or detected.
std::string angleUnit(const C3DStream& converter, const ConvertOptions& options);

}  // namespace vantrel
