#include "input/record_layout.h"

#include "input/c3d_stream.h"

namespace vantrel {

namespace {

enum class Field { None, Position, Euler, DirectionCosines, Quaternion, Stylus, Sync };

struct ItemField {
  OutputItemCode code;
  std::int32_t size;
  Field field;
};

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

// Records of binary trackers begin with two signature characters and a station byte.
struct BinarySignature {
  TrackerCode code;
  char first;
  char second;
  std::uint8_t lastStation;
};

constexpr BinarySignature kBinarySignatures[] = {
    {kOrvanta, 'Q', 'V', 16},  {kDunmere, 'D', 'Q', 2},  {kHesko, 'H', 'J', 12},
    {kTallowmir, 'T', 'J', 4}, {kDunmereW, 'Z', 'Q', 4},
};

const BinarySignature* findSignature(TrackerCode code) {
  for (const BinarySignature& signature : kBinarySignatures) {
    if (signature.code == code) {
      return &signature;
    }
  }
  return nullptr;
}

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

bool fillItemLayout(RecordLayout& layout, const std::vector<OutputItemCode>& items) {
  const bool characterHeader = isCharacterHeaderTracker(layout.trackerCode);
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

std::optional<std::array<char, 2>> binarySignature(TrackerCode code) {
  const BinarySignature* signature = findSignature(code);
  if (signature == nullptr) {
    return std::nullopt;
  }
  return std::array<char, 2>{signature->first, signature->second};
}

bool C3DStream::buildRecordLayout() {
  RecordLayout layout{};
  layout.trackerCode = trackerCode;
  if (trackerCode == kHubTracker) {
    fillHubLayout(layout, outputItems);
  } else if (!fillItemLayout(layout, outputItems)) {
    return false;
  } else if (!layout.hasPosition() && !layout.hasOrientation()) {
    // Such a record carries nothing to write as a point.
    return false;
  }
  layout.streamBytes = streamBytes;
  recordLayout = layout;
  return true;
}

RecordStartTest::RecordStartTest(TrackerCode code) {
  if (code == kHubTracker) {
    kind_ = Kind::Hub;
    span_ = 84;
  } else if (isCharacterHeaderTracker(code)) {
    kind_ = Kind::CharacterHeader;
    span_ = 2;
  } else if (const BinarySignature* signature = findSignature(code)) {
    kind_ = Kind::Binary;
    span_ = 3;
    first_ = static_cast<std::uint8_t>(signature->first);
    second_ = static_cast<std::uint8_t>(signature->second);
    lastStation_ = signature->lastStation;
  }
}

bool isRecordStart(const C3DStream& converter, RecordLayout& layout) {
  const RecordStartTest test(layout.trackerCode);
  if (test.startsAt(converter.streamBytes, converter.streamLength, layout.scanOffset)) {
    return true;
  }
  ++layout.scanOffset;
  return false;
}

}  // namespace vantrel
