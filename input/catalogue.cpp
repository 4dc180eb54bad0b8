/*
 * Holds the fixed tables of output items and trackers, and the lookups that turn names, codes and
 * row numbers into one another. A row number is an index into its table: searches by code give -1
 * when nothing matches, searches by text give an empty optional, and the accessors that take a row
 * index directly without checking it. Text is matched against the names first and read as a number
 * only after that. The tables are constant, so the lookups share no changing state and can be
 * called in any order.
 */
#include "input/catalogue.h"

#include <cstring>

#include "base/names.h"
#include "base/whole_number.h"

namespace vantrel {

// The array's size is fixed by kOutputItemCount, so the two change together: an extra row does not
// compile, while a missing one leaves a default-filled row at the end that the searches still
// visit.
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

// These list only rates that differ from the tracker's storedRate: Orvanta has 60 and 120 here,
// and its 240 stands in its table row.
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

// A row has either a storedRate or a sharedRate above 0, never both, and Unknown has neither.
// processedFrameRate relies on sharedRate being 0 wherever the caller's rate should stand. The
// Unknown row must stay, because trackerOf falls back on it.
const TrackerEntry kTrackers[kTrackerCount] = {
    {.name = "Orvanta",
     .code = kOrvanta,
     .form = Form::Binary,
     .signature = std::array{'Q', 'V'},
     .lastStation = 16,
     .rateSelectorPlace = Place::Usual,
     .selectedRates = kOrvantaRates,
     .storedRate = 240.0f,
     .sharedRate = 0.0f,
     .rateText = "240hz, max",
     .defaultItems = kPositionAndAngles},
    {.name = "Dunmere",
     .code = kDunmere,
     .form = Form::Binary,
     .signature = std::array{'D', 'Q'},
     .lastStation = 2,
     .rateSelectorPlace = Place::Usual,
     .selectedRates = {},
     .storedRate = 60.0f,
     .sharedRate = 0.0f,
     .rateText = "60hz",
     .defaultItems = kPositionAndAngles},
    {.name = "Hesko",
     .code = kHesko,
     .form = Form::Binary,
     .signature = std::array{'H', 'J'},
     .lastStation = 12,
     .rateSelectorPlace = Place::Early,
     .selectedRates = kHeskoRates,
     .storedRate = 47.0f,
     .sharedRate = 0.0f,
     .rateText = "94hz, max",
     .defaultItems = kPositionAndAngles},
    {.name = "Tallowmir",
     .code = kTallowmir,
     .form = Form::Binary,
     .signature = std::array{'T', 'J'},
     .lastStation = 4,
     .rateSelectorPlace = Place::Usual,
     .selectedRates = {},
     .storedRate = 75.0f,
     .sharedRate = 0.0f,
     .rateText = "75hz",
     .defaultItems = kAnglesAlone},
    {.name = "Dunmere W",
     .code = kDunmereW,
     .form = Form::Binary,
     .signature = std::array{'Z', 'Q'},
     .lastStation = 4,
     .rateSelectorPlace = Place::Early,
     .selectedRates = kDunmereWRates,
     .storedRate = 94.0f,
     .sharedRate = 0.0f,
     .rateText = "47hz, max",
     .defaultItems = kPositionAndAngles},
    {.name = "Q2",
     .code = kHubTracker,
     .form = Form::Hub,
     .signature = std::nullopt,
     .lastStation = kNoStations,
     .rateSelectorPlace = Place::Usual,
     .selectedRates = {},
     .storedRate = 120.0f,
     .sharedRate = 0.0f,
     .rateText = "120hz",
     .defaultItems = {}},
    {.name = "Wendrix",
     .code = kWendrix,
     .form = Form::CharacterHeader,
     .signature = std::nullopt,
     .lastStation = 4,
     .rateSelectorPlace = Place::Usual,
     .selectedRates = {},
     .storedRate = 0.0f,
     .sharedRate = kCharacterHeaderRate,
     .rateText = "120hz, max",
     .defaultItems = kPositionAndAngles},
    {.name = "Wendrix3",
     .code = kWendrix3,
     .form = Form::CharacterHeader,
     .signature = std::nullopt,
     .lastStation = 4,
     .rateSelectorPlace = Place::Usual,
     .selectedRates = {},
     .storedRate = 0.0f,
     .sharedRate = kCharacterHeaderRate,
     .rateText = "120hz, max",
     .defaultItems = kPositionAndAngles},
    {.name = "Unknown",
     .code = kUnknownTracker,
     .form = Form::Binary,
     .signature = std::nullopt,
     .lastStation = kNoStations,
     .rateSelectorPlace = Place::Usual,
     .selectedRates = {},
     .storedRate = 0.0f,
     .sharedRate = 0.0f,
     .rateText = std::nullopt,
     .defaultItems = kPositionAndAngles},
};

namespace {

template <std::size_t N>
std::string_view fieldText(const char (&field)[N]) {
  // The length is bounded by the field's size, so a name that fills its field with no terminator
  // is still read correctly. The view points into the field itself and copies nothing.
  return {field, strnlen(field, N)};
}

// Searches from the top and returns the first match, so of two rows with the same code the later
// one could not be found by code.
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

// The row must be from 0 to kOutputItemCount - 1; a result of outputItemRow has to be tested for
// -1 first.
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

// A code without a row is written as its decimal number, a form that outputItemNamed tries once no
// name matches.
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
  // An unlisted code gets the Unknown row, so callers always have a valid entry and need no test
  // for -1.
  return kTrackers[row < 0 ? trackerRow(kUnknownTracker) : row];
}

float processedFrameRate(TrackerCode code, float givenRate, int sensorCount) {
  const float shared = trackerOf(code).sharedRate;
  // With a shared rate, givenRate is ignored: 120 among 3 sensors gives 40 frames per second. The
  // sensor count must then be above 0, as dividing by 0 gives infinity.
  return shared > 0.0f ? static_cast<float>(shared / static_cast<double>(sensorCount)) : givenRate;
}

std::optional<int> trackerRowNamed(std::string_view text) {
  for (int row = 0; row < kTrackerCount; ++row) {
    if (sameName(trackerName(row), text)) {
      return row;
    }
  }
  // A number counts only if it is the code of a listed tracker; it is not taken as a row number.
  const std::optional<std::int32_t> code = wholeNumber<std::int32_t>(text);
  const int row = code ? trackerRow(static_cast<TrackerCode>(*code)) : -1;
  return row < 0 ? std::nullopt : std::optional<int>(row);
}

std::optional<OutputItemCode> outputItemNamed(std::string_view text) {
  for (int row = 0; row < kOutputItemCount; ++row) {
    if (sameName(outputItemName(row), text)) {
      return outputItemCode(row);
    }
  }
  // Unlike trackerRowNamed, this accepts a number that has no row in the table, so an unlisted
  // item code can still be given.
  return wholeNumber<OutputItemCode>(text);
}

}  // namespace vantrel
