// The C3D header: the first block of the file, with up to 18 events.
#pragma once

#include <cstdint>
#include <vector>

#include "input/analysis.h"

namespace vantrel {

struct HeaderWritten {
  // Bytes appended: one block.
  std::int32_t size;
  // Where the data-start word lies, written as 0 until the parameter section's length is known.
  std::int32_t dataStartWordPos;
};

HeaderWritten writeHeader(std::vector<std::uint8_t>& out, const Analysis& analysis);

}  // namespace vantrel
