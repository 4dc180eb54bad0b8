// The append operations that build a C3D file: every multi-byte value little-endian, floats as
// IEEE 754. Each returns the number of bytes it appended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vantrel {

// C3D files are made of blocks of this many bytes.
inline constexpr std::size_t kBlockSize = 512;

std::int32_t appendByte(std::vector<std::uint8_t>& out, std::uint8_t value);
std::int32_t appendWord(std::vector<std::uint8_t>& out, std::uint16_t value);
std::int32_t appendFloat(std::vector<std::uint8_t>& out, float value);
// Each float as appendFloat appends it.
void appendFloats(std::vector<std::uint8_t>& out, std::span<const float> values);
std::int32_t appendZeroWords(std::vector<std::uint8_t>& out, std::int32_t count);
// Zeros up to the end of the block.
std::int32_t padToBlock(std::vector<std::uint8_t>& out);

}  // namespace vantrel
