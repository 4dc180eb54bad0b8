#include "input/rate_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vantrel {

namespace {

constexpr std::size_t kRateTextLimit = 15;
constexpr std::string_view kBlanks = " \t\v\f";

}  // namespace

float parseRateText(std::string_view text) {
  text = text.substr(0, text.find_first_of("\r\n")).substr(0, kRateTextLimit);
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  // from_chars takes a minus sign but no plus sign: one plus is skipped here, and a minus
  // after it makes no number.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) {
      return 0.0f;
    }
  }
  // Read as a double, then rounded to a float: read as a float directly, a few texts would
  // give a neighbouring rate.
  double value = 0.0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{}) {
    return 0.0f;
  }
  // Infinity and NaN texts are read too, and give no rate.
  const auto rate = static_cast<float>(value);
  return std::isfinite(rate) ? rate : 0.0f;
}

}  // namespace vantrel
