// The names and codes of every tracker model and output item that Vantrel can read.
#pragma once

#include <cstdint>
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

struct TrackerEntry {
  char name[12];
  TrackerCode code;
};

inline constexpr int kOutputItemCount = 16;
inline constexpr int kTrackerCount = 9;

extern const OutputItemEntry kOutputItems[kOutputItemCount];
extern const TrackerEntry kTrackers[kTrackerCount];

std::string_view outputItemName(int row);
OutputItemCode outputItemCode(int row);
std::string_view trackerName(int row);
TrackerCode trackerCode(int row);

// Row of the first entry with this code, or -1.
int outputItemRow(OutputItemCode code);
int trackerRow(TrackerCode code);

}  // namespace vantrel
