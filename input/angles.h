// Sine and cosine of an angle in radians, the same bits on every system the program is built
// for. The C libraries' own differ: Windows' reduces huge angles otherwise than glibc and
// rounds some ordinary ones otherwise too, so a recording would convert to other bytes there.
#pragma once

namespace vantrel {

struct SineCosine {
  double sine;
  double cosine;
};

// Within an ulp of the true values, and rounded to nearest in all but rare cases, for every
// finite angle however large; both NaN for NaN and the infinities, as `radians - radians`.
SineCosine sineCosine(double radians);

}  // namespace vantrel
