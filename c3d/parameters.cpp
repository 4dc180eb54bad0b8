#include "c3d/parameters.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "c3d/events.h"
#include "c3d/format.h"
#include "c3d/labels.h"
#include "c3d/output_bytes.h"

namespace vantrel {

namespace {

constexpr std::uint8_t kIntelProcessor = 84;
constexpr int kPointGroup = 1;
constexpr int kAnalogGroup = 2;
constexpr int kForcePlatformGroup = 3;
constexpr int kTrialGroup = 4;
constexpr std::size_t kSectionLengthOffset = 2;
constexpr std::size_t kDescriptionWidth = 32;
// UNITS is as wide as the recording's own "in  " and "cm  ".
constexpr std::size_t kUnitsWidth = 4;
// The section's length in blocks is one byte; the section ends in at least one zero byte,
// where readers that look for the end of the records find it.
constexpr std::size_t kMostSectionBytes = 255 * kBlockSize - 1;
// One dimension of an array is one byte.
constexpr std::size_t kMostEntries = 255;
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

// The four descriptions of one sensor's points: origin, then the three axis tips.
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

std::int32_t appendText(std::vector<std::uint8_t>& out, std::string_view text) {
  std::int32_t total = 0;
  for (char c : text) {
    total += appendByte(out, static_cast<std::uint8_t>(c));
  }
  return total;
}

// A locked record's name length is stored negated.
std::int32_t appendRecordStart(std::vector<std::uint8_t>& out, std::string_view name, bool locked,
                               int groupId, std::size_t offsetToNext) {
  const int nameLength = static_cast<int>(name.size());
  std::int32_t total =
      appendByte(out, static_cast<std::uint8_t>(locked ? -nameLength : nameLength));
  total += appendByte(out, static_cast<std::uint8_t>(groupId));
  total += appendText(out, name);
  total += appendWord(out, static_cast<std::uint16_t>(offsetToNext));
  return total;
}

std::int32_t appendDescription(std::vector<std::uint8_t>& out, std::string_view description) {
  return appendByte(out, static_cast<std::uint8_t>(description.size())) +
         appendText(out, description);
}

std::int32_t writeParameterRecord(std::vector<std::uint8_t>& out, std::string_view name, int group,
                                  bool locked, ParameterType type,
                                  const std::vector<std::uint8_t>& dimensions,
                                  std::string_view data, std::string_view description) {
  const std::size_t offsetToNext = kOffsetBytes + kTypeBytes + kDimensionCountBytes +
                                   dimensions.size() + data.size() + descriptionBytes(description);
  std::int32_t total = appendRecordStart(out, name, locked, group, offsetToNext);
  total += appendByte(out, static_cast<std::uint8_t>(type));
  total += appendByte(out, static_cast<std::uint8_t>(dimensions.size()));
  for (std::uint8_t dimension : dimensions) {
    total += appendByte(out, dimension);
  }
  total += appendText(out, data);
  return total + appendDescription(out, description);
}

std::string pointTexts(const Analysis& analysis, const char* const* formats, std::size_t width) {
  std::string texts;
  for (std::uint32_t number : analysis.sensorNumbers) {
    for (int i = 0; i < analysis.pointsPerSensor(); ++i) {
      texts += fixedText(width, formats[i], number);
    }
  }
  return texts;
}

// The name of the `part`-th parameter of a split array: NAME, NAME2, NAME3 and so on.
std::string partName(std::string_view name, std::size_t part) {
  std::string text(name);
  if (part > 0) {
    text.append(std::to_string(part + 1));
  }
  return text;
}

// The symbol as wide as UNITS has always been, or wider when it must be.
std::string unitsText(std::string_view symbol) {
  std::string text(symbol);
  text.resize(std::max(kUnitsWidth, text.size()), ' ');
  return text;
}

// Two 16-bit integers, the low word first: the value's little-endian bytes.
std::int32_t writeWordPair(std::vector<std::uint8_t>& out, std::string_view name, int group,
                           std::uint32_t value, std::string_view description) {
  std::uint8_t data[4];
  storeU32(data, value);
  return writeParameterRecord(out, name, group, kUnlocked, ParameterType::Integer, {2},
                              {reinterpret_cast<const char*>(data), sizeof data}, description);
}

// Readers take the frame count of a long recording from these, since FRAMES is one word.
std::int32_t writeLongFrameRecords(std::vector<std::uint8_t>& out, std::int32_t frameCount) {
  const auto frames = static_cast<float>(frameCount);
  const auto last = static_cast<std::uint32_t>(frameCount);
  std::int32_t total =
      writeParameter(out, "LONG_FRAMES", "Number of tracker frames", kPointGroup, 4, &frames);
  total += writeGroup(out, "TRIAL", "Trial parameters", kTrialGroup);
  total += writeWordPair(out, "ACTUAL_START_FIELD", kTrialGroup, 1, "First frame of the trial");
  total += writeWordPair(out, "ACTUAL_END_FIELD", kTrialGroup, last, "Last frame of the trial");
  return total;
}

}  // namespace

std::int32_t writeGroup(std::vector<std::uint8_t>& out, const char* name, const char* description,
                        int group) {
  const std::string_view text = description;
  const std::size_t offsetToNext = kOffsetBytes + descriptionBytes(text);
  return appendRecordStart(out, name, kUnlocked, groupRecordId(group), offsetToNext) +
         appendDescription(out, text);
}

std::int32_t writeParameter(std::vector<std::uint8_t>& out, const char* name,
                            const char* description, int group, int elementSize,
                            const void* value) {
  const std::string_view data(static_cast<const char*>(value),
                              static_cast<std::size_t>(elementSize));
  return writeParameterRecord(out, name, group, kLocked, numericType(elementSize), {}, data,
                              description);
}

std::int32_t writeEntries(std::vector<std::uint8_t>& out, std::string_view name, int group,
                          ParameterType type, const std::vector<std::uint8_t>& leading,
                          std::string_view data, std::size_t entryBytes,
                          std::string_view description) {
  const std::size_t entries = data.size() / entryBytes;
  std::int32_t total = 0;
  std::size_t part = 0;
  // One parameter even for no entries, so that a reader finds it.
  do {
    const std::size_t first = part * kMostEntries;
    const std::size_t count = std::min(kMostEntries, entries - first);
    std::vector<std::uint8_t> dimensions = leading;
    dimensions.push_back(static_cast<std::uint8_t>(count));
    total += writeParameterRecord(out, partName(name, part), group, kUnlocked, type, dimensions,
                                  data.substr(first * entryBytes, count * entryBytes), description);
    ++part;
  } while (part * kMostEntries < entries);
  return total;
}

std::int32_t writeLabels(std::vector<std::uint8_t>& out, const Analysis& analysis) {
  const std::size_t width = pointLabelWidth(analysis);
  return writeEntries(out, "LABELS", kPointGroup, ParameterType::Character,
                      {static_cast<std::uint8_t>(width)},
                      pointTexts(analysis, kPointLabelFormats, width), width, "Point labels");
}

std::int32_t writeDescriptions(std::vector<std::uint8_t>& out, const Analysis& analysis) {
  return writeEntries(out, "DESCRIPTIONS", kPointGroup, ParameterType::Character,
                      {static_cast<std::uint8_t>(kDescriptionWidth)},
                      pointTexts(analysis, kDescriptionFormats, kDescriptionWidth),
                      kDescriptionWidth, "Point descriptions");
}

std::int32_t writeUnits(std::vector<std::uint8_t>& out, const char* units) {
  const std::string_view text = units;
  return writeParameterRecord(out, "UNITS", kPointGroup, kUnlocked, ParameterType::Character,
                              {static_cast<std::uint8_t>(text.size())}, text,
                              "Distance measurement units");
}

PointUnits recordingPointUnits(const Analysis& analysis) {
  return {analysis.inchUnits ? "in" : "cm", 1.0};
}

ParametersWritten writeParameters(std::vector<std::uint8_t>& out, const Analysis& analysis,
                                  std::int32_t headerSize) {
  return writeParameters(out, analysis, headerSize, recordingPointUnits(analysis));
}

ParametersWritten writeParameters(std::vector<std::uint8_t>& out, const Analysis& analysis,
                                  std::int32_t headerSize, const PointUnits& units) {
  const std::size_t sectionStart = out.size();
  const std::uint16_t points = analysis.pointCount();
  const std::uint16_t frames = wordFrameCount(analysis.frameCount);
  const std::uint16_t dataStart = 0;
  const std::uint16_t none = 0;
  ParametersWritten written{};
  std::int32_t& total = written.size;

  total += appendByte(out, 0);
  total += appendByte(out, 0);
  total += appendByte(out, 0);
  total += appendByte(out, kIntelProcessor);
  total += writeGroup(out, "POINT", "3-D point parameters", kPointGroup);
  total += writeParameter(out, "USED", "Number of points used", kPointGroup, 2, &points);
  total += writeParameter(out, "SCALE", "Point data scale factor", kPointGroup, 4, &kFloatScale);
  total += writeParameter(out, "RATE", "Tracker data rate", kPointGroup, 4, &analysis.frameRate);
  total += writeParameter(out, "FRAMES", "Number of tracker frames", kPointGroup, 2, &frames);
  total += writeLabels(out, analysis);
  total += writeDescriptions(out, analysis);
  total += writeUnits(out, unitsText(units.symbol).c_str());
  written.dataStartValuePos =
      headerSize + total + static_cast<std::int32_t>(scalarDataOffset(kDataStartName));
  total += writeParameter(out, kDataStartName, "First record of tracker data", kPointGroup, 2,
                          &dataStart);
  total += writeGroup(out, "ANALOG", "Analog data parameters", kAnalogGroup);
  total +=
      writeParameter(out, "USED", "Number of analog samples per sensor", kAnalogGroup, 2, &none);
  total += writeGroup(out, "FORCE_PLATFORM", "Force platform parameters", kForcePlatformGroup);
  total +=
      writeParameter(out, "USED", "Number of force platforms used", kForcePlatformGroup, 2, &none);
  int lastGroup = kForcePlatformGroup;
  if (analysis.frameCount > kMaxWordFrames) {
    total += writeLongFrameRecords(out, analysis.frameCount);
    lastGroup = kTrialGroup;
  }
  const auto sectionSoFar = static_cast<std::size_t>(total);
  const EventGroupWritten events = writeEventGroup(
      out, analysis, lastGroup + 1, kMostSectionBytes - std::min(kMostSectionBytes, sectionSoFar));
  total += events.size;
  written.groupEvents = events.events;
  total += padToBlock(out);
  out[sectionStart + kSectionLengthOffset] =
      static_cast<std::uint8_t>(static_cast<std::size_t>(total) / kBlockSize);
  return written;
}

}  // namespace vantrel
