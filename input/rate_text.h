// The frame rate that a user types, as the frame-rate box and the command line read it.
#pragma once

#include <string_view>

namespace vantrel {

// The decimal number at the start of the text's first line, of which at most 15 characters
// are looked at: "240hz, max" gives 240. A text that does not start with a number, or whose
// number is no finite 32-bit float, gives 0.
float parseRateText(std::string_view text);

}  // namespace vantrel
