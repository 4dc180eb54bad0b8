// Values of the C3D format that more than one section of the file writes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantrel {

// The most frames that the header's last frame and POINT:FRAMES, 16-bit words, can count.
inline constexpr std::int32_t kMaxWordFrames = 65535;

// The frame count as those words hold it.
inline std::uint16_t wordFrameCount(std::int32_t frames) {
  return static_cast<std::uint16_t>(std::min(frames, kMaxWordFrames));
}

// Bytes of one point of the point data: X, Y, Z and the residual, as floats.
inline constexpr std::size_t kPointBytes = 16;

// A negative scale factor says that the point data are stored as floats.
inline constexpr float kFloatScale = -1.0f;

// Element types of parameter data, numbered as the format numbers them.
enum class ParameterType : std::int8_t { Character = -1, Byte = 1, Integer = 2, Float = 4 };

// The unit that the point data give distances in, as POINT:UNITS names it ("mm", "in"), and
// what the recording's distances are multiplied by to be in it.
struct PointUnits {
  std::string_view symbol;
  double factor;
};

}  // namespace vantrel
