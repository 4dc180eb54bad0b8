// The frames of a processed recording, each sensor's points in each frame, for whoever makes
// something of them: the C3D point data, a picture, another file format.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "input/analysis.h"
#include "input/progress.h"

namespace vantrel {

// One sensor in one frame: its origin and, when the records carry an orientation, the tips of
// its three unit axes, worked out in double precision and kept as floats.
struct SensorFrame {
  std::int32_t frame;
  // The sensor's index among the analysis's sensor numbers.
  std::int16_t sensor;
  // From a record of this frame, or held from the sensor's latest record when it has none here.
  bool fresh;
  float origin[3];
  float tips[3][3];
};

// Walks the stream once per call and hands out every sensor of every frame, frame by frame and
// sensor by sensor in index order. A sensor missing from a frame keeps its latest sample; before
// its first record it has its first one; without a position or an orientation in the records,
// their values are 0. The frame the stream ends in may be incomplete: its sensors come as far as
// the stream goes, with frame equal to the analysis's frame count.
class FrameSource {
 public:
  // Takes a batch of sensor frames; returns false to stop the walk.
  using Sink = std::function<bool(std::span<const SensorFrame>)>;

  // Both must outlive the source.
  FrameSource(std::span<const std::uint8_t> stream, const Analysis& analysis);

  // False when `progress` or `sink` stopped it.
  bool walk(const Sink& sink, const ProgressHook& progress = {});

  // Each sensor's latest position and orientation sample after a walk: a place in the stream,
  // or null for a value the records lack.
  const std::vector<const std::uint8_t*>& latestPositions() const { return positions_; }
  const std::vector<const std::uint8_t*>& latestOrientations() const { return orientations_; }

 private:
  template <OrientationForm form>
  bool walkFrames(const Sink& sink, const ProgressHook& progress);
  bool prime(const ProgressHook& progress);
  void pointAtSlot(std::size_t sensor, const std::uint8_t* record, int slot);
  template <int count>
  void readSampleFloats(const std::uint8_t* sample, double* values) const;
  template <OrientationForm form>
  void fill(SensorFrame& frame) const;

  std::span<const std::uint8_t> stream_;
  const Analysis& analysis_;
  std::vector<const std::uint8_t*> positions_;
  std::vector<const std::uint8_t*> orientations_;
};

}  // namespace vantrel
