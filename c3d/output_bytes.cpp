#include "c3d/output_bytes.h"

#include <bit>

#include "base/bytes.h"

namespace vantrel {

namespace {

// Floats are appended as they lie in memory, which is the little-endian order of the file.
static_assert(std::endian::native == std::endian::little);

}  // namespace

std::int32_t appendByte(std::vector<std::uint8_t>& out, std::uint8_t value) {
  out.push_back(value);
  return 1;
}

std::int32_t appendWord(std::vector<std::uint8_t>& out, std::uint16_t value) {
  pushU16(out, value);
  return 2;
}

std::int32_t appendFloat(std::vector<std::uint8_t>& out, float value) {
  appendFloats(out, {&value, 1});
  return 4;
}

// One insert for the whole run: one per byte costs more than the point data's arithmetic.
void appendFloats(std::vector<std::uint8_t>& out, std::span<const float> values) {
  const std::span<const std::byte> bytes = std::as_bytes(values);
  const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data());
  out.insert(out.end(), first, first + bytes.size());
}

std::int32_t appendZeroWords(std::vector<std::uint8_t>& out, std::int32_t count) {
  if (count <= 0) {
    return 0;
  }
  out.insert(out.end(), 2 * static_cast<std::size_t>(count), 0);
  return 2 * count;
}

std::int32_t padToBlock(std::vector<std::uint8_t>& out) {
  const std::size_t padding = (kBlockSize - out.size() % kBlockSize) % kBlockSize;
  out.insert(out.end(), padding, 0);
  return static_cast<std::int32_t>(padding);
}

}  // namespace vantrel
