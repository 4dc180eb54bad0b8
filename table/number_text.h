// Numbers as the text tables write them, fast: an hour's table holds over a hundred million.
#pragma once

#include <cstddef>
#include <span>

namespace vantrel {

// The most characters that putNumber and putDecimal write, counting those past the end they
// return, which the next text overwrites.
inline constexpr std::size_t kMostNumberChars = 32;

// The most decimals that putDecimal writes.
inline constexpr int kMostDecimals = 9;

// The shortest text that reads back as `value`; NaN and the infinities as "NaN", "Inf" and
// "-Inf", which spreadsheets, MATLAB, pandas and OpenSim all read. Returns the end.
char* putNumber(char* out, double value);
char* putNumber(char* out, float value);

// `value` rounded to `decimals` (at most kMostDecimals) decimals, half away from 0, without
// the zeros that would end it: "12.5", "-0.0031", "7". Values too large for that many decimals
// in 15 digits take the shortest form instead. Returns the end.
char* putDecimal(char* out, double value, int decimals);

// Each of `values` times `factor` as putDecimal writes it, after `separator`: the texts of many
// numbers are worked out side by side, which takes a fraction of the time of one after the
// other. Returns the end.
char* putDecimals(char* out, std::span<const float> values, double factor, int decimals,
                  char separator);

}  // namespace vantrel
