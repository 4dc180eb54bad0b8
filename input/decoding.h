// The decoding of a record stream: which sensors it holds, whether its Euler angles are
// degrees, how many complete frames it makes and which stylus and sync events it records.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "input/analysis.h"
#include "input/outcome.h"
#include "input/progress.h"

namespace vantrel {

// Fills in the sensors, the angle unit, the frame count and the events of `analysis`, whose
// settings and layout say how to read `stream`, and settles its frame rate: Done,
// NoCompleteFrame (what was found stays, and the rate as given), or Stopped (nothing found
// stays). `forcedDegrees`, when set, is the angle unit whatever the samples suggest.
Outcome decodeRecords(std::span<const std::uint8_t> stream, Analysis& analysis,
                      std::optional<bool> forcedDegrees, const ProgressHook& progress);

}  // namespace vantrel
