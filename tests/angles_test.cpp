// Our sine and cosine against values worked out to 1400 bits: within an ulp for angles of every
// size, the huge ones that recordings with rubbish angles hold included, on every system.
#include "input/angles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vantrel {
namespace {

// Doubles in order as integers: neighbours differ by one, across zero too.
std::int64_t ordinal(double x) {
  const auto bits = std::bit_cast<std::int64_t>(x);
  return bits < 0 ? -(bits & std::numeric_limits<std::int64_t>::max()) : bits;
}

std::int64_t ulpsApart(double a, double b) {
  return std::abs(ordinal(a) - ordinal(b));
}

struct Expected {
  double radians;
  double sine;
  double cosine;
};

// The true values rounded to nearest. The hardest angle is the double nearest a multiple of
// pi/2 of all: its remainder, 2^-61, tells whether the reduction kept enough bits.
constexpr Expected kExpected[] = {
    {0x1.0000000000000p-1, 0x1.eaee8744b05f0p-2, 0x1.c1528065b7d50p-1},        // 0.5
    {-0x1.4000000000000p+1, -0x1.326af0dcfcab1p-1, -0x1.9a2f7ef858b7dp-1},     // -2.5
    {0x1.8000000000000p+1, 0x1.210386db6d55bp-3, -0x1.fae04be85e5d2p-1},       // 3.0
    {0x1.921fb54442d18p+0, 0x1.0000000000000p+0, 0x1.1a62633145c07p-54},       // nearest pi/2
    {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -0x1.0000000000000p+0},      // nearest pi
    {0x1.fffffffffffffp+6, 0x1.712bdad3934ccp-1, -0x1.62c33dbd5d3cep-1},       // below 128
    {0x1.0000000000000p+7, 0x1.712bdad393474p-1, -0x1.62c33dbd5d42ap-1},       // 128
    {0x1.f400000000000p+9, 0x1.a75cc150a206bp-1, 0x1.1ff026793f1bbp-1},        // 1e3
    {-0x1.f400000000000p+9, -0x1.a75cc150a206bp-1, 0x1.1ff026793f1bbp-1},      // -1e3
    {0x1.e848000000000p+19, -0x1.6664b2568d867p-2, 0x1.df9df9906d32cp-1},      // 1e6
    {0x1.2a05f20000000p+33, -0x1.f334c7896a4e3p-2, 0x1.bf098901c931ap-1},      // 1e10
    {-0x1.2a05f20000000p+33, 0x1.f334c7896a4e3p-2, 0x1.bf098901c931ap-1},      // -1e10
    {0x1.5af1d78b58c40p+66, -0x1.4a5e605fd6450p-1, 0x1.872720fc60d3dp-1},      // 1e20
    {-0x1.5af1d78b58c40p+66, 0x1.4a5e605fd6450p-1, 0x1.872720fc60d3dp-1},      // -1e20
    {0x1.7e43c8800759cp+996, -0x1.a2c16b010e385p-1, -0x1.2699022adc4c1p-1},    // 1e300
    {0x1.fffffe0000000p+127, -0x1.0b33665089575p-1, 0x1.b4bf2c79bdfcep-1},     // FLT_MAX
    {0x1.1df4690735697p+122, 0x1.f11d64be623f6p-1, 0x1.ea3d0999614b0p-3},      // FLT_MAX * pi/180
    {-0x1.fffffe0000000p+127, 0x1.0b33665089575p-1, 0x1.b4bf2c79bdfcep-1},     // -FLT_MAX
    {0x1.fffffffffffffp+1023, 0x1.452fc98b34e97p-8, -0x1.fffe62ecfab75p-1},    // DBL_MAX
    {-0x1.fffffffffffffp+1023, -0x1.452fc98b34e97p-8, -0x1.fffe62ecfab75p-1},  // -DBL_MAX
    {0x1.6ac5b262ca1ffp+849, 0x1.0000000000000p+0, -0x1.14ae72e6ba22fp-61},    // hardest: r ~ 2^-61
    {0x1.56e1fc2f8f359p-997, 0x1.56e1fc2f8f359p-997, 0x1.0000000000000p+0},    // 1e-300
    {0x0.0000000000001p-1022, 0x0.0000000000001p-1022, 0x1.0000000000000p+0},  // smallest subnormal
};

TEST(SineCosine, WithinAnUlpFromTinyAnglesToTheLargestDouble) {
  for (const Expected& e : kExpected) {
    const SineCosine got = sineCosine(e.radians);
    EXPECT_LE(ulpsApart(got.sine, e.sine), 1) << std::hexfloat << e.radians << ": " << got.sine;
    EXPECT_LE(ulpsApart(got.cosine, e.cosine), 1)
        << std::hexfloat << e.radians << ": " << got.cosine;
  }
}

TEST(SineCosine, NaNForNaNAndTheInfinities) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  for (const double x : {std::numeric_limits<double>::quiet_NaN(), kInfinity, -kInfinity}) {
    const SineCosine got = sineCosine(x);
    EXPECT_TRUE(std::isnan(got.sine)) << x;
    EXPECT_TRUE(std::isnan(got.cosine)) << x;
  }
}

TEST(SineCosine, SignedZeroKeepsItsSign) {
  EXPECT_TRUE(std::signbit(sineCosine(-0.0).sine));
  EXPECT_FALSE(std::signbit(sineCosine(0.0).sine));
  EXPECT_EQ(sineCosine(-0.0).cosine, 1.0);
}

}  // namespace
}  // namespace vantrel
