// Fixed-width texts of the C3D file.
#pragma once

#include <cstdio>
#include <string>

namespace vantrel {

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
