#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "input/c3d_stream.h"
#include "input/record_walk.h"

namespace vantrel {

namespace {

constexpr float kHeldResidual = 255.0f;
constexpr int kMaskedSensors = 7;
constexpr double kDegreesToRadians = std::numbers::pi / 180.0;
// An origin and three axis tips of four floats each.
constexpr std::size_t kGroupFloats = 16;
// 16 KiB of groups between appends.
constexpr std::size_t kPendingGroups = 256;
constexpr WalkShare kPrimingShare{0.0, 0.0};
constexpr WalkShare kGroupsShare{0.0, 1.0};

using Matrix = double[3][3];

float freshResidual(int sensor) {
  return sensor < kMaskedSensors ? static_cast<float>(256 << sensor) : 0.0f;
}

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

const std::uint8_t* C3DStream::zeroSampleBytes() const {
  return reinterpret_cast<const std::uint8_t*>(zeroSample);
}

// Orientation reads may reach past the last record when two orientation kinds share a list;
// bytes past the end of the stream read as 0.
template <int count>
void C3DStream::readSampleFloats(const std::uint8_t* sample, double* values) const {
  if (sample == zeroSampleBytes()) {
    std::fill_n(values, count, 0.0);
    return;
  }
  const std::uint8_t* end = streamBytes + streamLength;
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

void C3DStream::pointAtSlot(int sensor, const std::uint8_t* record, int slot) {
  const RecordLayout& layout = recordLayout;
  const auto index = static_cast<std::size_t>(sensor);
  currentPositions[index] =
      layout.hasPosition() ? record + layout.positionOffset[slot] : zeroSampleBytes();
  currentOrientations[index] =
      layout.hasOrientation() ? record + layout.orientationOffset[slot] : zeroSampleBytes();
}

bool C3DStream::primeSensors() {
  currentPositions.assign(sensorNumbers.size(), zeroSampleBytes());
  currentOrientations.assign(sensorNumbers.size(), zeroSampleBytes());
  std::vector<bool> primed(sensorNumbers.size(), false);
  std::size_t remaining = sensorNumbers.size();
  // Over as soon as every sensor has been seen, mostly within the first frame: it counts for
  // nothing of the build's progress.
  return forEachSensorSlot(
      *this, kPrimingShare, [&](const std::uint8_t* record, int slot, std::uint32_t number) {
        const auto found = std::find(sensorNumbers.begin(), sensorNumbers.end(), number);
        const auto sensor = static_cast<std::size_t>(found - sensorNumbers.begin());
        if (found != sensorNumbers.end() && !primed[sensor]) {
          pointAtSlot(static_cast<int>(sensor), record, slot);
          primed[sensor] = true;
          --remaining;
        }
        return remaining > 0;
      });
}

bool C3DStream::writePointData() {
  // One writer per orientation form, so that the form is chosen once per file, not per group.
  static constexpr bool (C3DStream::*kGroupWriters[])() = {
      &C3DStream::writeGroups<OrientationForm::None>,
      &C3DStream::writeGroups<OrientationForm::DirectionCosines>,
      &C3DStream::writeGroups<OrientationForm::Quaternion>,
      &C3DStream::writeGroups<OrientationForm::Euler>,
  };
  if (!primeSensors() ||
      !(this->*kGroupWriters[static_cast<int>(orientationForm(recordLayout))])()) {
    return false;
  }
  padToBlock();
  return true;
}

// The main walk: every record's groups, and the held groups of the sensors it skips.
template <OrientationForm form>
bool C3DStream::writeGroups() {
  // Groups are appended some kilobytes at a time: appending each one alone costs more than
  // working it out.
  std::array<float, kPendingGroups * kGroupFloats> pending;
  std::size_t used = 0;
  const auto put = [&](int sensor, bool fresh) {
    if (used + kGroupFloats > pending.size()) {
      appendFloats({pending.data(), used});
      handOverFinishedBytes();
      used = 0;
    }
    used +=
        writeSensorPoints<form>(static_cast<std::int16_t>(sensor), fresh, pending.data() + used);
  };
  FrameCursor cursor(sensorNumbers);
  const bool walked = forEachSensorSlot(
      *this, kGroupsShare, [&](const std::uint8_t* record, int slot, std::uint32_t number) {
        const int sensor = cursor.passSensor(number, [&](int held) { put(held, false); });
        if (sensor >= 0) {
          pointAtSlot(sensor, record, slot);
          put(sensor, true);
        }
      });
  appendFloats({pending.data(), used});
  return walked;
}

// Fills `group` with the sensor's points from its held references: the origin, then the three
// axis tips when the records carry an orientation. Returns the number of floats.
template <OrientationForm form>
std::size_t C3DStream::writeSensorPoints(std::int16_t sensor, bool fresh, float* group) const {
  const auto index = static_cast<std::size_t>(sensor);
  double origin[3];
  readSampleFloats<3>(currentPositions[index], origin);
  const float residual = fresh ? freshResidual(sensor) : kHeldResidual;
  float* out = group;
  for (double value : origin) {
    *out++ = static_cast<float>(value);
  }
  *out++ = residual;
  if constexpr (form == OrientationForm::None) {
    return 4;
  } else {
    double sample[static_cast<std::size_t>(sampleFloats(form))];
    readSampleFloats<sampleFloats(form)>(currentOrientations[index], sample);
    Matrix m;
    rotationMatrix<form>(sample, anglesInDegrees, m);
    for (int axis = 0; axis < 3; ++axis) {
      for (int row = 0; row < 3; ++row) {
        *out++ = static_cast<float>(origin[row] + m[row][axis]);
      }
      *out++ = residual;
    }
    return kGroupFloats;
  }
}

}  // namespace vantrel
