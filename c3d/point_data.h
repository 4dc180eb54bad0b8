// The C3D point data: for every frame and sensor a group of points, the origin and, when the
// records carry an orientation, the three axis tips, each as X, Y, Z and a residual.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "input/analysis.h"
#include "input/frame_source.h"

namespace vantrel {

// Takes the sensor frames of a frame source and appends their groups to `out`, some kilobytes
// at a time: appending each group alone costs more than working it out. With a receiver, it
// hands `out` over whenever it holds `handOverBytes` or more, and empties it.
class PointDataWriter {
 public:
  using Receiver = std::function<void(std::span<const std::uint8_t>)>;

  // `factor` converts the recording's distances into the file's unit.
  PointDataWriter(const Analysis& analysis, std::vector<std::uint8_t>& out, Receiver receiver = {},
                  std::size_t handOverBytes = 0, double factor = 1.0);

  void add(const SensorFrame& frame) {
    if (used_ + kGroupFloats > pending_.size()) {
      flush();
    }
    const float mark = residual(frame);
    float* group = pending_.data() + used_;
    float* out = putPoint(group, frame.origin, mark);
    if (tips_) {
      for (const auto& tip : frame.tips) {
        out = putPoint(out, tip, mark);
      }
    }
    if (scaled_) {
      scale(group, out);
    }
    used_ = static_cast<std::size_t>(out - pending_.data());
  }

  // Appends what is pending and pads the data to a whole block.
  void finish();

 private:
  static constexpr std::size_t kPendingGroups = 256;
  static constexpr std::size_t kGroupFloats = 16;
  // A held sample's residual marks it as such; a fresh one's carries the sensor as a bit of the
  // camera mask in its upper byte, for the first seven sensors.
  static constexpr float kHeldResidual = 255.0f;
  static constexpr int kMaskedSensors = 7;

  static float residual(const SensorFrame& frame) {
    if (!frame.fresh) {
      return kHeldResidual;
    }
    return frame.sensor < kMaskedSensors ? static_cast<float>(256 << frame.sensor) : 0.0f;
  }

  static float* putPoint(float* out, const float (&xyz)[3], float residual) {
    *out++ = xyz[0];
    *out++ = xyz[1];
    *out++ = xyz[2];
    *out++ = residual;
    return out;
  }

  // The coordinates of the points from `first` to `end`, not their residuals; in double
  // precision, as the tables convert theirs.
  void scale(float* first, const float* end) const {
    for (float* point = first; point < end; point += kPointFloats) {
      for (int axis = 0; axis < kAxes; ++axis) {
        point[axis] = static_cast<float>(static_cast<double>(point[axis]) * factor_);
      }
    }
  }

  void flush();

  static constexpr int kAxes = 3;
  static constexpr int kPointFloats = 4;

  const bool tips_;
  // Without a factor the floats stay as the stream holds them, to the bit, whatever they are.
  const bool scaled_;
  const double factor_;
  std::vector<std::uint8_t>& out_;
  Receiver receiver_;
  std::size_t handOverBytes_;
  std::array<float, kPendingGroups * kGroupFloats> pending_;
  std::size_t used_ = 0;
};

}  // namespace vantrel
