#include "table/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace vantrel {

namespace {

constexpr double kPowersOfTen[kMostDecimals + 1] = {1e0, 1e1, 1e2, 1e3, 1e4,
                                                    1e5, 1e6, 1e7, 1e8, 1e9};
// Below this, a double's rounding to an integer is exact and its digits are all worth writing.
constexpr double kMostScaled = 1e15;

// "00" to "99": two digits at a time halve the divisions.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

char* putText(char* out, std::string_view text) {
  return std::copy(text.begin(), text.end(), out);
}

// Neither is a number to_chars writes as the readers expect.
char* putNonFinite(char* out, double value) {
  if (std::isnan(value)) {
    return putText(out, "NaN");
  }
  return putText(out, value < 0 ? "-Inf" : "Inf");
}

// Exactly `count` digits of `value`, leading zeros included, ending at `end`.
template <typename Unsigned>
void putDigitsBefore(char* end, Unsigned value, int count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[static_cast<std::size_t>(2 * (value % 100))], 2);
    value /= 100;
  }
  if (count == 1) {
    *--end = static_cast<char>('0' + value % 10);
  }
}

// The digits of `whole`, counted without a loop: the bits tell the count or one more.
char* putLongWhole(char* out, std::uint64_t whole) {
  constexpr auto kPowers = [] {
    std::array<std::uint64_t, 20> powers{1};
    for (std::size_t i = 1; i < powers.size(); ++i) {
      powers[i] = powers[i - 1] * 10;
    }
    return powers;
  }();
  const auto estimate = static_cast<int>((std::bit_width(whole | 1) * 1233) >> 12);
  const int count = estimate + (whole >= kPowers[static_cast<std::size_t>(estimate)] ? 1 : 0);
  putDigitsBefore(out + count, whole, count);
  return out + count;
}

// Below 10^4, as nearly every distance and time is, the digits are worked out as four and the
// leading zeros shifted away, with no branch: the number of digits follows no pattern from one
// column to the next. Writes up to four characters past the end.
char* putWhole(char* out, std::uint64_t whole) {
  constexpr std::uint64_t kShortWhole = 10000;
  if (whole >= kShortWhole) {
    return putLongWhole(out, whole);
  }
  const auto value = static_cast<std::uint32_t>(whole);
  char digits[4];
  std::memcpy(digits, &kDigitPairs[2 * (value / 100)], 2);
  std::memcpy(digits + 2, &kDigitPairs[2 * (value % 100)], 2);
  const int count = 1 + (value >= 10) + (value >= 100) + (value >= 1000);
  // The last `count` digits, first: four characters as one word, in the order they are stored.
  std::uint32_t word;
  std::memcpy(&word, digits, 4);
  if constexpr (std::endian::native == std::endian::little) {
    word >>= 8 * (4 - count);
  } else {
    word <<= 8 * (4 - count);
  }
  std::memcpy(out, &word, 4);
  return out + count;
}

// putDecimal with the decimals known, so that each division is by a constant; `scaled` is the
// value times 10^decimals, below kMostScaled.
template <int decimals>
char* putScaled(char* out, double scaled) {
  constexpr auto kUnit = static_cast<std::uint64_t>(kPowersOfTen[decimals]);
  const bool negative = scaled < 0;
  const auto magnitude = static_cast<std::uint64_t>(std::fabs(scaled) + 0.5);
  // A sign without branching on it: the signs of a table's columns follow no pattern.
  *out = '-';
  out += negative && magnitude != 0;
  const std::uint64_t whole = magnitude / kUnit;
  const auto fraction = static_cast<std::uint32_t>(magnitude - whole * kUnit);
  out = putWhole(out, whole);
  if (fraction == 0) {
    return out;
  }
  *out = '.';
  char* end = out + 1 + decimals;
  putDigitsBefore(end, fraction, decimals);
  while (end[-1] == '0') {
    --end;
  }
  return end;
}

template <int... decimals>
constexpr auto scaledWriters(std::integer_sequence<int, decimals...>) {
  return std::array<char* (*)(char*, double), sizeof...(decimals)>{&putScaled<decimals>...};
}

constexpr auto kScaledWriters = scaledWriters(std::make_integer_sequence<int, kMostDecimals + 1>{});

}  // namespace

char* putNumber(char* out, double value) {
  if (!std::isfinite(value)) {
    return putNonFinite(out, value);
  }
  return std::to_chars(out, out + kMostNumberChars, value).ptr;
}

char* putNumber(char* out, float value) {
  if (!std::isfinite(value)) {
    return putNonFinite(out, value);
  }
  return std::to_chars(out, out + kMostNumberChars, value).ptr;
}

char* putDecimal(char* out, double value, int decimals) {
  const double scaled = value * kPowersOfTen[decimals];
  if (!(std::fabs(scaled) < kMostScaled)) {
    return putNumber(out, value);
  }
  return kScaledWriters[static_cast<std::size_t>(decimals)](out, scaled);
}

}  // namespace vantrel
