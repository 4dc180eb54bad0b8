#include "input/rate_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "base/names.h"
#include "base/printable.h"

namespace vantrel {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kRateUnit = "hz";
// The catalogue marks a tracker's highest rate so: "240hz, max".
constexpr std::string_view kHighestRateMark = "max";

std::string_view withoutBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

bool startsWithWord(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && sameName(text.substr(0, word.size()), word);
}

// The text after blanks, an optional `word` and blanks.
std::string_view withoutOptionalWord(std::string_view text, std::string_view word) {
  text = withoutBlanks(text);
  if (startsWithWord(text, word)) {
    text.remove_prefix(word.size());
  }
  return withoutBlanks(text);
}

std::size_t digitsAt(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
    ++end;
  }
  return end - at;
}

// The length of the decimal number at the start of the text: digits with an optional point, or
// a point and digits, then an optional exponent with its digits; 0 where none begins.
std::size_t decimalNumberLength(std::string_view text) {
  std::size_t at = digitsAt(text, 0);
  bool digits = at > 0;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction = digitsAt(text, at + 1);
    digits = digits || fraction > 0;
    at += 1 + fraction;
  }
  if (!digits) {
    return 0;
  }
  if (at < text.size() && lowerAscii(text[at]) == 'e') {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
      ++exponent;
    }
    const std::size_t exponentDigits = digitsAt(text, exponent);
    if (exponentDigits == 0) {
      return 0;
    }
    at = exponent + exponentDigits;
  }
  return at;
}

// The number of a rate text, or nothing when the text says anything but a rate.
std::optional<std::string_view> rateNumber(std::string_view text) {
  text = withoutBlanks(text);
  if (text.starts_with('+')) {
    text.remove_prefix(1);
  }
  const std::size_t length = decimalNumberLength(text);
  if (length == 0) {
    return std::nullopt;
  }
  std::string_view rest = withoutOptionalWord(text.substr(length), kRateUnit);
  if (rest.starts_with(',')) {
    rest = withoutBlanks(rest.substr(1));
    if (!startsWithWord(rest, kHighestRateMark)) {
      return std::nullopt;
    }
    rest = withoutBlanks(rest.substr(kHighestRateMark.size()));
  }
  if (!rest.empty()) {
    return std::nullopt;
  }
  return text.substr(0, length);
}

}  // namespace

Expected<float> readRate(std::string_view text) {
  text = text.substr(0, text.find_first_of("\r\n"));
  const std::optional<std::string_view> number = rateNumber(text);
  if (!number) {
    std::string pointed(text);
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    if (pointed != text && rateNumber(pointed)) {
      return Failure{quotedName(text) + " has a decimal comma; write " + printableName(pointed)};
    }
    return Failure{quotedName(text) + " is no frame rate: write a number, such as 120 or 29.97hz"};
  }
  // Read as a double, then rounded to a float: read as a float directly, a few texts would give
  // a neighbouring rate.
  double parsed = 0;
  std::from_chars(number->data(), number->data() + number->size(), parsed);
  const auto rate = static_cast<float>(parsed);
  if (!(std::isfinite(rate) && rate > 0.0f)) {
    return Failure{quotedName(text) + " holds no frame rate above 0"};
  }
  return rate;
}

float rateOrZero(std::string_view text) {
  const Expected<float> rate = readRate(text);
  return rate ? *rate : 0.0f;
}

}  // namespace vantrel
