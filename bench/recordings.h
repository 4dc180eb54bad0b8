// Synthetic .tmot recordings for the benchmarks: 16 sensors at 240 Hz, each record with a
// position and one kind of orientation.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "input/catalogue.h"

namespace vantrel::bench {

enum class Orientation { Euler, Quaternion, DirectionCosines };

// Quaternion first: the baselines are sized from its output, so its recording is made once.
inline constexpr Orientation kOrientations[] = {Orientation::Quaternion, Orientation::Euler,
                                                Orientation::DirectionCosines};

inline constexpr int kSensors = 16;
inline constexpr std::int64_t kHourFrames = 864'000;

std::string_view orientationName(Orientation orientation);

// The recording of `frames` frames; the last one asked for is kept, so benchmarks that run one
// after another on the same recording make it once.
const std::vector<std::uint8_t>& recording(Orientation orientation, std::int64_t frames);

}  // namespace vantrel::bench
