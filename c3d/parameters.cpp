#include <string>
#include <string_view>

#include "c3d/format.h"
#include "c3d/labels.h"
#include "input/bytes.h"
#include "input/c3d_stream.h"

namespace vantrel {

namespace {

constexpr std::uint8_t kIntelProcessor = 84;
constexpr int kPointGroup = 1;
constexpr int kAnalogGroup = 2;
constexpr int kForcePlatformGroup = 3;
constexpr int kTrialGroup = 4;
constexpr std::size_t kSectionLengthOffset = 2;
constexpr std::size_t kLabelWidth = 4;
constexpr std::size_t kDescriptionWidth = 32;
constexpr const char* kDataStartName = "DATA_START";

// Scalars are locked, which asks a reader's user to leave them as they are.
constexpr bool kLocked = true;
constexpr bool kUnlocked = false;

// Widths of a record's fields: name length, group id and name, then the offset to the next
// record, which counts from its own first byte; a parameter's type, dimension count,
// dimensions and data follow, then every record's description length and description.
constexpr std::size_t kNameLengthBytes = 1;
constexpr std::size_t kGroupIdBytes = 1;
constexpr std::size_t kOffsetBytes = 2;
constexpr std::size_t kTypeBytes = 1;
constexpr std::size_t kDimensionCountBytes = 1;
constexpr std::size_t kDescriptionLengthBytes = 1;

// The four texts of one sensor's points: origin, then the three axis tips.
constexpr const char* kLabelFormats[] = {"S%uO", "S%uX", "S%uY", "S%uZ"};
constexpr const char* kDescriptionFormats[] = {"Sensor %u Origin", "Sensor %u Orientation X",
                                               "Sensor %u Orientation Y",
                                               "Sensor %u Orientation Z"};

// A group record carries its group number negated, which sets it apart from parameters.
int groupRecordId(int group) {
  return -group;
}

// The format numbers each numeric type by its element size.
ParameterType numericType(int elementSize) {
  return static_cast<ParameterType>(elementSize);
}

std::size_t descriptionBytes(std::string_view description) {
  return kDescriptionLengthBytes + description.size();
}

// Where a scalar parameter's data begin, counted from the record's first byte.
std::size_t scalarDataOffset(std::string_view name) {
  return kNameLengthBytes + kGroupIdBytes + name.size() + kOffsetBytes + kTypeBytes +
         kDimensionCountBytes;
}

}  // namespace

std::int32_t C3DStream::appendText(std::string_view text) {
  std::int32_t total = 0;
  for (char c : text) {
    total += appendByte(static_cast<std::uint8_t>(c));
  }
  return total;
}

// A locked record's name length is stored negated.
std::int32_t C3DStream::appendRecordStart(std::string_view name, bool locked, int groupId,
                                          std::size_t offsetToNext) {
  const int nameLength = static_cast<int>(name.size());
  std::int32_t total = appendByte(static_cast<std::uint8_t>(locked ? -nameLength : nameLength));
  total += appendByte(static_cast<std::uint8_t>(groupId));
  total += appendText(name);
  total += appendWord(static_cast<std::uint16_t>(offsetToNext));
  return total;
}

std::int32_t C3DStream::appendDescription(std::string_view description) {
  return appendByte(static_cast<std::uint8_t>(description.size())) + appendText(description);
}

std::int32_t C3DStream::writeGroup(const char* name, const char* description, int group) {
  const std::string_view text = description;
  const std::size_t offsetToNext = kOffsetBytes + descriptionBytes(text);
  return appendRecordStart(name, kUnlocked, groupRecordId(group), offsetToNext) +
         appendDescription(text);
}

std::int32_t C3DStream::writeParameter(const char* name, const char* description, int group,
                                       int elementSize, const void* value) {
  const std::string_view data(static_cast<const char*>(value),
                              static_cast<std::size_t>(elementSize));
  return writeParameterRecord(name, group, kLocked, numericType(elementSize), {}, data,
                              description);
}

std::int32_t C3DStream::writeParameterRecord(std::string_view name, int group, bool locked,
                                             ParameterType type,
                                             std::initializer_list<std::uint8_t> dimensions,
                                             std::string_view data, std::string_view description) {
  const std::size_t offsetToNext = kOffsetBytes + kTypeBytes + kDimensionCountBytes +
                                   dimensions.size() + data.size() + descriptionBytes(description);
  std::int32_t total = appendRecordStart(name, locked, group, offsetToNext);
  total += appendByte(static_cast<std::uint8_t>(type));
  total += appendByte(static_cast<std::uint8_t>(dimensions.size()));
  for (std::uint8_t dimension : dimensions) {
    total += appendByte(dimension);
  }
  total += appendText(data);
  return total + appendDescription(description);
}

std::string C3DStream::pointTexts(const char* const* formats, std::size_t width) const {
  const int perSensor = recordLayout.hasOrientation() ? 4 : 1;
  std::string texts;
  for (std::uint32_t number : sensorNumbers) {
    for (int i = 0; i < perSensor; ++i) {
      texts += fixedText(width, formats[i], number);
    }
  }
  return texts;
}

std::int32_t C3DStream::writeLabels() {
  return writeParameterRecord(
      "LABELS", kPointGroup, kUnlocked, ParameterType::Character,
      {static_cast<std::uint8_t>(kLabelWidth), static_cast<std::uint8_t>(pointCount())},
      pointTexts(kLabelFormats, kLabelWidth), "Point labels");
}

std::int32_t C3DStream::writeDescriptions() {
  return writeParameterRecord(
      "DESCRIPTIONS", kPointGroup, kUnlocked, ParameterType::Character,
      {static_cast<std::uint8_t>(kDescriptionWidth), static_cast<std::uint8_t>(pointCount())},
      pointTexts(kDescriptionFormats, kDescriptionWidth), "Point descriptions");
}

std::int32_t C3DStream::writeUnits(const char* units) {
  const std::string_view text = units;
  return writeParameterRecord("UNITS", kPointGroup, kUnlocked, ParameterType::Character,
                              {static_cast<std::uint8_t>(text.size())}, text,
                              "Distance measurement units");
}

// Two 16-bit integers, the low word first: the value's little-endian bytes.
std::int32_t C3DStream::writeWordPair(std::string_view name, int group, std::uint32_t value,
                                      std::string_view description) {
  std::uint8_t data[4];
  storeU32(data, value);
  return writeParameterRecord(name, group, kUnlocked, ParameterType::Integer, {2},
                              {reinterpret_cast<const char*>(data), sizeof data}, description);
}

// Readers take the frame count of a long recording from these, since FRAMES is one word.
std::int32_t C3DStream::writeLongFrameRecords() {
  const auto frames = static_cast<float>(frameCount);
  const auto last = static_cast<std::uint32_t>(frameCount);
  std::int32_t total =
      writeParameter("LONG_FRAMES", "Number of tracker frames", kPointGroup, 4, &frames);
  total += writeGroup("TRIAL", "Trial parameters", kTrialGroup);
  total += writeWordPair("ACTUAL_START_FIELD", kTrialGroup, 1, "First frame of the trial");
  total += writeWordPair("ACTUAL_END_FIELD", kTrialGroup, last, "Last frame of the trial");
  return total;
}

std::int32_t C3DStream::writeParameters() {
  const std::size_t sectionStart = outputBytes.size();
  const std::uint16_t points = pointCount();
  const std::uint16_t frames = wordFrameCount(frameCount);
  const std::uint16_t dataStart = 0;
  const std::uint16_t none = 0;

  std::int32_t total = appendByte(0);
  total += appendByte(0);
  total += appendByte(0);
  total += appendByte(kIntelProcessor);
  total += writeGroup("POINT", "3-D point parameters", kPointGroup);
  total += writeParameter("USED", "Number of points used", kPointGroup, 2, &points);
  total += writeParameter("SCALE", "Point data scale factor", kPointGroup, 4, &kFloatScale);
  total += writeParameter("RATE", "Tracker data rate", kPointGroup, 4, &frameRate);
  total += writeParameter("FRAMES", "Number of tracker frames", kPointGroup, 2, &frames);
  total += writeLabels();
  total += writeDescriptions();
  total += writeUnits(inchUnits ? "in  " : "cm  ");
  dataStartValuePos =
      headerSize + total + static_cast<std::int32_t>(scalarDataOffset(kDataStartName));
  total +=
      writeParameter(kDataStartName, "First record of tracker data", kPointGroup, 2, &dataStart);
  total += writeGroup("ANALOG", "Analog data parameters", kAnalogGroup);
  total += writeParameter("USED", "Number of analog samples per sensor", kAnalogGroup, 2, &none);
  total += writeGroup("FORCE_PLATFORM", "Force platform parameters", kForcePlatformGroup);
  total += writeParameter("USED", "Number of force platforms used", kForcePlatformGroup, 2, &none);
  if (frameCount > kMaxWordFrames) {
    total += writeLongFrameRecords();
  }
  total += padToBlock();
  outputBytes[sectionStart + kSectionLengthOffset] = static_cast<std::uint8_t>(total / 512);
  return total;
}

}  // namespace vantrel
