#include "input/rate_text.h"

#include <charconv>
#include <cmath>

namespace vantrel {

namespace {

constexpr std::size_t kRateTextLimit = 15;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::size_t skipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && isDigit(text[i])) {
    ++i;
  }
  return i;
}

// Length of the number at the start of the text: sign, digits with an optional fraction
// (".5" and "5." count) and an optional exponent; 0 when there is none.
std::size_t numberLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  const std::size_t integerEnd = skipDigits(text, i);
  std::size_t end = integerEnd;
  std::size_t digits = integerEnd - i;
  if (end < text.size() && text[end] == '.') {
    const std::size_t fractionEnd = skipDigits(text, end + 1);
    digits += fractionEnd - (end + 1);
    end = fractionEnd;
  }
  if (digits == 0) {
    return 0;
  }
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t e = end + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) {
      ++e;
    }
    const std::size_t exponentEnd = skipDigits(text, e);
    if (exponentEnd > e) {
      end = exponentEnd;
    }
  }
  return end;
}

}  // namespace

float parseRateText(std::string_view text) {
  text = text.substr(0, text.find_first_of("\r\n"));
  text = text.substr(0, kRateTextLimit);
  std::size_t start = 0;
  while (start < text.size() && isBlank(text[start])) {
    ++start;
  }
  text.remove_prefix(start);
  std::size_t length = numberLength(text);
  if (length == 0) {
    return 0.0f;
  }
  // from_chars takes no leading plus sign.
  std::size_t from = text[0] == '+' ? 1 : 0;
  double value = 0.0;
  const auto result = std::from_chars(text.data() + from, text.data() + length, value);
  if (result.ec != std::errc{}) {
    return 0.0f;
  }
  const auto rate = static_cast<float>(value);
  return std::isfinite(rate) ? rate : 0.0f;
}

}  // namespace vantrel
