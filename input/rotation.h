// The rotation that a record's orientation stands for, in double precision.
#pragma once

#include <cmath>
#include <limits>
#include <numbers>

#include "input/angles.h"
#include "input/record_layout.h"

namespace vantrel {

using Matrix = double[3][3];

inline void directionCosineMatrix(const double* d, Matrix m) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      m[r][c] = d[3 * r + c];
    }
  }
}

inline void quaternionMatrix(const double* q, Matrix m) {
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
inline void eulerMatrix(const double* angles, bool degrees, Matrix m) {
  constexpr double kDegreesToRadians = std::numbers::pi / 180.0;
  const double scale = degrees ? kDegreesToRadians : 1.0;
  // Our own sine and cosine, not the C library's, so that Windows gives the same bits.
  const auto [sa, ca] = sineCosine(angles[0] * scale);
  const auto [se, ce] = sineCosine(angles[1] * scale);
  const auto [sr, cr] = sineCosine(angles[2] * scale);
  m[0][0] = ca * ce;
  m[0][1] = ca * se * sr - sa * cr;
  m[0][2] = sa * sr + ca * se * cr;
  m[1][0] = sa * ce;
  m[1][1] = ca * cr + sa * se * sr;
  m[1][2] = sa * se * cr - ca * sr;
  m[2][0] = -se;
  m[2][1] = ce * sr;
  m[2][2] = ce * cr;
  // The sign of a NaN that an angle of NaN or infinity leaves is whatever the compiler's
  // arrangement of the arithmetic gives, which differs between optimisation levels and so
  // between builds; one NaN for all keeps the built bytes the same.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      m[r][c] = std::isnan(m[r][c]) ? std::numeric_limits<double>::quiet_NaN() : m[r][c];
    }
  }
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

}  // namespace vantrel
