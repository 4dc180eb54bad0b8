/*
 * Works out the byte offsets of a record's values and prepares the test that finds record starts.
 * Hub records have fixed offsets, while the other forms are laid out by adding up the sizes of the
 * output items in their order. Offsets count from the record's first byte, and 0 marks an absent
 * position or orientation, which works because a header precedes the first item.
 */
#include "input/record_layout.h"

namespace vantrel {

namespace {

// Bytes each test reads from a record's first byte on.
constexpr std::uint32_t kBinaryTestSpan = 3;
constexpr std::uint32_t kCharacterHeaderTestSpan = 2;
// The last value the hub test reads is the four bytes at 80, so it needs 84 bytes, fewer than the
// whole 112-byte record.
constexpr std::uint32_t kHubTestSpan = 84;

enum class Field { None, Position, Euler, DirectionCosines, Quaternion, Stylus, Sync };

struct ItemField {
  OutputItemCode code;
  std::int32_t size;
  Field field;
};

// Items marked Field::None are not read through the layout, but their sizes still push the later
// items along.
constexpr ItemField kItemFields[] = {
    {ODATA_SPACE, 1, Field::None},
    {ODATA_CRLF, 2, Field::None},
    {ODATA_POS, 12, Field::Position},
    {ODATA_POS_EP, 12, Field::Position},
    {ODATA_ORI, 12, Field::Euler},
    {ODATA_ORI_EP, 12, Field::Euler},
    {ODATA_DIRCOS, 36, Field::DirectionCosines},
    {ODATA_QTRN, 16, Field::Quaternion},
    {ODATA_TIMESTAMP, 4, Field::None},
    {ODATA_FRAMECOUNT, 4, Field::None},
    {ODATA_STYLUS, 4, Field::Stylus},
    {ODATA_EXTSYNC, 4, Field::Sync},
    {ODATA_DIGIO, 4, Field::None},
    {ODATA_WX_STYLUS, 2, Field::Stylus},
};

const ItemField* findItemField(OutputItemCode code) {
  for (const ItemField& item : kItemFields) {
    if (item.code == code) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<std::uint32_t> outputItemSize(OutputItemCode code) {
  const ItemField* item = findItemField(code);
  return item == nullptr ? std::nullopt
                         : std::optional<std::uint32_t>(static_cast<std::uint32_t>(item->size));
}

namespace {

// Fills slot 0 only, as records laid out from items hold one sensor; the caller moves the offset
// on.
void setField(RecordLayout& layout, Field field, std::int32_t offset) {
  switch (field) {
    case Field::None:
      break;
    case Field::Position:
      layout.positionOffset[0] = offset;
      break;
    case Field::Euler:
      layout.orientationOffset[0] = offset;
      layout.hasEuler = 1;
      break;
    case Field::DirectionCosines:
      layout.orientationOffset[0] = offset;
      layout.hasDirectionCosines = 1;
      break;
    case Field::Quaternion:
      layout.orientationOffset[0] = offset;
      layout.hasQuaternion = 1;
      break;
    case Field::Stylus:
      layout.stylusOffset = offset;
      break;
    case Field::Sync:
      layout.syncOffset = offset;
      break;
  }
}

// Three slots of 32 bytes follow a 16-byte header, which gives 16 + 3 * 32 = 112 bytes. Slot 1,
// for example, has its station at 48, its position at 52 and its orientation at 64. The items
// decide only whether the orientation is read as a quaternion or as Euler angles.
void fillHubLayout(RecordLayout& layout, const std::vector<OutputItemCode>& items) {
  layout.recordSize = kHubRecordSize;
  layout.stationMaskOffset = 8;
  layout.stylusOffset = 12;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    layout.stationOffset[slot] = 16 + 32 * slot;
    layout.positionOffset[slot] = 20 + 32 * slot;
    layout.orientationOffset[slot] = 32 + 32 * slot;
  }
  const bool quaternion = hubCarriesQuaternion(items);
  layout.hasQuaternion = quaternion ? 1 : 0;
  layout.hasEuler = quaternion ? 0 : 1;
}

// With ODATA_POS then ODATA_ORI, a binary record has its position at 8, its orientation at 20 and
// a size of 32; with a character header these are 3, 15 and 27. An unlisted item ends the layout,
// since without its size no later offset can be known.
bool fillItemLayout(RecordLayout& layout, const std::vector<OutputItemCode>& items) {
  const bool characterHeader = layout.form == RecordForm::CharacterHeader;
  std::int32_t offset = characterHeader ? 3 : 8;
  layout.stationOffset[0] = characterHeader ? 1 : 2;
  for (OutputItemCode code : items) {
    const ItemField* item = findItemField(code);
    if (item == nullptr) {
      return false;
    }
    setField(layout, item->field, offset);
    offset += item->size;
  }
  layout.recordSize = offset;
  return true;
}

}  // namespace

std::optional<RecordLayout> recordLayoutFor(TrackerCode tracker,
                                            const std::vector<OutputItemCode>& items,
                                            const std::uint8_t* streamBytes) {
  // Zeroing matters: fields that no item sets must read as absent, and hubOffset and scanOffset
  // start at 0.
  RecordLayout layout{};
  layout.trackerCode = tracker;
  layout.form = trackerOf(tracker).form;
  if (layout.form == RecordForm::Hub) {
    fillHubLayout(layout, items);
  } else if (!fillItemLayout(layout, items)) {
    return std::nullopt;
  } else if (!layout.hasPosition() && !layout.hasOrientation()) {
    // Such a record carries nothing to write as a point.
    return std::nullopt;
  }
  layout.streamBytes = streamBytes;
  return layout;
}

RecordStartTest::RecordStartTest(TrackerCode code) {
  const TrackerEntry& tracker = trackerOf(code);
  lastStation_ = tracker.lastStation;
  switch (tracker.form) {
    case RecordForm::Hub:
      kind_ = Kind::Hub;
      span_ = kHubTestSpan;
      break;
    case RecordForm::CharacterHeader:
      kind_ = Kind::CharacterHeader;
      span_ = kCharacterHeaderTestSpan;
      break;
    // A binary tracker without a signature keeps Kind::None, so no position in its stream counts
    // as a record start.
    case RecordForm::Binary:
      if (tracker.signature) {
        kind_ = Kind::Binary;
        span_ = kBinaryTestSpan;
        first_ = static_cast<std::uint8_t>((*tracker.signature)[0]);
        second_ = static_cast<std::uint8_t>((*tracker.signature)[1]);
      }
      break;
  }
}

bool isRecordStartIn(std::span<const std::uint8_t> stream, RecordLayout& layout) {
  const RecordStartTest test(layout.trackerCode);
  if (test.startsAt(stream.data(), static_cast<std::uint32_t>(stream.size()), layout.scanOffset)) {
    return true;
  }
  // On a match the offset stays put, so the caller must step over the record itself. Without one
  // it grows even at the stream's end, so the caller must also bound the loop.
  ++layout.scanOffset;
  return false;
}

}  // namespace vantrel
