// The C3D parameter section: the groups POINT, ANALOG and FORCE_PLATFORM, and TRIAL for a
// recording longer than a 16-bit frame count holds.
#pragma once

#include <cstdint>
#include <vector>

#include "input/analysis.h"

namespace vantrel {

struct ParametersWritten {
  // Bytes appended, padding included: whole blocks.
  std::int32_t size;
  // Where the value of POINT:DATA_START lies in the file, written as 0 until the section's
  // length is known.
  std::int32_t dataStartValuePos;
};

// The section, appended after a header of `headerSize` bytes.
ParametersWritten writeParameters(std::vector<std::uint8_t>& out, const Analysis& analysis,
                                  std::int32_t headerSize);

// The records the section is made of; each returns the bytes it appended.
std::int32_t writeGroup(std::vector<std::uint8_t>& out, const char* name, const char* description,
                        int group);
// A locked scalar of 1, 2 or 4 bytes: a byte, an integer or a float.
std::int32_t writeParameter(std::vector<std::uint8_t>& out, const char* name,
                            const char* description, int group, int elementSize, const void* value);
std::int32_t writeLabels(std::vector<std::uint8_t>& out, const Analysis& analysis);
std::int32_t writeDescriptions(std::vector<std::uint8_t>& out, const Analysis& analysis);
std::int32_t writeUnits(std::vector<std::uint8_t>& out, const char* units);

}  // namespace vantrel
