#include "table/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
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
char* putWhole(char* out, std::uint64_t whole) {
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

// Below 10^8, as every distance and time of a tracker's reach is in its table's decimals.
constexpr std::uint32_t kEightDigits = 100000000;
constexpr std::uint64_t kZeroChars = 0x3030303030303030;

// The eight digits of n < 10^8, leading zeros included, as one word whose bytes are stored
// in the order of the digits: each step splits every lane of the word in two at once.
[[gnu::always_inline]] inline std::uint64_t eightDigits(std::uint32_t n) {
  const std::uint64_t halves = n / 10000 | std::uint64_t{n % 10000} << 32;
  const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007F;
  const std::uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;
  return (tens | (pairs - tens * 10) << 8) + kZeroChars;
}

// A number's text, worked out apart from where it goes: the characters before the point, the
// sign among them, and those after it, each a word whose first byte is the first character.
// Writing each number where the last one ended makes every one wait for the one before; worked
// out this way first, many numbers are worked out side by side.
struct DecimalText {
  std::uint64_t whole;
  std::uint64_t fraction;
  // 0 when the number is no finite number below 10^8 in its decimals: putDecimal writes it.
  int wholeLength;
  // Without the point; 0 when there is no fraction.
  int fractionLength;
};

// Shifts the digits into place a word at a time, with no branch on the sign or the number of
// digits, which follow no pattern from one column of a table to the next.
template <int decimals>
[[gnu::always_inline]] inline DecimalText decimalText(double scaled) {
  static_assert(decimals > 0 && decimals < 8);
  constexpr int kWholeDigits = 8 - decimals;
  const double size = std::fabs(scaled) + 0.5;
  if (!(size < kEightDigits)) {
    return {};
  }
  const auto magnitude = static_cast<std::uint32_t>(size);
  const std::uint64_t chars = eightDigits(magnitude);
  const std::uint64_t digits = chars - kZeroChars;
  // The zeros that lead the whole part, its last digit aside, are the first bytes that are 0.
  constexpr std::uint64_t kLeadingDigits = (std::uint64_t{1} << (8 * (kWholeDigits - 1))) - 1;
  const int leading = std::countr_zero(digits | ~kLeadingDigits) / 8;
  const std::uint64_t negative = scaled < 0 && magnitude != 0;
  const std::uint64_t fraction = chars >> (8 * kWholeDigits);
  return {(chars >> (8 * leading)) << (8 * negative) | ('-' * negative), fraction,
          kWholeDigits - leading + static_cast<int>(negative),
          8 - std::countl_zero(digits >> (8 * kWholeDigits)) / 8};
}

// Up to the last digit after the point that is not 0; writes up to 18 characters from `out`.
char* putDecimalText(char* out, const DecimalText& text) {
  std::memcpy(out, &text.whole, sizeof text.whole);
  out += text.wholeLength;
  *out = '.';
  std::memcpy(out + 1, &text.fraction, sizeof text.fraction);
  return out + text.fractionLength + static_cast<int>(text.fractionLength != 0);
}

// putDecimal with the decimals known, so that each division is by a constant; `scaled` is the
// value times 10^decimals, below kMostScaled.
template <int decimals>
char* putScaled(char* out, double scaled) {
  if constexpr (std::endian::native == std::endian::little && decimals > 0 && decimals < 8) {
    if (const DecimalText text = decimalText<decimals>(scaled); text.wholeLength > 0) {
      return putDecimalText(out, text);
    }
  }
  constexpr auto kUnit = static_cast<std::uint64_t>(kPowersOfTen[decimals]);
  const auto magnitude = static_cast<std::uint64_t>(std::fabs(scaled) + 0.5);
  if (scaled < 0 && magnitude != 0) {
    *out++ = '-';
  }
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

// putDecimals with the decimals known: the texts of a batch of numbers are worked out first,
// then written one after the other.
template <int decimals>
char* putScaledRun(char* out, std::span<const float> values, double factor, char separator) {
  constexpr std::size_t kBatch = 64;
  const double scale = factor * kPowersOfTen[decimals];
  DecimalText texts[kBatch];
  for (std::size_t first = 0; first < values.size(); first += kBatch) {
    const std::size_t count = std::min(kBatch, values.size() - first);
    for (std::size_t i = 0; i < count; ++i) {
      texts[i] = decimalText<decimals>(values[first + i] * scale);
    }
    for (std::size_t i = 0; i < count; ++i) {
      *out++ = separator;
      out = texts[i].wholeLength > 0 ? putDecimalText(out, texts[i])
                                     : putDecimal(out, values[first + i] * factor, decimals);
    }
  }
  return out;
}

template <int... decimals>
constexpr auto scaledWriters(std::integer_sequence<int, decimals...>) {
  return std::array<char* (*)(char*, double), sizeof...(decimals)>{&putScaled<decimals>...};
}

constexpr auto kScaledWriters = scaledWriters(std::make_integer_sequence<int, kMostDecimals + 1>{});

// The decimals that putDecimals works out side by side; others go one by one.
constexpr int kFirstRunDecimals = 1;
constexpr int kLastRunDecimals = 7;

template <int... decimals>
constexpr auto runWriters(std::integer_sequence<int, decimals...>) {
  return std::array<char* (*)(char*, std::span<const float>, double, char), sizeof...(decimals)>{
      &putScaledRun<decimals + kFirstRunDecimals>...};
}

constexpr auto kRunWriters =
    runWriters(std::make_integer_sequence<int, kLastRunDecimals - kFirstRunDecimals + 1>{});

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

char* putDecimals(char* out, std::span<const float> values, double factor, int decimals,
                  char separator) {
  if (std::endian::native == std::endian::little && decimals >= kFirstRunDecimals &&
      decimals <= kLastRunDecimals) {
    return kRunWriters[static_cast<std::size_t>(decimals - kFirstRunDecimals)](out, values, factor,
                                                                               separator);
  }
  for (const float value : values) {
    *out++ = separator;
    out = putDecimal(out, value * factor, decimals);
  }
  return out;
}

}  // namespace vantrel
