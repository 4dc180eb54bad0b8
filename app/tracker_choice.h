// The controls that choosing a tracker in the window enables; what else the choice sets up,
// the frame-rate text and the output items, comes from the tracker's catalogue entry.
#pragma once

#include <optional>

#include "app/control_mask.h"
#include "input/catalogue.h"

namespace vantrel {

// The mask of the controls the tracker's records call for; none for "Unknown", whose choice
// leaves the controls as they are.
std::optional<ControlMask> chosenTrackerMask(TrackerCode code);

}  // namespace vantrel
