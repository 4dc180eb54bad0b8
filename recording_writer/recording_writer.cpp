/*
 * Turns samples into raw bytes in a tracker's record layout and wraps such bytes in a TMOT file. A
 * RecordingWriter appends to one growing stream; record and hubRecord each add a record and
 * advance the shared records_ counter, so the order of calls is the order in the stream. The turn
 * functions supply orientation values for samples, and wrapTmot puts a header and settings block
 * ahead of a finished stream.
 */
#include "recording_writer/recording_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/bytes.h"
#include "input/record_layout.h"
#include "input/tmot_reader.h"

namespace vantrel {

namespace {

// Writes the items from `at` on, then an end entry when there is room for one.
void storeList(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t capacity,
               const std::vector<OutputItemCode>& items) {
  // Items past the capacity are dropped, and a list that fills it gets no end entry. The caller
  // must have sized `bytes` already, as nothing grows here.
  const std::size_t taken = std::min(items.size(), capacity);
  for (std::size_t i = 0; i < taken; ++i) {
    storeU32(&bytes[at + 4 * i], static_cast<std::uint32_t>(items[i]));
  }
  if (taken < capacity) {
    storeU32(&bytes[at + 4 * taken], tmot::kListEnd);
  }
}

}  // namespace

RecordingWriter::RecordingWriter(TrackerCode tracker, std::vector<OutputItemCode> items)
    : tracker_(tracker), items_(std::move(items)) {}

void RecordingWriter::putFloats(const float* values, int count) {
  for (int i = 0; i < count; ++i) {
    pushFloat(stream_, values[i]);
  }
}

// Nothing is converted: angles, quaternion and cosines all read the same orientation array, so the
// sample must already hold the form the item names. Codes without a case add no bytes.
void RecordingWriter::putItem(OutputItemCode item, const Sample& sample) {
  switch (item) {
    case ODATA_SPACE:
      stream_.push_back(' ');
      break;
    case ODATA_CRLF:
      stream_.push_back('\r');
      stream_.push_back('\n');
      break;
    case ODATA_POS:
    case ODATA_POS_EP:
      putFloats(sample.position.data(), 3);
      break;
    case ODATA_ORI:
    case ODATA_ORI_EP:
      putFloats(sample.orientation.data(), 3);
      break;
    case ODATA_DIRCOS:
      putFloats(sample.orientation.data(), 9);
      break;
    case ODATA_QTRN:
      putFloats(sample.orientation.data(), 4);
      break;
    case ODATA_TIMESTAMP:
    case ODATA_FRAMECOUNT:
      // Both items carry the number of records written before this one, so samples the caller
      // skips leave no gap in the count.
      pushU32(stream_, records_);
      break;
    case ODATA_DIGIO:
      pushU32(stream_, 0);
      break;
    case ODATA_STYLUS:
      pushU32(stream_, static_cast<std::uint32_t>(sample.stylus));
      break;
    case ODATA_EXTSYNC:
      pushU32(stream_, static_cast<std::uint32_t>(sample.sync));
      break;
    case ODATA_WX_STYLUS:
      if (isCharacterHeaderTracker(tracker_)) {
        stream_.push_back(' ');
        // A single digit, so this holds for stylus values 0 to 9; both branches add two bytes.
        stream_.push_back(static_cast<std::uint8_t>('0' + sample.stylus));
      } else {
        pushU16(stream_, static_cast<std::uint16_t>(sample.stylus));
      }
      break;
    default:
      break;
  }
}

RecordingWriter& RecordingWriter::record(const Sample& sample) {
  // The header is 3 bytes here and 8 in the other branch, where position, angles and CRLF then
  // make 8 + 12 + 12 + 2 = 34 bytes.
  if (isCharacterHeaderTracker(tracker_)) {
    stream_.push_back('0');
    stream_.push_back(static_cast<std::uint8_t>('0' + sample.station));
    stream_.push_back(' ');
  } else {
    const std::array<char, 2> signature =
        trackerOf(tracker_).signature.value_or(std::array{'?', '?'});
    stream_.push_back(static_cast<std::uint8_t>(signature[0]));
    stream_.push_back(static_cast<std::uint8_t>(signature[1]));
    stream_.push_back(static_cast<std::uint8_t>(sample.station));
    stream_.insert(stream_.end(), 5, 0);
  }
  for (OutputItemCode item : items_) {
    putItem(item, sample);
  }
  ++records_;
  return *this;
}

RecordingWriter& RecordingWriter::hubRecord(std::uint32_t hub, std::int32_t stylus,
                                            const std::array<std::optional<Sample>, 3>& slots) {
  std::uint32_t mask = 0;
  for (std::size_t k = 0; k < slots.size(); ++k) {
    // Bit k stands for slot k: slots 0 and 2 filled give 1 + 4 = 5.
    mask |= slots[k] ? 1u << k : 0u;
  }
  const bool quaternion = hubCarriesQuaternion(items_);
  pushU32(stream_, hub);
  pushU32(stream_, records_);
  pushU32(stream_, mask);
  pushU32(stream_, static_cast<std::uint32_t>(stylus));
  // Filled or not, each slot takes eight words, which keeps the record at 4 + 3 * 8 = 28 words.
  for (std::size_t k = 0; k < slots.size(); ++k) {
    // An absent slot carries station word 0, which keeps the record recognisable.
    const Sample sample = slots[k].value_or(Sample{.station = 0});
    pushU32(stream_, sample.station);
    putFloats(sample.position.data(), 3);
    putFloats(sample.orientation.data(), quaternion ? 4 : 3);
    // Pads three angles to the width of a quaternion.
    if (!quaternion) {
      pushU32(stream_, 0);
    }
  }
  ++records_;
  return *this;
}

// records_ stays as it is, so the counts in the records on either side remain consecutive.
RecordingWriter& RecordingWriter::rubbish(std::string_view bytes) {
  stream_.insert(stream_.end(), bytes.begin(), bytes.end());
  return *this;
}

// Row by row, the matrix that turns by r about x, then e about y, then a about z, in radians. A
// quarter turn in a alone gives 0, -1, 0, 1, 0, 0, 0, 0, 1, up to rounding.
std::array<double, 9> turnCosines(double a, double e, double r) {
  const double sa = std::sin(a), ca = std::cos(a), se = std::sin(e), ce = std::cos(e);
  const double sr = std::sin(r), cr = std::cos(r);
  return {ca * ce,
          ca * se * sr - sa * cr,
          sa * sr + ca * se * cr,
          sa * ce,
          ca * cr + sa * se * sr,
          sa * se * cr - ca * sr,
          -se,
          ce * sr,
          ce * cr};
}

// The same turn as turnCosines, scalar part first and of unit length by construction. Zero angles
// give 1, 0, 0, 0.
std::array<double, 4> turnQuaternion(double a, double e, double r) {
  const double sa = std::sin(a / 2), ca = std::cos(a / 2), se = std::sin(e / 2);
  const double ce = std::cos(e / 2), sr = std::sin(r / 2), cr = std::cos(r / 2);
  return {ca * ce * cr + sa * se * sr, ca * ce * sr - sa * se * cr, ca * se * cr + sa * ce * sr,
          sa * ce * cr - ca * se * sr};
}

std::vector<std::uint8_t> wrapTmot(const TmotSettings& settings,
                                   const std::vector<std::uint8_t>& stream) {
  using namespace tmot;
  const std::uint32_t listsLength = kOutputListSize * settings.listCount;
  // Long enough for every fixed field, the hub tracker's list and the output lists.
  const std::uint32_t settingsLength = std::max({settings.settingsLength, 120u, 80 + listsLength});
  // The 36 has to cover the bytes ahead of the settings block and the four-byte stream length
  // after it. Fields not set below stay 0.
  std::vector<std::uint8_t> file(36 + settingsLength, 0);
  const char title[] = "Vantrel tracker recording";
  std::memcpy(file.data(), title, sizeof title - 1);
  storeU32(&file[kSettingsLengthOffset], settingsLength);
  file[kListCountOffset] = settings.listCount;
  file[kTrackerCodeOffset] = settings.tracker;
  const auto tracker = static_cast<TrackerCode>(settings.tracker);
  const std::size_t blockEnd = kSettingsOffset + settingsLength;
  if (tracker == kHubTracker) {
    storeList(file, kHubItemsOffset, kHubListEntries, settings.items);
  } else {
    file[kUnitFlagsOffset] = settings.unitFlags;
    storeU32(&file[rateSelectorOffset(tracker)], settings.rateSelector);
    for (std::uint32_t list = 0; list < settings.listCount; ++list) {
      // The lists sit against the end of the block, so a longer settingsLength moves them. Only
      // the first gets the items; a listCount of 0 stores none.
      const std::size_t at = blockEnd - listsLength + kOutputListSize * list;
      storeList(file, at, kOutputListEntries,
                list == 0 ? settings.items : std::vector<OutputItemCode>{});
    }
  }
  storeU32(&file[blockEnd], static_cast<std::uint32_t>(stream.size()));
  file.insert(file.end(), stream.begin(), stream.end());
  return file;
}

}  // namespace vantrel
