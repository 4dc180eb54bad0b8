// A picture of where each sensor's origin went: its x, y and z over time, with the events
// marked, so that wrong units, output items or rates show at a glance.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "input/analysis.h"
#include "input/frame_source.h"
#include "picture/trajectory_picture.h"

namespace vantrel {

// Takes the frames of a recording as its frame source hands them out, and draws them as SVG:
// each sensor gets a panel with its x, y and z against seconds.
class TrajectoryPlot {
 public:
  // Stretches of time along a panel: one per pixel.
  static constexpr std::size_t kColumns = 900;

  // `name` is the recording's, for the title.
  TrajectoryPlot(const Analysis& analysis, std::string_view name);

  // The next sensor frame of the recording's frame source.
  void add(const SensorFrame& frame) { picture_.add(frame); }
  // What takes the frames, for a walk that feeds it beside a file's writer.
  TrajectoryPicture& picture() { return picture_; }

  std::string svg() const;

 private:
  TrajectoryPicture picture_;
};

}  // namespace vantrel
