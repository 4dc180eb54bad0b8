#include "picture/trajectory_picture.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantrel {

namespace {

double durationOf(const Analysis& analysis) {
  const double seconds = analysis.frameCount / static_cast<double>(analysis.frameRate);
  return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

}  // namespace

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
      orientation_(analysis.layout.hasOrientation()),
      series_(sensors_.size() * kMeasureCount * kAxisCount) {
  for (std::size_t sensor = 0; sensor < sensors_.size(); ++sensor) {
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
      series_[seriesIndex(sensor, axis, Measure::Origin)].resize(columns_);
      if (orientation_) {
        series_[seriesIndex(sensor, axis, Measure::Direction)].resize(columns_);
      }
    }
  }
}

void TrajectoryPicture::keepSensors(std::size_t most) {
  if (most < sensors_.size()) {
    sensors_.resize(most);
    series_.resize(most * kMeasureCount * kAxisCount);
  }
}

bool drawFrames(TrajectoryPicture& picture, std::span<const std::uint8_t> stream,
                const Analysis& analysis, const ProgressHook& progress) {
  FrameSource source(stream, analysis);
  const auto take = [&](const SensorFrame& frame) { picture.add(frame); };
  return picture.hasOrientation() ? source.walk(take, progress)
                                  : source.walkOrigins(take, picture.sensors().size(), progress);
}

}  // namespace vantrel
