// Little-endian reads of stream and file bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace vantrel {

inline std::uint32_t loadU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

inline float loadFloat(const std::uint8_t* p) {
  return std::bit_cast<float>(loadU32(p));
}

// A 32-bit word of which the bytes past `end` read as 0.
inline std::uint32_t loadU32Clipped(const std::uint8_t* p, const std::uint8_t* end) {
  if (end - p >= 4) {
    return loadU32(p);
  }
  std::uint8_t word[4] = {0, 0, 0, 0};
  if (end > p) {
    std::memcpy(word, p, static_cast<std::size_t>(end - p));
  }
  return loadU32(word);
}

}  // namespace vantrel
