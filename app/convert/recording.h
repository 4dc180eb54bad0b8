// A recording as vantrel-convert reads it, for a conversion or a probe: its stored settings, or
// those that the options name or its data suggest, analysed as every front end analyses one.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/convert/convert_command.h"
#include "files/file_system.h"
#include "input/analysis.h"
#include "input/detection.h"
#include "input/processing.h"

namespace vantrel {

// What opening a recording found: its bytes, the record stream among them, the settings it was
// read with and the analysis, and with --detect what the data suggested.
struct OpenedRecording {
  InputBuffer input;
  std::span<const std::uint8_t> stream;
  Settings settings;
  Analysis analysis;
  std::optional<Detection> detection;
};

// Reads the recording at `path` and analyses it as the options say, telling `progress` how far
// it has come; the reason on failure, as the command line words it. Whatever the outcome,
// `opened` holds what was read and, when detection ran, what it told. The analysis refers to
// the bytes of `opened.input`.
std::optional<std::string> openRecording(const ConvertOptions& options, const std::string& path,
                                         FileSystem& files, OpenedRecording& opened,
                                         const ProgressHook& progress = {});

// What the options name of the settings that detection would otherwise guess.
KnownSettings knownSettings(const ConvertOptions& options);

// The settings a clear detection read a recording with, and what it assumed, in one line.
std::string detectedText(const Detection& detection);

// Why the input cannot be a recording, when the options leave no doubt.
std::optional<std::string> notARecording(const ConvertOptions& options, std::string_view input);

// The unit the Euler angles were read in, and whether it was given or detected.
std::string angleUnit(const Analysis& analysis, const Settings& settings);

}  // namespace vantrel
