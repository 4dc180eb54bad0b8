// The C3D parameter section: the groups POINT, ANALOG and FORCE_PLATFORM, TRIAL for a
// recording longer than a 16-bit frame count holds, and EVENT for a recording with events.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "c3d/format.h"
#include "input/analysis.h"

namespace vantrel {

struct ParametersWritten {
  // Bytes appended, padding included: whole blocks.
  std::int32_t size;
  // Where the value of POINT:DATA_START lies in the file, written as 0 until the section's
  // length is known.
  std::int32_t dataStartValuePos;
  // The events the EVENT group holds: all of them, unless the section had no room for them.
  std::size_t groupEvents;
};

// The recording's own unit, "in" or "cm", unscaled.
PointUnits recordingPointUnits(const Analysis& analysis);

// The section, appended after a header of `headerSize` bytes, with the distances in `units`.
ParametersWritten writeParameters(std::vector<std::uint8_t>& out, const Analysis& analysis,
                                  std::int32_t headerSize, const PointUnits& units);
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

// An array of `data.size() / entryBytes` entries of `entryBytes` bytes each, with the dimensions
// `leading` and then the number of entries. A dimension is one byte, so past 255 entries the rest
// go on in NAME2, NAME3 and so on, as the format has it and readers join them.
std::int32_t writeEntries(std::vector<std::uint8_t>& out, std::string_view name, int group,
                          ParameterType type, const std::vector<std::uint8_t>& leading,
                          std::string_view data, std::size_t entryBytes,
                          std::string_view description);

}  // namespace vantrel
