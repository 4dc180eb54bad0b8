#include "input/frame_source.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

#include "input/record_walk.h"

namespace vantrel {

namespace {

constexpr double kDegreesToRadians = std::numbers::pi / 180.0;
// Sensor frames handed over at once: few enough to stay in the caches, enough that the hand-over
// costs nothing.
constexpr std::size_t kBatchFrames = 256;
constexpr WalkShare kPrimingShare{0.0, 0.0};
constexpr WalkShare kFramesShare{0.0, 1.0};

using Matrix = double[3][3];

void directionCosineMatrix(const double* d, Matrix m) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      m[r][c] = d[3 * r + c];
    }
  }
}

void quaternionMatrix(const double* q, Matrix m) {
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  m[0][0] = 1 - 2 * y * y - 2 * z * z;
  m[0][1] = 2 * x * y - 2 * w * z;
  m[0][2] = 2 * x * z + 2 * w * y;
  m[1][0] = 2 * x * y + 2 * w * z;
  m[1][1] = 1 - 2 * x * x - 2 * z * z;
  m[1][2] = 2 * y * z - 2 * w * x;
  m[2][0] = 2 * x * z - 2 * w * y;
  m[2][1] = 2 * y * z + 2 * w * x;
  m[2][2] = 1 - 2 * x * x - 2 * y * y;
}

// Rz(azimuth) * Ry(elevation) * Rx(roll).
void eulerMatrix(const double* angles, bool degrees, Matrix m) {
  const double scale = degrees ? kDegreesToRadians : 1.0;
  const double a = angles[0] * scale, e = angles[1] * scale, r = angles[2] * scale;
  const double sa = std::sin(a), ca = std::cos(a);
  const double se = std::sin(e), ce = std::cos(e);
  const double sr = std::sin(r), cr = std::cos(r);
  m[0][0] = ca * ce;
  m[0][1] = ca * se * sr - sa * cr;
  m[0][2] = sa * sr + ca * se * cr;
  m[1][0] = sa * ce;
  m[1][1] = ca * cr + sa * se * sr;
  m[1][2] = sa * se * cr - ca * sr;
  m[2][0] = -se;
  m[2][1] = ce * sr;
  m[2][2] = ce * cr;
}

// Floats of one orientation sample.
constexpr int sampleFloats(OrientationForm form) {
  constexpr int kFloats[] = {0, 9, 4, 3};
  return kFloats[static_cast<int>(form)];
}

template <OrientationForm form>
void rotationMatrix(const double* sample, bool degrees, Matrix m) {
  if constexpr (form == OrientationForm::DirectionCosines) {
    directionCosineMatrix(sample, m);
  } else if constexpr (form == OrientationForm::Quaternion) {
    quaternionMatrix(sample, m);
  } else {
    eulerMatrix(sample, degrees, m);
  }
}

}  // namespace

FrameSource::FrameSource(std::span<const std::uint8_t> stream, const Analysis& analysis)
    : stream_(stream), analysis_(analysis) {}

// Orientation reads may reach past the last record when two orientation kinds share a list;
// bytes past the end of the stream read as 0, and so does a value the records lack.
template <int count>
void FrameSource::readSampleFloats(const std::uint8_t* sample, double* values) const {
  if (sample == nullptr) {
    std::fill_n(values, count, 0.0);
    return;
  }
  const std::uint8_t* end = stream_.data() + stream_.size();
  // Only a sample at the very end can be cut short; the others need no check per value.
  if (end - sample >= 4 * count) {
    for (int i = 0; i < count; ++i) {
      values[i] = loadFloat(sample + 4 * i);
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    values[i] = std::bit_cast<float>(loadU32Clipped(sample + 4 * i, end));
  }
}

void FrameSource::pointAtSlot(std::size_t sensor, const std::uint8_t* record, int slot) {
  const RecordLayout& layout = analysis_.layout;
  positions_[sensor] = layout.hasPosition() ? record + layout.positionOffset[slot] : nullptr;
  orientations_[sensor] =
      layout.hasOrientation() ? record + layout.orientationOffset[slot] : nullptr;
}

// Every sensor starts from its first record, mostly found within the first frame: the search
// counts for nothing of the walk's progress.
bool FrameSource::prime(const ProgressHook& progress) {
  const std::vector<std::uint32_t>& numbers = analysis_.sensorNumbers;
  positions_.assign(numbers.size(), nullptr);
  orientations_.assign(numbers.size(), nullptr);
  std::vector<bool> primed(numbers.size(), false);
  std::size_t remaining = numbers.size();
  return forEachSensorSlot(RecordStream{stream_, analysis_.layout}, progress, kPrimingShare,
                           [&](const std::uint8_t* record, int slot, std::uint32_t number) {
                             const auto found = std::find(numbers.begin(), numbers.end(), number);
                             const auto sensor = static_cast<std::size_t>(found - numbers.begin());
                             if (found != numbers.end() && !primed[sensor]) {
                               pointAtSlot(sensor, record, slot);
                               primed[sensor] = true;
                               --remaining;
                             }
                             return remaining > 0;
                           });
}

bool FrameSource::walk(const Sink& sink, const ProgressHook& progress) {
  // One walk per orientation form, so that the form is chosen once per walk, not per frame.
  static constexpr bool (FrameSource::*kWalks[])(const Sink&, const ProgressHook&) = {
      &FrameSource::walkFrames<OrientationForm::None>,
      &FrameSource::walkFrames<OrientationForm::DirectionCosines>,
      &FrameSource::walkFrames<OrientationForm::Quaternion>,
      &FrameSource::walkFrames<OrientationForm::Euler>,
  };
  return prime(progress) &&
         (this->*kWalks[static_cast<int>(orientationForm(analysis_.layout))])(sink, progress);
}

// The main walk: every record's sensor, after the held frames of the sensors it skips.
template <OrientationForm form>
bool FrameSource::walkFrames(const Sink& sink, const ProgressHook& progress) {
  std::array<SensorFrame, kBatchFrames> batch;
  std::size_t used = 0;
  bool goOn = true;
  FrameCursor cursor(analysis_.sensorNumbers);
  const auto put = [&](int sensor, bool fresh) {
    if (used == batch.size()) {
      goOn = sink({batch.data(), used});
      used = 0;
    }
    SensorFrame& frame = batch[used++];
    frame.frame = cursor.completedFrames();
    frame.sensor = static_cast<std::int16_t>(sensor);
    frame.fresh = fresh;
    fill<form>(frame);
  };
  const bool walked =
      forEachSensorSlot(RecordStream{stream_, analysis_.layout}, progress, kFramesShare,
                        [&](const std::uint8_t* record, int slot, std::uint32_t number) {
                          cursor.passSensor(
                              number, [&](int held) { put(held, false); },
                              [&](int sensor) {
                                pointAtSlot(static_cast<std::size_t>(sensor), record, slot);
                                put(sensor, true);
                              });
                          return goOn;
                        });
  return walked && goOn && (used == 0 || sink({batch.data(), used}));
}

// The sensor's points from its held samples: the origin, then the three axis tips when the
// records carry an orientation.
template <OrientationForm form>
void FrameSource::fill(SensorFrame& frame) const {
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
