/*
 * Checks the little-endian helpers against bytes written out by hand: storing in place, loading
 * back, appending to a vector, and loading a word cut short by the end of its data.
 */
#include "base/bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrel {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(LittleEndian, StoresLowByteFirstAndLoadsWhatItStored) {
  Bytes bytes(10);
  storeU16(&bytes[0], 0x1234);
  storeU32(&bytes[2], 0x89ABCDEF);
  storeFloat(&bytes[6], -1.0f);
  EXPECT_EQ(bytes, (Bytes{0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0x00, 0x00, 0x80, 0xBF}));
  EXPECT_EQ(loadU16(&bytes[0]), 0x1234);
  EXPECT_EQ(loadU32(&bytes[2]), 0x89ABCDEFu);
  EXPECT_EQ(loadFloat(&bytes[6]), -1.0f);

  // Appending must give the same ten bytes as storing in place.
  Bytes pushed;
  pushU16(pushed, 0x1234);
  pushU32(pushed, 0x89ABCDEF);
  pushFloat(pushed, -1.0f);
  EXPECT_EQ(pushed, bytes);
}

TEST(LittleEndian, ClippedLoadReadsBytesPastTheEndAsZero) {
  // The two leading bytes keep `word - 2`, the end in the last case, inside the vector.
  const Bytes bytes = {0xAA, 0xBB, 0x01, 0x02, 0x03, 0x04};
  const std::uint8_t* word = &bytes[2];
  const struct {
    std::ptrdiff_t available;
    std::uint32_t value;
  } cases[] = {{4, 0x04030201}, {3, 0x030201}, {1, 0x01}, {0, 0}, {-2, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(loadU32Clipped(word, word + c.available), c.value) << c.available;
  }
}

}  // namespace
}  // namespace vantrel
