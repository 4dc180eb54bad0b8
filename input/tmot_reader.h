// Reading the settings stored ahead of the record stream in a .tmot recording.
#pragma once

#include <cstdint>

#include "input/c3d_stream.h"

namespace vantrel {

// File offsets of the settings that a .tmot recording carries.
namespace tmot {
inline constexpr std::uint32_t kSettingsLengthOffset = 28;
inline constexpr std::uint32_t kSettingsOffset = 32;
inline constexpr std::uint32_t kListCountOffset = 32;
inline constexpr std::uint32_t kTrackerCodeOffset = 33;
inline constexpr std::uint32_t kHubItemsOffset = 52;
inline constexpr std::uint32_t kUnitFlagsOffset = 60;
inline constexpr std::uint32_t kShortRateSelectorOffset = 96;
inline constexpr std::uint32_t kRateSelectorOffset = 108;
inline constexpr std::uint32_t kOutputListSize = 80;
inline constexpr int kOutputListEntries = 20;
inline constexpr int kHubListEntries = 24;
inline constexpr std::uint8_t kMetricFlag = 0x04;
inline constexpr std::uint8_t kListEnd = 0xFF;

inline std::uint32_t rateSelectorOffset(TrackerCode code) {
  return trackerOf(code).rateSelectorPlace == RateSelectorPlace::Early ? kShortRateSelectorOffset
                                                                       : kRateSelectorOffset;
}
}  // namespace tmot

// Loads the recording's record stream and settings into the converter. Returns false, leaving
// the converter untouched, when the framing is wrong or a setting lies outside the file.
bool readTmotSettings(C3DStream& converter, const std::uint8_t* file, std::uint64_t size);

// Opens a .tmot recording as its own settings say: reads them, then processes the stream under
// the stored unit and frame rate. False when either step fails; settings that were read stay
// loaded.
bool openWithStoredSettings(C3DStream& converter, const std::uint8_t* file, std::uint64_t size);

}  // namespace vantrel
