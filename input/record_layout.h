// Where each value lies in a record of the raw stream, and the test for a record start.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/bytes.h"
#include "input/catalogue.h"

namespace vantrel {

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
  // The tracker's record form, looked up once so that a walk reads records without a lookup.
  RecordForm form;

  bool hasPosition() const { return positionOffset[0] != 0; }
  bool hasOrientation() const { return orientationOffset[0] != 0; }
};

// The formula that turns a record's orientation into a rotation. A layout that carries several
// orientation kinds uses the first of direction cosines, quaternion and Euler angles.
enum class OrientationForm : std::uint8_t { None, DirectionCosines, Quaternion, Euler };

inline OrientationForm orientationForm(const RecordLayout& layout) {
  if (!layout.hasOrientation()) {
    return OrientationForm::None;
  }
  if (layout.hasDirectionCosines) {
    return OrientationForm::DirectionCosines;
  }
  return layout.hasQuaternion ? OrientationForm::Quaternion : OrientationForm::Euler;
}

inline constexpr std::int32_t kHubRecordSize = 112;
inline constexpr int kSlotCount = 3;

inline bool isCharacterHeaderTracker(TrackerCode code) {
  return trackerOf(code).form == RecordForm::CharacterHeader;
}

// A hub record's orientation is a quaternion when the second output item asks for one, and
// Euler angles otherwise; no other item counts.
inline bool hubCarriesQuaternion(const std::vector<OutputItemCode>& items) {
  return items.size() >= 2 && items[1] == ODATA_QTRN;
}

// The test for a record start of one tracker, looked up once so that a walk applies it to
// every byte position without a call.
class RecordStartTest {
 public:
  explicit RecordStartTest(TrackerCode code);

  // True when a record begins `offset` bytes into the stream. Never reads outside the stream.
  bool startsAt(const std::uint8_t* stream, std::uint32_t length, std::uint32_t offset) const {
    return stream != nullptr && offset <= length && length - offset >= span_ &&
           matches(stream + offset);
  }

 private:
  enum class Kind : std::uint8_t { None, Binary, CharacterHeader, Hub };

  bool matches(const std::uint8_t* p) const {
    switch (kind_) {
      case Kind::Binary:
        return p[0] == first_ && p[1] == second_ && p[2] >= 1 && p[2] <= lastStation_;
      case Kind::CharacterHeader:
        return p[0] == '0' && p[1] >= '1' && p[1] <= '0' + lastStation_;
      case Kind::Hub:
        return loadU32(p) <= 10 && loadU32(p + 8) >= 1 && loadU32(p + 8) <= 7 &&
               loadU32(p + 16) == 0 && loadU32(p + 48) <= 1 &&
               (loadU32(p + 80) == 0 || loadU32(p + 80) == 2);
      case Kind::None:
        break;
    }
    return false;
  }

  Kind kind_ = Kind::None;
  // Bytes the test reads from the record's first byte on.
  std::uint32_t span_ = 0;
  // The signature of a binary record, and the last station number of a binary or character
  // header record.
  std::uint8_t first_ = 0;
  std::uint8_t second_ = 0;
  std::uint8_t lastStation_ = 0;
};

// The layout of the records of `tracker` that carry `items`, over the stream at `streamBytes`;
// nothing when the items name a field that cannot be laid out, or when the records would carry
// neither a position nor an orientation.
// The bytes an output item takes in a binary or character-header record; nothing for an item
// such records cannot hold.
std::optional<std::uint32_t> outputItemSize(OutputItemCode code);

std::optional<RecordLayout> recordLayoutFor(TrackerCode tracker,
                                            const std::vector<OutputItemCode>& items,
                                            const std::uint8_t* streamBytes);

// True when a record of the layout's tracker begins at layout.scanOffset in the stream;
// otherwise moves layout.scanOffset on by one byte and returns false. It applies
// RecordStartTest, which the walks hold once instead of looking the tracker up at each byte.
// Never reads outside the stream.
bool isRecordStartIn(std::span<const std::uint8_t> stream, RecordLayout& layout);

// Bit k set when slot k of the record holds a sensor; records of single-sensor trackers hold
// slot 0 only.
inline std::uint32_t presentSlots(const RecordLayout& layout, const std::uint8_t* record) {
  if (layout.form != RecordForm::Hub) {
    return 1;
  }
  return loadU32(record + layout.stationMaskOffset) & 7u;
}

inline std::uint32_t slotSensorNumber(const RecordLayout& layout, const std::uint8_t* record,
                                      int slot) {
  const std::uint8_t* station = record + layout.stationOffset[slot];
  if (layout.form == RecordForm::Hub) {
    return (loadU32(record + layout.hubOffset) + 1u) * (loadU32(station) + 1u);
  }
  if (layout.form == RecordForm::CharacterHeader) {
    return static_cast<std::uint32_t>(*station - '0');
  }
  return static_cast<std::uint32_t>(static_cast<std::int8_t>(*station));
}

}  // namespace vantrel
