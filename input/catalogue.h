// The names and codes of every tracker model and output item that Vantrel can read, and
// everything the rest of the program knows of a tracker model, one row each.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantrel {

// The code of a tracker model. A .tmot file may carry a code that names no model; such a code
// is kept as it is and behaves like kUnknownTracker.
enum TrackerCode : std::int32_t {
  kOrvanta = 0,
  kDunmere = 1,
  kHesko = 2,
  kTallowmir = 3,
  kDunmereW = 4,
  // "Q2": a hub whose records carry up to three sensors.
  kHubTracker = 6,
  kWendrix = 7,
  kWendrix3 = 8,
  // Also the code of a converter that has no tracker yet.
  kUnknownTracker = 9,
};

using OutputItemCode = std::int32_t;

enum : OutputItemCode {
  ODATA_SPACE = 0,
  ODATA_CRLF = 1,
  ODATA_POS = 2,
  ODATA_POS_EP = 3,
  ODATA_ORI = 4,
  ODATA_ORI_EP = 5,
  ODATA_DIRCOS = 6,
  ODATA_QTRN = 7,
  ODATA_TIMESTAMP = 8,
  ODATA_FRAMECOUNT = 9,
  ODATA_STYLUS = 10,
  ODATA_EXTSYNC = 12,
  ODATA_DIGIO = 14,
  ODATA_WX_STYLUS = 112,
  ODATA_WX_RPOS = 113,
  ODATA_WX_RPOS_EP = 114,
};

struct OutputItemEntry {
  char name[20];
  OutputItemCode code;
};

// How a tracker's records begin and where their sensors lie.
enum class RecordForm : std::uint8_t {
  // An 8-byte header, two signature characters and the station number first, then the output
  // items.
  Binary,
  // A 3-character header, "0" and the station as a digit first, then the output items.
  CharacterHeader,
  // A fixed record of up to three sensors.
  Hub,
};

// Where a .tmot recording keeps the tracker's rate selector.
enum class RateSelectorPlace : std::uint8_t { Usual, Early };

// A rate selector value of a .tmot recording and the frame rate it stands for.
struct SelectedRate {
  std::uint32_t selector;
  float rate;
};

struct TrackerEntry {
  char name[12];
  TrackerCode code;
  RecordForm form;
  // The two characters that begin a binary record; none where no record is ever found.
  std::optional<std::array<char, 2>> signature;
  // Station numbers run from 1 to this.
  std::uint8_t lastStation;
  // The frame rate a .tmot recording stores: that of its rate selector's value when listed,
  // `storedRate` otherwise.
  RateSelectorPlace rateSelectorPlace;
  std::span<const SelectedRate> selectedRates;
  float storedRate;
  // The rate the sensors share, which processing sets whatever rate it is given; 0 for none.
  float sharedRate;
  // What choosing the tracker puts into the frame-rate box: its usual rate, which a text such as
  // "240hz, max" gives; none for "Unknown".
  std::optional<std::string_view> rateText;
  // The output items its records usually carry.
  std::span<const OutputItemCode> defaultItems;
};

inline constexpr int kOutputItemCount = 16;
inline constexpr int kTrackerCount = 9;

extern const OutputItemEntry kOutputItems[kOutputItemCount];
extern const TrackerEntry kTrackers[kTrackerCount];

std::string_view outputItemName(int row);
OutputItemCode outputItemCode(int row);
std::string_view trackerName(int row);
TrackerCode trackerCode(int row);

// How an item is shown to the user: its catalogue name, or its number when the catalogue has no
// row for it.
std::string outputItemText(OutputItemCode code);

// The row of the tracker or the output item of this name, in any case, or of this number.
std::optional<int> trackerRowNamed(std::string_view text);
std::optional<OutputItemCode> outputItemNamed(std::string_view text);

// Row of the first entry with this code, or -1.
int outputItemRow(OutputItemCode code);
int trackerRow(TrackerCode code);

// The entry of the tracker; that of "Unknown" for a code that names no model.
const TrackerEntry& trackerOf(TrackerCode code);

// The frame rate that processing ends with: the sensors' shared rate, where they share one,
// divided among them.
float processedFrameRate(TrackerCode code, float givenRate, int sensorCount);

}  // namespace vantrel
