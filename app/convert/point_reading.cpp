/*
 * Copies a recording's points into a flat float array that the caller owns. Opening must succeed
 * before filling, which walks the stream and the analysis stored by then. Each sensor's points
 * land at a place computed from their frame and sensor numbers.
 */
#include "app/convert/point_reading.h"

#include "app/convert/recording.h"
#include "app/file_names.h"
#include "input/frame_source.h"

namespace vantrel {

namespace {

// Writes each complete frame's points into a frames × points × 3 array.
struct PointArray {
  float* out;
  std::int32_t frames;
  std::size_t pointsPerSensor;
  std::size_t pointsPerFrame;
  double factor;

  void put(std::size_t at, const float (&xyz)[3]) const {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      out[3 * at + axis] = static_cast<float>(xyz[axis] * factor);
    }
  }

  void add(const SensorFrame& frame) const {
    // A frame past the counted ones has no room in the caller's array and is dropped.
    if (frame.frame >= frames) {
      return;
    }
    // With 2 sensors of 3 points, sensor 1 of frame 2 starts at point 2 × 6 + 1 × 3 = 15, which is
    // float 45.
    const std::size_t first = static_cast<std::size_t>(frame.frame) * pointsPerFrame +
                              static_cast<std::size_t>(frame.sensor) * pointsPerSensor;
    put(first, frame.origin);
    // The origin takes the first place, so there is one tip fewer than points.
    for (std::size_t tip = 0; tip + 1 < pointsPerSensor; ++tip) {
      put(first + 1 + tip, frame.tips[tip]);
    }
  }
};

}  // namespace

std::optional<std::string> PointReading::open(const ConvertOptions& options,
                                              const std::string& path, FileSystem& files,
                                              const ProgressHook& progress) {
  path_ = path;
  return openRecording(options, path, files, opened_, progress);
}

std::optional<std::string> PointReading::fill(float* points, double factor,
                                              const ProgressHook& progress) const {
  const Analysis& analysis = opened_.analysis;
  const PointArray array{points, analysis.frameCount,
                         static_cast<std::size_t>(analysis.pointsPerSensor()),
                         static_cast<std::size_t>(analysis.pointCount()), factor};
  const bool walked = FrameSource(opened_.stream, analysis)
                          .walk([&](const SensorFrame& frame) { array.add(frame); }, progress);
  // A file that shrank reads as zeros, which look like points.
  if (const std::optional<Failure> damage = opened_.input.damage()) {
    return "cannot read " + quotedName(path_) + ": " + damage->reason;
  }
  if (!walked) {
    return "stopped while reading " + quotedName(path_);
  }
  return std::nullopt;
}

}  // namespace vantrel
