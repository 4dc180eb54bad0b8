#include "app/tracker_choice.h"

namespace vantrel {

namespace {

const std::vector<OutputItemCode> kPositionAndAngles = {ODATA_POS, ODATA_ORI, ODATA_CRLF};

const TrackerChoice kTrackerChoices[kTrackerCount] = {
    {kOrvanta, "240hz, max", 223, kPositionAndAngles},
    {kDunmere, "60hz", 95, kPositionAndAngles},
    {kHesko, "94hz, max", 223, kPositionAndAngles},
    {kTallowmir, "75hz", 31, {ODATA_ORI}},
    {kDunmereW, "47hz, max", 223, kPositionAndAngles},
    {kHubTracker, "120hz", 103, {}},
    {kWendrix, "120hz, max", 95, kPositionAndAngles},
    {kWendrix3, "120hz, max", 95, kPositionAndAngles},
    {kUnknownTracker, std::nullopt, std::nullopt, kPositionAndAngles},
};

}  // namespace

const TrackerChoice& trackerChoice(int row) {
  return kTrackerChoices[row];
}

}  // namespace vantrel
