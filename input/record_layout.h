// Where each value lies in a record of the raw stream, and the test for a record start.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "input/bytes.h"
#include "input/catalogue.h"

namespace vantrel {

class C3DStream;

struct RecordLayout {
  TrackerCode trackerCode;
  const std::uint8_t* streamBytes;
  std::int32_t recordSize;
  // Walk position from the start of the stream. Unsigned so that streams past 2 GiB walk safely.
  std::uint32_t scanOffset;
  std::int32_t hubOffset;
  std::int32_t stationMaskOffset;
  std::int32_t stylusOffset;
  std::int32_t syncOffset;
  std::int32_t stationOffset[3];
  std::int32_t positionOffset[3];
  std::int32_t orientationOffset[3];
  std::uint8_t hasQuaternion;
  std::uint8_t hasEuler;
  std::uint8_t hasDirectionCosines;
  std::uint8_t spare;

  bool hasPosition() const { return positionOffset[0] != 0; }
  bool hasOrientation() const { return orientationOffset[0] != 0; }
};

inline constexpr TrackerCode kHubTracker = 6;
inline constexpr std::int32_t kHubRecordSize = 112;
inline constexpr int kSlotCount = 3;

inline bool isCharacterHeaderTracker(TrackerCode code) {
  return code == 7 || code == 8;
}

// The frame rate processing ends with: trackers 7 and 8 share 120 Hz among their sensors.
inline float processedFrameRate(TrackerCode code, float givenRate, int sensorCount) {
  return isCharacterHeaderTracker(code) ? static_cast<float>(120.0 / sensorCount) : givenRate;
}

// The two characters that begin a binary record of this tracker, or nothing when the tracker
// has no binary records.
std::optional<std::array<char, 2>> binarySignature(TrackerCode code);

// Bytes an item takes in a binary or character-header record; -1 for an item that cannot be
// laid out.
std::int32_t outputItemSize(OutputItemCode code);

// True when a record of the layout's tracker begins at layout.scanOffset. Otherwise moves
// layout.scanOffset on by one byte and returns false. Never reads outside the stream.
bool isRecordStart(const C3DStream& converter, RecordLayout& layout);

// Bit k set when slot k of the record holds a sensor; records of single-sensor trackers hold
// slot 0 only.
inline std::uint32_t presentSlots(const RecordLayout& layout, const std::uint8_t* record) {
  if (layout.trackerCode != kHubTracker) {
    return 1;
  }
  return loadU32(record + layout.stationMaskOffset) & 7u;
}

inline std::uint32_t slotSensorNumber(const RecordLayout& layout, const std::uint8_t* record,
                                      int slot) {
  const std::uint8_t* station = record + layout.stationOffset[slot];
  if (layout.trackerCode == kHubTracker) {
    return (loadU32(record + layout.hubOffset) + 1u) * (loadU32(station) + 1u);
  }
  if (isCharacterHeaderTracker(layout.trackerCode)) {
    return static_cast<std::uint32_t>(*station - '0');
  }
  return static_cast<std::uint32_t>(static_cast<std::int8_t>(*station));
}

}  // namespace vantrel
