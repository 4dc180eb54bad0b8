#include "input/catalogue.h"

#include <cstring>

namespace vantrel {

const OutputItemEntry kOutputItems[kOutputItemCount] = {
    {"ODATA_SPACE", ODATA_SPACE},
    {"ODATA_CRLF", ODATA_CRLF},
    {"ODATA_POS", ODATA_POS},
    {"ODATA_POS_EP", ODATA_POS_EP},
    {"ODATA_ORI", ODATA_ORI},
    {"ODATA_ORI_EP", ODATA_ORI_EP},
    {"ODATA_DIRCOS", ODATA_DIRCOS},
    {"ODATA_QTRN", ODATA_QTRN},
    {"ODATA_TIMESTAMP", ODATA_TIMESTAMP},
    {"ODATA_FRAMECOUNT", ODATA_FRAMECOUNT},
    {"ODATA_STYLUS", ODATA_STYLUS},
    {"ODATA_EXTSYNC", ODATA_EXTSYNC},
    {"ODATA_DIGIO", ODATA_DIGIO},
    {"ODATA_WX_STYLUS", ODATA_WX_STYLUS},
    {"ODATA_WX_RPOS", ODATA_WX_RPOS},
    {"ODATA_WX_RPOS_EP", ODATA_WX_RPOS_EP},
};

namespace {

constexpr OutputItemCode kPositionAndAngles[] = {ODATA_POS, ODATA_ORI, ODATA_CRLF};
constexpr OutputItemCode kAnglesAlone[] = {ODATA_ORI};

constexpr SelectedRate kOrvantaRates[] = {{2, 60.0f}, {3, 120.0f}};
constexpr SelectedRate kHeskoRates[] = {{4, 94.0f}};
constexpr SelectedRate kDunmereWRates[] = {{4, 188.0f}};

// Character-header trackers divide this rate among their sensors.
constexpr float kCharacterHeaderRate = 120.0f;
// The hub numbers its stations by slot, and its records are found by other fields.
constexpr std::uint8_t kNoStations = 0;

using Form = RecordForm;
using Place = RateSelectorPlace;

}  // namespace

const TrackerEntry kTrackers[kTrackerCount] = {
    {"Orvanta", kOrvanta, Form::Binary, std::array{'Q', 'V'}, 16, Place::Usual, kOrvantaRates,
     240.0f, 0.0f, "240hz, max", kPositionAndAngles},
    {"Dunmere",
     kDunmere,
     Form::Binary,
     std::array{'D', 'Q'},
     2,
     Place::Usual,
     {},
     60.0f,
     0.0f,
     "60hz",
     kPositionAndAngles},
    {"Hesko", kHesko, Form::Binary, std::array{'H', 'J'}, 12, Place::Early, kHeskoRates, 47.0f,
     0.0f, "94hz, max", kPositionAndAngles},
    {"Tallowmir",
     kTallowmir,
     Form::Binary,
     std::array{'T', 'J'},
     4,
     Place::Usual,
     {},
     75.0f,
     0.0f,
     "75hz",
     kAnglesAlone},
    {"Dunmere W", kDunmereW, Form::Binary, std::array{'Z', 'Q'}, 4, Place::Early, kDunmereWRates,
     94.0f, 0.0f, "47hz, max", kPositionAndAngles},
    {"Q2",
     kHubTracker,
     Form::Hub,
     std::nullopt,
     kNoStations,
     Place::Usual,
     {},
     120.0f,
     0.0f,
     "120hz",
     {}},
    {"Wendrix",
     kWendrix,
     Form::CharacterHeader,
     std::nullopt,
     4,
     Place::Usual,
     {},
     0.0f,
     kCharacterHeaderRate,
     "120hz, max",
     kPositionAndAngles},
    {"Wendrix3",
     kWendrix3,
     Form::CharacterHeader,
     std::nullopt,
     4,
     Place::Usual,
     {},
     0.0f,
     kCharacterHeaderRate,
     "120hz, max",
     kPositionAndAngles},
    {"Unknown",
     kUnknownTracker,
     Form::Binary,
     std::nullopt,
     kNoStations,
     Place::Usual,
     {},
     0.0f,
     0.0f,
     std::nullopt,
     kPositionAndAngles},
};

namespace {

template <std::size_t N>
std::string_view fieldText(const char (&field)[N]) {
  return {field, strnlen(field, N)};
}

template <typename Entry, std::size_t N>
int rowOf(const Entry (&table)[N], std::int32_t code) {
  for (std::size_t row = 0; row < N; ++row) {
    if (table[row].code == code) {
      return static_cast<int>(row);
    }
  }
  return -1;
}

}  // namespace

std::string_view outputItemName(int row) {
  return fieldText(kOutputItems[row].name);
}
OutputItemCode outputItemCode(int row) {
  return kOutputItems[row].code;
}
std::string_view trackerName(int row) {
  return fieldText(kTrackers[row].name);
}
TrackerCode trackerCode(int row) {
  return kTrackers[row].code;
}

std::string outputItemText(OutputItemCode code) {
  const int row = outputItemRow(code);
  return row < 0 ? std::to_string(code) : std::string(outputItemName(row));
}

int outputItemRow(OutputItemCode code) {
  return rowOf(kOutputItems, code);
}
int trackerRow(TrackerCode code) {
  return rowOf(kTrackers, code);
}

const TrackerEntry& trackerOf(TrackerCode code) {
  const int row = trackerRow(code);
  return kTrackers[row < 0 ? trackerRow(kUnknownTracker) : row];
}

float processedFrameRate(TrackerCode code, float givenRate, int sensorCount) {
  const float shared = trackerOf(code).sharedRate;
  return shared > 0.0f ? static_cast<float>(shared / static_cast<double>(sensorCount)) : givenRate;
}

}  // namespace vantrel
