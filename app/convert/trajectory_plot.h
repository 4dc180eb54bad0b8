// A picture of where each sensor's origin went: its x, y and z over time, so that wrong units,
// output items or rates show at a glance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/analysis.h"
#include "input/frame_source.h"

namespace vantrel {

// Takes the frames of a recording as its frame source hands them out, and draws them as SVG.
// Each sensor gets a panel with its x, y and z against seconds. A long recording is cut into
// as many stretches as the panel is pixels wide, and each stretch keeps its first, lowest,
// highest and last value, so spikes and held samples show at any length.
class TrajectoryPlot {
 public:
  // Stretches of time along a panel: one per pixel.
  static constexpr std::size_t kColumns = 900;
  // Panels drawn at most: trackers have fewer sensors, and a damaged stream's hundreds would
  // make a picture nobody can look at.
  static constexpr std::size_t kMostSensors = 32;

  // `analysis` has a frame rate above 0 and must outlive the plot. `name` is the recording's,
  // for the title.
  TrajectoryPlot(const Analysis& analysis, std::string_view name);

  // The next sensor frame of the recording's frame source.
  void add(const SensorFrame& frame);

  std::string svg() const;

 private:
  struct Column {
    float first = 0, lowest = 0, highest = 0, last = 0;
    bool used = false;
  };

  // Maps values onto pixels: `low` to `from`, `high` to `to`.
  struct Scale {
    double low, high, from, to;
    double at(double value) const { return from + (value - low) / (high - low) * (to - from); }
  };

  void addValue(std::size_t series, std::size_t column, float value);
  std::pair<double, double> valueRange(std::size_t sensor) const;
  std::string path(std::size_t series, const Scale& x, const Scale& y) const;
  std::string panel(std::size_t sensor, double top) const;

  const Analysis& analysis_;
  const std::string title_;
  const std::size_t frames_;
  const std::size_t sensors_;
  const std::size_t columns_;
  // Three series per sensor, x, y and z, each a row of columns.
  std::vector<std::vector<Column>> series_;
};

}  // namespace vantrel
