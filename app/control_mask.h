// The mask that enables the dialog's action controls stage by stage, built from one named bit
// per control.
#pragma once

#include <cstdint>

namespace vantrel {

// Bit i enables control i of kMaskedControls; a clear bit disables it.
using ControlMask = std::uint8_t;

namespace control_bit {
inline constexpr ControlMask kOpen = 1 << 0;
inline constexpr ControlMask kProcess = 1 << 1;
inline constexpr ControlMask kExport = 1 << 2;
inline constexpr ControlMask kAdd = 1 << 3;
inline constexpr ControlMask kRemove = 1 << 4;
inline constexpr ControlMask kRadians = 1 << 5;
inline constexpr ControlMask kMetric = 1 << 6;
inline constexpr ControlMask kFrames = 1 << 7;
}  // namespace control_bit

inline constexpr ControlMask kAllControls = 0xFF;
// Open, Process, Export, Add and Remove.
inline constexpr ControlMask kActionControls = control_bit::kOpen | control_bit::kProcess |
                                               control_bit::kExport | control_bit::kAdd |
                                               control_bit::kRemove;
inline constexpr ControlMask kActionsAndMetricMask = kActionControls | control_bit::kMetric;
// Everything but Radians.
inline constexpr ControlMask kAnalysedMask = kActionsAndMetricMask | control_bit::kFrames;
// The hub tracker's: Add, Remove and the Frames box off, Radians on.
inline constexpr ControlMask kHubAnalysedMask = control_bit::kOpen | control_bit::kProcess |
                                                control_bit::kExport | control_bit::kRadians |
                                                control_bit::kMetric;

}  // namespace vantrel
