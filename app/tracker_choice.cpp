#include "app/tracker_choice.h"

namespace vantrel {

namespace {

const std::vector<OutputItemCode> kPositionAndAngles = {ODATA_POS, ODATA_ORI, ODATA_CRLF};

const TrackerChoice kTrackerChoices[kTrackerCount] = {
    {0, "240hz, max", 223, kPositionAndAngles},
    {1, "60hz", 95, kPositionAndAngles},
    {2, "94hz, max", 223, kPositionAndAngles},
    {3, "75hz", 31, {ODATA_ORI}},
    {4, "47hz, max", 223, kPositionAndAngles},
    {6, "120hz", 103, {}},
    {7, "120hz, max", 95, kPositionAndAngles},
    {8, "120hz, max", 95, kPositionAndAngles},
    {kUnknownTracker, std::nullopt, std::nullopt, kPositionAndAngles},
};

}  // namespace

const TrackerChoice& trackerChoice(int row) {
  return kTrackerChoices[row];
}

}  // namespace vantrel
