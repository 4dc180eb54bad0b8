// The frame rate that a user writes, as the window's Frame Rate box, the command line's --rate
// and Python's rate= all read it: one grammar, one set of reasons.
#pragma once

#include <string_view>

#include "files/result.h"

namespace vantrel {

// The rate of the text's first line: blanks, an optional '+', a decimal number with a point,
// blanks and an optional "hz" in any case, then at most the catalogue's ", max", and nothing
// else. Read into a 32-bit float; it must be finite and above 0. The reason names the text and
// follows the setting's name: "'119,88' has a decimal comma; write 119.88".
Expected<float> readRate(std::string_view text);

// The rate of a text that the program wrote itself, such as a tracker's "240hz, max"; 0 where
// it holds none.
float rateOrZero(std::string_view text);

}  // namespace vantrel
