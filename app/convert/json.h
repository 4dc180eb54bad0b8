// JSON text for the probe and any output in JSON lines: strings that every reader takes, numbers
// as a float holds them, arrays of anything that can be written.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// A JSON string: quotes, backslashes and control characters escaped. A byte that is no UTF-8
// would make the whole document unreadable; it is written as the code point U+DC80 to U+DCFF
// that stands for it in Python's file names (surrogateescape), so that names that differ stay
// apart and os.fsencode() gives back their bytes.
std::string jsonString(std::string_view text);

// Every digit a float holds; JSON has no infinities or NaN, so such a value is null.
std::string jsonNumber(double value);

std::string jsonBool(bool value);

// `each(item)` of every item, in order.
template <typename Items, typename Each>
std::string jsonArray(const Items& items, Each each) {
  std::string json = "[";
  for (const auto& item : items) {
    json += (json.size() > 1 ? ", " : "") + each(item);
  }
  return json + "]";
}

}  // namespace vantrel
