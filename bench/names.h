// Benchmark names, shared by the registration and the ratio report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bench/recordings.h"

namespace vantrel::bench {

inline std::string benchName(std::string_view stage, std::int64_t frames) {
  return std::string(stage) + "/" + std::to_string(frames);
}

inline std::string benchName(std::string_view stage, Orientation orientation, std::int64_t frames) {
  return std::string(stage) + "/" + std::string(orientationName(orientation)) + "/" +
         std::to_string(frames);
}

// The stages timed on their own: opening and analysing a recording, writing its C3D file into
// memory, and saving it to disk.
inline constexpr std::string_view kProcessStage = "process";
inline constexpr std::string_view kWriteStage = "writeC3D";
inline constexpr std::string_view kSaveStage = "save";

// The preview's size in the Linux window, in pixels.
inline constexpr double kPreviewWidth = 375;
inline constexpr double kPreviewHeight = 306;

// The text tables timed next to the C3D conversion, by their extension.
inline constexpr std::string_view kTableFormats[] = {"csv", "trc"};

// The window's Convert Several next to vantrel-convert -j 2: so many recordings of so many
// frames each.
inline constexpr std::string_view kWindowBatchStage = "window-batch";
inline constexpr int kBatchRecordings = 20;
inline constexpr std::int64_t kBatchFrames = 10000;
inline constexpr int kBatchJobs = 2;

// Counters that the ratio report reads.
inline constexpr const char* kBytesCounter = "bytes";
// Seconds that plain I/O of the same input and output took next to each conversion.
inline constexpr const char* kPlainCounter = "plain_io_s";
inline constexpr const char* kPeakCounter = "peak_bytes";
inline constexpr const char* kAllowedCounter = "allowed_bytes";
// vantrel-convert's time and peak memory on the same recording, run next to the window's Export.
inline constexpr const char* kCommandLineCounter = "command_line_s";
inline constexpr const char* kCommandLinePeakCounter = "command_line_peak_bytes";

}  // namespace vantrel::bench
