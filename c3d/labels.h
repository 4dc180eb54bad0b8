// Fixed-width texts of the C3D file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "input/analysis.h"

namespace vantrel {

// The labels of one sensor's points: origin, then the three axis tips.
inline constexpr const char* kPointLabelFormats[] = {"S%uO", "S%uX", "S%uY", "S%uZ"};

// A point's label in full, as the text tables name the point; the C3D file cuts it to the
// width of its labels.
inline std::string pointLabel(std::uint32_t sensorNumber, int point) {
  char text[24];
  const int length = std::snprintf(text, sizeof text, kPointLabelFormats[point], sensorNumber);
  return {text, static_cast<std::size_t>(length)};
}

// How wide the C3D file's point labels are: four characters, as the sensor numbers up to 99 give
// them, or as many as the longest label needs, so that no label is cut to another's.
inline constexpr std::size_t kShortestLabelWidth = 4;

inline std::size_t pointLabelWidth(const Analysis& analysis) {
  std::size_t width = kShortestLabelWidth;
  if (!analysis.sensorNumbers.empty()) {
    width = std::max(width, pointLabel(analysis.sensorNumbers.back(), 0).size());
  }
  return width;
}

// printf-style text cut or padded with spaces to exactly `width` characters.
template <typename... Args>
std::string fixedText(std::size_t width, const char* format, Args... args) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, format, args...);
  std::string result(text,
                     length < 0 ? 0 : std::min(static_cast<std::size_t>(length), sizeof text - 1));
  result.resize(width, ' ');
  return result;
}

}  // namespace vantrel
