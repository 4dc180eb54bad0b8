// The frames of a processed recording, each sensor's points in each frame, for whoever makes
// something of them: the C3D point data, a picture, another file format.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "input/analysis.h"
#include "input/progress.h"
#include "input/record_walk.h"
#include "input/rotation.h"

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
  // Both must outlive the source.
  FrameSource(std::span<const std::uint8_t> stream, const Analysis& analysis);

  // Calls take(const SensorFrame&) for each sensor of each frame; a `take` that returns bool
  // stops the walk by returning false. A template, so that what each sink makes of a frame is
  // worked out where the frame is, with no copy between: an hour holds tens of millions of
  // sensor frames. False when `progress` or `take` stopped it.
  template <typename Take>
  bool walk(Take&& take, const ProgressHook& progress = {});
  // As walk, for sinks that take the origins of the first `sensors` sensors alone, and their
  // tips in every `tipsEvery`-th frame alone (the frames whose number it divides; 0: in none):
  // the other tips are left 0, and the walk is spared their rotations and the other sensors'
  // samples. The rotation of Euler angles takes longer than the rest of the walk.
  template <typename Take>
  bool walkOrigins(Take&& take, std::size_t sensors, const ProgressHook& progress = {},
                   std::int32_t tipsEvery = 0);

  // Each sensor's latest position and orientation sample after a walk: a place in the stream,
  // or null for a value the records lack.
  const std::vector<const std::uint8_t*>& latestPositions() const { return positions_; }
  const std::vector<const std::uint8_t*>& latestOrientations() const { return orientations_; }

 private:
  // The walk over every frame takes all of a build's progress; finding each sensor's first
  // record beforehand, mostly within the first frame, takes none.
  static constexpr WalkShare kFramesShare{0.0, 1.0};

  // `someSensors`: hands out the first handedOut_ sensors alone, and their tips in every
  // tipsEvery_-th frame alone. A template argument, so that the walks of every sensor test
  // nothing.
  template <bool someSensors, typename Take>
  bool walkForms(Take& take, const ProgressHook& progress);
  template <OrientationForm form, bool someSensors, typename Take>
  bool walkFrames(Take& take, const ProgressHook& progress);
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
  // The sensors that a walk of some sensors hands out: the first ones, by index.
  int handedOut_ = 0;
  std::int32_t tipsEvery_ = 1;
};

template <typename Take>
bool FrameSource::walk(Take&& take, const ProgressHook& progress) {
  return prime(progress) && walkForms<false>(take, progress);
}

template <typename Take>
bool FrameSource::walkOrigins(Take&& take, std::size_t sensors, const ProgressHook& progress,
                              std::int32_t tipsEvery) {
  handedOut_ = static_cast<int>(std::min(sensors, analysis_.sensorNumbers.size()));
  tipsEvery_ = tipsEvery;
  if (!prime(progress)) {
    return false;
  }
  return tipsEvery > 0 ? walkForms<true>(take, progress)
                       : walkFrames<OrientationForm::None, true>(take, progress);
}

// One walk per orientation form, so that the form is chosen once per walk, not per frame.
template <bool someSensors, typename Take>
bool FrameSource::walkForms(Take& take, const ProgressHook& progress) {
  switch (orientationForm(analysis_.layout)) {
    case OrientationForm::None:
      return walkFrames<OrientationForm::None, someSensors>(take, progress);
    case OrientationForm::DirectionCosines:
      return walkFrames<OrientationForm::DirectionCosines, someSensors>(take, progress);
    case OrientationForm::Quaternion:
      return walkFrames<OrientationForm::Quaternion, someSensors>(take, progress);
    case OrientationForm::Euler:
      break;
  }
  return walkFrames<OrientationForm::Euler, someSensors>(take, progress);
}

// The main walk: every record's sensor, after the held frames of the sensors it skips.
template <OrientationForm form, bool someSensors, typename Take>
bool FrameSource::walkFrames(Take& take, const ProgressHook& progress) {
  bool goOn = true;
  FrameCursor cursor(analysis_.sensorNumbers);
  SensorFrame frame{};
  // The next frame whose tips a walk of some sensors works out: frames come in order, so that a
  // comparison per sensor frame does, where a division would cost as much as the rest.
  std::int32_t tipsFrame = 0;
  // One copy of a frame's work for held and fresh sensors alike, out of the walk's loop: the
  // loop stays small, and little of it lives across the sine and cosine calls of Euler angles.
  const auto put = [&](int sensor, bool fresh) __attribute__((noinline)) {
    frame.frame = cursor.completedFrames();
    frame.sensor = static_cast<std::int16_t>(sensor);
    frame.fresh = fresh;
    if constexpr (someSensors && form != OrientationForm::None) {
      if (frame.frame > tipsFrame) {
        tipsFrame += tipsEvery_;
      }
      if (frame.frame == tipsFrame) {
        fill<form>(frame);
      } else {
        fill<OrientationForm::None>(frame);
        std::fill_n(&frame.tips[0][0], std::size(frame.tips) * std::size(frame.tips[0]), 0.0f);
      }
    } else {
      fill<form>(frame);
    }
    goOn = visitAndGoOn(take, std::as_const(frame)) && goOn;
  };
  const bool walked =
      forEachSensorSlot(RecordStream{stream_, analysis_.layout}, progress, kFramesShare,
                        [&](const std::uint8_t* record, int slot, std::uint32_t number) {
                          cursor.passSensor(
                              number,
                              [&](int held) {
                                if (!someSensors || held < handedOut_) {
                                  put(held, false);
                                }
                              },
                              [&](int sensor) {
                                if (!someSensors || sensor < handedOut_) {
                                  pointAtSlot(static_cast<std::size_t>(sensor), record, slot);
                                  put(sensor, true);
                                }
                              });
                          return goOn;
                        });
  return walked && goOn;
}

inline void FrameSource::pointAtSlot(std::size_t sensor, const std::uint8_t* record, int slot) {
  const RecordLayout& layout = analysis_.layout;
  positions_[sensor] = layout.hasPosition() ? record + layout.positionOffset[slot] : nullptr;
  orientations_[sensor] =
      layout.hasOrientation() ? record + layout.orientationOffset[slot] : nullptr;
}

// Orientation reads may reach past the last record when two orientation kinds share a list;
// bytes past the end of the stream read as 0, and so does a value the records lack.
template <int count>
void FrameSource::readSampleFloats(const std::uint8_t* sample, double* values) const {
  if (sample == nullptr) {
    std::fill_n(values, count, 0.0);
    return;
  }
  loadFloatsClipped<count>(sample, stream_.data() + stream_.size(), values);
}

// The sensor's points from its held samples: the origin, then the three axis tips when the
// records carry an orientation.
template <OrientationForm form>
inline void FrameSource::fill(SensorFrame& frame) const {
  const auto sensor = static_cast<std::size_t>(frame.sensor);
  double origin[3];
  readSampleFloats<3>(positions_[sensor], origin);
  for (int axis = 0; axis < 3; ++axis) {
    frame.origin[axis] = static_cast<float>(origin[axis]);
  }
  if constexpr (form != OrientationForm::None) {
    double sample[static_cast<std::size_t>(sampleFloats(form))];
    readSampleFloats<sampleFloats(form)>(orientations_[sensor], sample);
    Matrix m;
    rotationMatrix<form>(sample, analysis_.anglesInDegrees, m);
    for (int axis = 0; axis < 3; ++axis) {
      for (int row = 0; row < 3; ++row) {
        frame.tips[axis][row] = static_cast<float>(origin[row] + m[row][axis]);
      }
    }
  }
}

}  // namespace vantrel
