// Reading the settings stored ahead of the record stream in a .tmot recording.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "input/catalogue.h"

namespace vantrel {

// File offsets of the settings that a .tmot recording carries.
namespace tmot {
inline constexpr std::uint32_t kSettingsLengthOffset = 28;
inline constexpr std::uint32_t kSettingsOffset = 32;
// The stream's length follows the settings, and the stream follows its length: a file is this
// many bytes longer than its settings and stream together.
inline constexpr std::uint32_t kStreamLengthBytes = 4;
inline constexpr std::uint32_t kFramingBytes = kSettingsOffset + kStreamLengthBytes;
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

// What a .tmot recording stores: its record stream and the settings it was recorded with.
struct StoredSettings {
  std::span<const std::uint8_t> stream;
  TrackerCode trackerCode;
  std::vector<OutputItemCode> items;
  float frameRate;
  bool inchUnits;
};

// Nothing when the framing is wrong or a setting lies outside the file.
std::optional<StoredSettings> readStoredSettings(const std::uint8_t* file, std::uint64_t size);

}  // namespace vantrel
