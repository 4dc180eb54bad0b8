#include <cstring>
#include <string>
#include <string_view>

#include "c3d/format.h"
#include "c3d/labels.h"
#include "input/bytes.h"
#include "input/c3d_stream.h"

namespace vantrel {

namespace {

constexpr std::uint8_t kIntelProcessor = 84;
constexpr std::int8_t kCharacterType = -1;
constexpr std::int8_t kIntegerType = 2;
constexpr int kPointGroup = 1;
constexpr int kAnalogGroup = 2;
constexpr int kForcePlatformGroup = 3;
constexpr int kTrialGroup = 4;
constexpr std::size_t kSectionLengthOffset = 2;
constexpr std::int32_t kDataStartValueOffset = 16;
constexpr std::size_t kLabelWidth = 4;
constexpr std::size_t kDescriptionWidth = 32;

// The four texts of one sensor's points: origin, then the three axis tips.
constexpr const char* kLabelFormats[] = {"S%uO", "S%uX", "S%uY", "S%uZ"};
constexpr const char* kDescriptionFormats[] = {"Sensor %u Origin", "Sensor %u Orientation X",
                                               "Sensor %u Orientation Y",
                                               "Sensor %u Orientation Z"};

}  // namespace

std::int32_t C3DStream::appendText(std::string_view text) {
  std::int32_t total = 0;
  for (char c : text) {
    total += appendByte(static_cast<std::uint8_t>(c));
  }
  return total;
}

std::int32_t C3DStream::appendRecordStart(std::string_view name, int nameLength, int groupId,
                                          int offsetToNext) {
  std::int32_t total = appendByte(static_cast<std::uint8_t>(nameLength));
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
  std::int32_t total = appendRecordStart(name, static_cast<int>(std::strlen(name)), -group,
                                         static_cast<int>(text.size()) + 3);
  return total + appendDescription(text);
}

std::int32_t C3DStream::writeParameter(const char* name, const char* description, int group,
                                       int elementSize, const void* value) {
  const std::string_view text = description;
  const int nameLength = static_cast<int>(std::strlen(name));
  std::int32_t total =
      appendRecordStart(name, -nameLength, group, static_cast<int>(text.size()) + elementSize + 5);
  total += appendByte(static_cast<std::uint8_t>(elementSize));
  total += appendByte(0);
  std::uint8_t bytes[4] = {};
  std::memcpy(bytes, value, static_cast<std::size_t>(elementSize));
  for (int i = 0; i < elementSize; ++i) {
    total += appendByte(bytes[i]);
  }
  return total + appendDescription(text);
}

std::int32_t C3DStream::writeArray(std::string_view name, int group, std::int8_t type,
                                   std::initializer_list<std::uint8_t> dimensions,
                                   std::string_view data, std::string_view description) {
  const int offsetToNext = 2 + 1 + 1 + static_cast<int>(dimensions.size()) +
                           static_cast<int>(data.size()) + 1 + static_cast<int>(description.size());
  std::int32_t total = appendRecordStart(name, static_cast<int>(name.size()), group, offsetToNext);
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
  return writeArray(
      "LABELS", kPointGroup, kCharacterType,
      {static_cast<std::uint8_t>(kLabelWidth), static_cast<std::uint8_t>(pointCount())},
      pointTexts(kLabelFormats, kLabelWidth), "Point labels");
}

std::int32_t C3DStream::writeDescriptions() {
  return writeArray(
      "DESCRIPTIONS", kPointGroup, kCharacterType,
      {static_cast<std::uint8_t>(kDescriptionWidth), static_cast<std::uint8_t>(pointCount())},
      pointTexts(kDescriptionFormats, kDescriptionWidth), "Point descriptions");
}

std::int32_t C3DStream::writeUnits(const char* units) {
  const std::string_view text = units;
  return writeArray("UNITS", kPointGroup, kCharacterType, {static_cast<std::uint8_t>(text.size())},
                    text, "Distance measurement units");
}

// Two 16-bit integers, the low word first: the value's little-endian bytes.
std::int32_t C3DStream::writeWordPair(std::string_view name, int group, std::uint32_t value,
                                      std::string_view description) {
  std::uint8_t data[4];
  storeU32(data, value);
  return writeArray(name, group, kIntegerType, {2},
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
  dataStartValuePos = headerSize + total + kDataStartValueOffset;
  total += writeParameter("DATA_START", "First record of tracker data", kPointGroup, 2, &dataStart);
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
