// Whole numbers as people type them: digits alone, all of the text.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace vantrel {

template <typename Integer>
std::optional<Integer> wholeNumber(std::string_view text) {
  Integer value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace vantrel
