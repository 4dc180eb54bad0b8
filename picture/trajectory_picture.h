// What a picture of a recording shows, free of any way of drawing it: each sensor's origin x, y
// and z over time and, when the records carry an orientation, the direction of its x axis, the
// events, and what the checks of the settings found. The window's preview and the command line's
// SVG picture are both drawn from it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "input/analysis.h"
#include "input/frame_source.h"

namespace vantrel {

enum class Axis : std::uint8_t { X, Y, Z };
inline constexpr std::size_t kAxisCount = 3;

// What a series of a sensor follows: where its origin is, or which way its x axis points (the
// tip of the unit x axis less the origin, each coordinate within -1..1).
enum class Measure : std::uint8_t { Origin, Direction };
inline constexpr std::size_t kMeasureCount = 2;

// Takes the frames of a recording as its frame source hands them out. A long recording is cut
// into as many stretches as the picture has columns, and each stretch keeps its first, lowest,
// highest and last value, so spikes and held samples show at any length. The direction is taken
// from a few frames of each stretch alone: enough to show a sensor that spins where it should
// turn, at a small share of the rotations' cost.
class TrajectoryPicture {
 public:
  // Sensors drawn at most: trackers have fewer, and a damaged stream's hundreds would make a
  // picture nobody can look at.
  static constexpr std::size_t kMostSensors = 32;
  // Frames of each stretch whose direction the picture takes, at most.
  static constexpr std::int32_t kDirectionsPerColumn = 32;

  struct Column {
    float first = 0, lowest = 0, highest = 0, last = 0;
    bool used = false;
  };

  // `title` names the recording; `columns` is how many stretches of time the picture keeps,
  // one per pixel of the plot it is drawn into.
  TrajectoryPicture(const Analysis& analysis, std::string title, std::size_t columns);

  // The next sensor frame of the recording's frame source: its tips too when the picture follows
  // the orientation.
  void add(const SensorFrame& frame);

  // The sensors drawn, by number.
  std::span<const std::uint32_t> sensors() const { return sensors_; }
  // The sensors that the recording has, drawn or not.
  std::size_t sensorsInRecording() const { return sensorsInRecording_; }
  std::size_t columns() const { return columns_; }
  // Whether the records carry an orientation, whose direction series the picture keeps.
  bool hasOrientation() const { return directionEvery_ > 0; }
  // The frames whose direction the picture takes: those whose number this divides; 0 for none.
  std::int32_t directionEvery() const { return directionEvery_; }
  std::span<const Column> series(std::size_t sensor, Axis axis,
                                 Measure measure = Measure::Origin) const {
    return series_[seriesIndex(sensor, static_cast<std::size_t>(axis), measure)];
  }
  // Seconds that the complete frames take; 0 without a usable rate.
  double duration() const { return duration_; }
  std::int32_t frames() const { return frames_; }
  float frameRate() const { return frameRate_; }
  const std::string& distanceUnit() const { return distanceUnit_; }
  const std::string& title() const { return title_; }
  const std::vector<Event>& events() const { return events_; }
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  std::size_t seriesIndex(std::size_t sensor, std::size_t axis, Measure measure) const {
    return (sensor * kMeasureCount + static_cast<std::size_t>(measure)) * kAxisCount + axis;
  }
  void addValue(std::size_t series, std::size_t column, float value);

  std::string title_;
  std::vector<std::uint32_t> sensors_;
  std::size_t sensorsInRecording_;
  std::int32_t frames_;
  float frameRate_;
  double duration_;
  std::string distanceUnit_;
  std::vector<Event> events_;
  std::vector<std::string> warnings_;
  std::size_t columns_;
  std::int32_t directionEvery_;
  // Six series per sensor, the origin's x, y and z then the x axis direction's, each a row of
  // columns; the direction's stay empty without an orientation.
  std::vector<std::vector<Column>> series_;
  // The column of the frame that add() saw last, and whether it takes that frame's direction.
  std::size_t columnFrame_ = std::numeric_limits<std::size_t>::max();
  std::size_t column_ = 0;
  bool direction_ = false;
};

// In the header, so that a walk over tens of millions of sensor frames inlines it. Only
// complete frames are drawn: the sensors of a frame that the recording ends in are left
// out.
inline void TrajectoryPicture::add(const SensorFrame& frame) {
  const auto sensor = static_cast<std::size_t>(frame.sensor);
  const auto index = static_cast<std::size_t>(frame.frame);
  const auto frames = static_cast<std::size_t>(frames_);
  if (index >= frames || sensor >= sensors_.size()) {
    return;
  }
  // A frame's sensors share its column: the divisions are made once per frame, not per sensor.
  if (index != columnFrame_) {
    columnFrame_ = index;
    column_ = index * columns_ / frames;
    direction_ = directionEvery_ > 0 && frame.frame % directionEvery_ == 0;
  }
  for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
    addValue(seriesIndex(sensor, axis, Measure::Origin), column_, frame.origin[axis]);
  }
  if (direction_) {
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
      addValue(seriesIndex(sensor, axis, Measure::Direction), column_,
               frame.tips[static_cast<std::size_t>(Axis::X)][axis] - frame.origin[axis]);
    }
  }
}

// A value that is no number has no place in the picture; its stretch stays a gap.
inline void TrajectoryPicture::addValue(std::size_t series, std::size_t column, float value) {
  if (!std::isfinite(value)) {
    return;
  }
  Column& c = series_[series][column];
  if (!c.used) {
    c = {value, value, value, value, true};
    return;
  }
  c.lowest = std::min(c.lowest, value);
  c.highest = std::max(c.highest, value);
  c.last = value;
}

// The frames of the analysis drawn into a picture in one walk of the frame source: every sensor's
// origin and, in the frames whose direction the picture takes, its rotation. False when
// `progress` stopped the walk.
bool drawFrames(TrajectoryPicture& picture, std::span<const std::uint8_t> stream,
                const Analysis& analysis, const ProgressHook& progress = {});

}  // namespace vantrel
