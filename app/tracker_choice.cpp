/*
 * Finds the controls for a tracker by walking a fixed table of codes and masks.
 */
#include "app/tracker_choice.h"

namespace vantrel {

namespace {

struct TrackerMask {
  TrackerCode code;
  ControlMask mask;
};

constexpr TrackerMask kTrackerMasks[] = {
    {kOrvanta, kAnalysedMask},         {kDunmere, kActionsAndMetricMask},
    {kHesko, kAnalysedMask},           {kTallowmir, kActionControls},
    {kDunmereW, kAnalysedMask},        {kHubTracker, kHubAnalysedMask},
    {kWendrix, kActionsAndMetricMask}, {kWendrix3, kActionsAndMetricMask},
};

}  // namespace

std::optional<ControlMask> chosenTrackerMask(TrackerCode code) {
  for (const TrackerMask& entry : kTrackerMasks) {
    if (entry.code == code) {
      return entry.mask;
    }
  }
  // A code without a row is no error: each caller decides, and applying a settings file falls back
  // to kAllControls.
  return std::nullopt;
}

}  // namespace vantrel
