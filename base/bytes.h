// Little-endian loads and stores of the 16- and 32-bit words and floats that recordings and
// C3D files hold. The loads are written byte by byte, which compilers turn into plain loads.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vantrel {

inline std::uint16_t loadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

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

// `count` floats from `p` on, widened to double; bytes past `end` read as 0.
template <int count>
void loadFloatsClipped(const std::uint8_t* p, const std::uint8_t* end, double* values) {
  // Only a run at the very end can be cut short; the others need no check per value.
  if (end - p >= 4 * count) {
    for (int i = 0; i < count; ++i) {
      values[i] = loadFloat(p + 4 * i);
    }
    return;
  }
  for (int i = 0; i < count; ++i) {
    values[i] = std::bit_cast<float>(loadU32Clipped(p + 4 * i, end));
  }
}

inline void storeU16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void storeU32(std::uint8_t* p, std::uint32_t value) {
  storeU16(p, static_cast<std::uint16_t>(value));
  storeU16(p + 2, static_cast<std::uint16_t>(value >> 16));
}

inline void storeFloat(std::uint8_t* p, float value) {
  storeU32(p, std::bit_cast<std::uint32_t>(value));
}

// Appending stores, for bytes built up front to back.
inline void pushU16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
  bytes.resize(bytes.size() + 2);
  storeU16(bytes.data() + bytes.size() - 2, value);
}

inline void pushU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  bytes.resize(bytes.size() + 4);
  storeU32(bytes.data() + bytes.size() - 4, value);
}

inline void pushFloat(std::vector<std::uint8_t>& bytes, float value) {
  pushU32(bytes, std::bit_cast<std::uint32_t>(value));
}

}  // namespace vantrel
