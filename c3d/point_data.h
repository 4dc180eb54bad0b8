// The C3D point data: for every frame and sensor a group of points, the origin and, when the
// records carry an orientation, the three axis tips, each as X, Y, Z and a residual.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "input/analysis.h"
#include "input/frame_source.h"

namespace vantrel {

// Takes the sensor frames of a frame source and appends their groups to `out`.
class PointDataWriter {
 public:
  explicit PointDataWriter(const Analysis& analysis, std::vector<std::uint8_t>& out);

  void add(std::span<const SensorFrame> frames);
  // Pads the data to a whole block.
  void finish();

 private:
  // Groups appended at once: appending each one alone costs more than working it out.
  static constexpr std::size_t kPendingGroups = 256;
  static constexpr std::size_t kGroupFloats = 16;

  void addGroups(std::span<const SensorFrame> frames);

  const Analysis& analysis_;
  std::vector<std::uint8_t>& out_;
  std::array<float, kPendingGroups * kGroupFloats> pending_;
};

}  // namespace vantrel
