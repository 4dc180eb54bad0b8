// Synthetic .tmot recordings for the benchmarks: 16 sensors at 240 Hz, each record with a
// position and one kind of orientation.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "input/catalogue.h"

namespace vantrel::bench {

enum class Orientation { Euler, Quaternion, DirectionCosines };

inline constexpr Orientation kOrientations[] = {Orientation::Quaternion, Orientation::Euler,
                                                Orientation::DirectionCosines};

inline constexpr int kSensors = 16;
inline constexpr std::int64_t kHourFrames = 864'000;
// The shorter recording whose whole conversion is timed too.
inline constexpr std::int64_t kShortConvertFrames = 100'000;

std::string_view orientationName(Orientation orientation);

// A .tmot recording of `frames` frames.
std::vector<std::uint8_t> makeRecording(Orientation orientation, std::int64_t frames);

// The same, made once and kept: the benchmarks' repetitions are interleaved, so every recording
// is asked for again and again.
const std::vector<std::uint8_t>& recording(Orientation orientation, std::int64_t frames);

}  // namespace vantrel::bench
