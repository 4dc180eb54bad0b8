#include "app/tracker_choice.h"

namespace vantrel {

namespace {

const std::vector<OutputItemCode> kPositionAndAngles = {ODATA_POS, ODATA_ORI, ODATA_CRLF};

const TrackerChoice kTrackerChoices[kTrackerCount] = {
    {kOrvanta, "240hz, max", kAnalysedMask, kPositionAndAngles},
    {kDunmere, "60hz", kActionsAndMetricMask, kPositionAndAngles},
    {kHesko, "94hz, max", kAnalysedMask, kPositionAndAngles},
    {kTallowmir, "75hz", kActionControls, {ODATA_ORI}},
    {kDunmereW, "47hz, max", kAnalysedMask, kPositionAndAngles},
    {kHubTracker, "120hz", kHubAnalysedMask, {}},
    {kWendrix, "120hz, max", kActionsAndMetricMask, kPositionAndAngles},
    {kWendrix3, "120hz, max", kActionsAndMetricMask, kPositionAndAngles},
    {kUnknownTracker, std::nullopt, std::nullopt, kPositionAndAngles},
};

}  // namespace

const TrackerChoice& trackerChoice(int row) {
  return kTrackerChoices[row];
}

}  // namespace vantrel
