#include <cmath>
#include <numbers>

#include "input/c3d_stream.h"
#include "input/record_walk.h"

namespace vantrel {

namespace {

constexpr float kHeldResidual = 255.0f;
constexpr int kMaskedSensors = 7;
constexpr double kDegreesToRadians = std::numbers::pi / 180.0;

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

}  // namespace

const std::uint8_t* C3DStream::zeroSampleBytes() const {
  return reinterpret_cast<const std::uint8_t*>(zeroSample);
}

// Orientation reads may reach past the last record when two orientation kinds share a list;
// bytes past the end of the stream read as 0.
void C3DStream::readSampleFloats(const std::uint8_t* sample, int count, double* values) const {
  const std::uint8_t* end = streamBytes + streamLength;
  const bool zero = sample == zeroSampleBytes();
  for (int i = 0; i < count; ++i) {
    values[i] = zero ? 0.0 : std::bit_cast<float>(loadU32Clipped(sample + 4 * i, end));
  }
}

void C3DStream::pointAtSlot(int sensor, const std::uint8_t* record, int slot) {
  const RecordLayout& layout = recordLayout;
  currentPositions[sensor] =
      layout.hasPosition() ? record + layout.positionOffset[slot] : zeroSampleBytes();
  currentOrientations[sensor] =
      layout.hasOrientation() ? record + layout.orientationOffset[slot] : zeroSampleBytes();
}

void C3DStream::primeSensors() {
  currentPositions.assign(sensorNumbers.size(), zeroSampleBytes());
  currentOrientations.assign(sensorNumbers.size(), zeroSampleBytes());
  std::vector<bool> primed(sensorNumbers.size(), false);
  std::size_t remaining = sensorNumbers.size();
  walkRecords(*this, [&](std::uint32_t offset) {
    const std::uint8_t* record = streamBytes + offset;
    const std::uint32_t slots = presentSlots(recordLayout, record);
    for (int k = 0; k < kSlotCount && remaining > 0; ++k) {
      if ((slots & (1u << k)) == 0) {
        continue;
      }
      const std::uint32_t number = slotSensorNumber(recordLayout, record, k);
      const auto found = std::find(sensorNumbers.begin(), sensorNumbers.end(), number);
      const auto sensor = static_cast<std::size_t>(found - sensorNumbers.begin());
      if (found != sensorNumbers.end() && !primed[sensor]) {
        pointAtSlot(static_cast<int>(sensor), record, k);
        primed[sensor] = true;
        --remaining;
      }
    }
    return remaining > 0;
  });
}

void C3DStream::writePointData() {
  primeSensors();
  FrameCursor cursor(sensorNumbers);
  walkRecords(*this, [&](std::uint32_t offset) {
    const std::uint8_t* record = streamBytes + offset;
    const std::uint32_t slots = presentSlots(recordLayout, record);
    for (int k = 0; k < kSlotCount; ++k) {
      if ((slots & (1u << k)) == 0) {
        continue;
      }
      const std::uint32_t number = slotSensorNumber(recordLayout, record, k);
      const int sensor = cursor.passSensor(
          number, [&](int held) { writeSensorPoints(static_cast<std::int16_t>(held), false); });
      if (sensor >= 0) {
        pointAtSlot(sensor, record, k);
        writeSensorPoints(static_cast<std::int16_t>(sensor), true);
      }
    }
  });
  padToBlock();
}

void C3DStream::writeSensorPoints(std::int16_t sensor, bool fresh) {
  double origin[3];
  readSampleFloats(currentPositions[sensor], 3, origin);
  const float residual = fresh ? freshResidual(sensor) : kHeldResidual;
  for (double value : origin) {
    appendFloat(static_cast<float>(value));
  }
  appendFloat(residual);
  if (!recordLayout.hasOrientation()) {
    return;
  }
  Matrix m;
  double sample[9];
  if (recordLayout.hasDirectionCosines) {
    readSampleFloats(currentOrientations[sensor], 9, sample);
    directionCosineMatrix(sample, m);
  } else if (recordLayout.hasQuaternion) {
    readSampleFloats(currentOrientations[sensor], 4, sample);
    quaternionMatrix(sample, m);
  } else {
    readSampleFloats(currentOrientations[sensor], 3, sample);
    eulerMatrix(sample, anglesInDegrees, m);
  }
  for (int axis = 0; axis < 3; ++axis) {
    for (int row = 0; row < 3; ++row) {
      appendFloat(static_cast<float>(origin[row] + m[row][axis]));
    }
    appendFloat(residual);
  }
}

}  // namespace vantrel
