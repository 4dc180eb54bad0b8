/*
 * Sizes a trajectory picture from an analysis, then fills it in one walk of the frame source. The
 * constructor settles the sensors, the columns and the step between directions, and drawFrames
 * hands the frames of the walk to add(), which writes into series that must already have their
 * length.
 */
#include "picture/trajectory_picture.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantrel {

namespace {

// None without an orientation; otherwise every frame of a short recording, and as many of each
// column of a long one as kDirectionsPerColumn.
std::int32_t directionEveryOf(const Analysis& analysis, std::size_t columns) {
  if (!analysis.layout.hasOrientation()) {
    return 0;
  }
  const auto taken = static_cast<std::int64_t>(std::max<std::size_t>(columns, 1) *
                                               TrajectoryPicture::kDirectionsPerColumn);
  // 900 frames in 500 columns divide to 0 (900 / 16000), which would mean no orientation, so the
  // step is at least 1; 160000 frames give 10.
  return static_cast<std::int32_t>(std::max<std::int64_t>(1, analysis.frameCount / taken));
}

double durationOf(const Analysis& analysis) {
  const double seconds = analysis.frameCount / static_cast<double>(analysis.frameRate);
  // A rate of 0 gives infinity, or NaN when there are no frames either; both become 0.
  return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

}  // namespace

// Members are initialised in the order the class declares them: columns_ reads frames_,
// directionEvery_ reads columns_ and series_ reads sensors_, so that order must stay.
TrajectoryPicture::TrajectoryPicture(const Analysis& analysis, std::string title,
                                     std::size_t columns)
    : title_(std::move(title)),
      sensors_(analysis.sensorNumbers.begin(),
               analysis.sensorNumbers.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                    analysis.sensorNumbers.size(), kMostSensors))),
      sensorsInRecording_(analysis.sensorNumbers.size()),
      frames_(std::max(analysis.frameCount, 0)),
      frameRate_(analysis.frameRate),
      duration_(durationOf(analysis)),
      distanceUnit_(analysis.inchUnits ? "in" : "cm"),
      events_(analysis.events),
      warnings_(analysis.warnings),
      columns_(std::min(static_cast<std::size_t>(frames_), columns)),
      directionEvery_(directionEveryOf(analysis, columns_)),
      series_(sensors_.size() * kMeasureCount * kAxisCount) {
  for (std::size_t sensor = 0; sensor < sensors_.size(); ++sensor) {
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
      series_[seriesIndex(sensor, axis, Measure::Origin)].resize(columns_);
      if (hasOrientation()) {
        series_[seriesIndex(sensor, axis, Measure::Direction)].resize(columns_);
      }
    }
  }
}

bool drawFrames(TrajectoryPicture& picture, std::span<const std::uint8_t> stream,
                const Analysis& analysis, const ProgressHook& progress) {
  // The walk gets the same step that add() uses to choose the frames whose tips it reads.
  return FrameSource(stream, analysis)
      .walkOrigins([&](const SensorFrame& frame) { picture.add(frame); }, picture.sensors().size(),
                   progress, picture.directionEvery());
}

}  // namespace vantrel
