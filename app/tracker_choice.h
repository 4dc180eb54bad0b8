// What choosing a tracker sets up: the frame-rate text, the controls enabled and the output
// items that its records usually carry.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "app/control_mask.h"
#include "input/catalogue.h"

namespace vantrel {

struct TrackerChoice {
  TrackerCode code;
  // Text put into the frame-rate box, with the control mask; none for "Unknown".
  std::optional<std::string_view> rateText;
  std::optional<ControlMask> mask;
  std::vector<OutputItemCode> defaultItems;
};

// The choice for the tracker of catalogue row `row`.
const TrackerChoice& trackerChoice(int row);

}  // namespace vantrel
