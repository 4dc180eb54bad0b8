// Sine and cosine from published methods: the angle is reduced exactly to a quarter turn's
// remainder r, |r| <= pi/4, and a quadrant, by Cody and Waite's subtraction of pi/2 in parts
// for moderate angles and by Payne and Hanek's multiplication with the bits of 2/pi for larger
// ones; then sin and cos of r come from a table of sin a and cos a at a = i/64 and short series
// in r - a (Tang's table-driven method). Every step is plain double or integer arithmetic,
// so every build computes the same bits.
#include "input/angles.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

// The error-free sums and products below need each operation rounded on its own, and every
// build must round alike: no contraction into fused multiply-adds, whatever the target offers.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace vantrel {
namespace {

__extension__ typedef unsigned __int128 Wide;

// hi + lo, with |lo| no more than half an ulp of hi.
struct DoubleDouble {
  double hi;
  double lo;
};

// a + b exactly, for |a| >= |b| or a == 0 (Dekker).
DoubleDouble quickTwoSum(double a, double b) {
  const double sum = a + b;
  return {sum, b - (sum - a)};
}

// a + b exactly, whatever their sizes (Knuth).
DoubleDouble twoSum(double a, double b) {
  const double sum = a + b;
  const double bPart = sum - a;
  return {sum, (a - (sum - bPart)) + (b - bPart)};
}

// a as the sum of two halves of 26 bits or fewer each (Veltkamp).
DoubleDouble split(double a) {
  constexpr double kSplitter = 0x1p27 + 1;
  const double scaled = kSplitter * a;
  const double hi = scaled - (scaled - a);
  return {hi, a - hi};
}

// a * b exactly (Dekker).
DoubleDouble twoProduct(double a, double b) {
  const double product = a * b;
  const DoubleDouble x = split(a), y = split(b);
  return {product, ((x.hi * y.hi - product) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

double powerOfTwo(int exponent) {
  constexpr int kBias = 1023;
  return std::bit_cast<double>(static_cast<std::uint64_t>(exponent + kBias) << 52);
}

// The angle as a quarter-turn count and the remainder r = angle - quadrant * pi/2.
struct Reduced {
  DoubleDouble remainder;
  std::uint64_t quadrant;
};

constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 = kHalfPiHi + kHalfPiLo to 107 bits.
constexpr double kHalfPiHi = 0x1.921fb54442d18p+0;
constexpr double kHalfPiLo = 0x1.1a62633145c07p-54;

// Below this, Cody and Waite's reduction is exact enough and cheap: quadrant counts of 7 bits
// at most times parts of pi/2 of 46 bits each are products without rounding.
constexpr double kModerateLimit = 128;
// pi/2 to 144 bits, in three parts of 46 bits.
constexpr double kHalfPi1 = 0x1.921fb54442dp+0;
constexpr double kHalfPi2 = 0x1.8469898cc518p-48;
constexpr double kHalfPi3 = -0x1.fc8f8cbb5bf8p-97;

Reduced reduceModerate(double x) {
  // Adding 1.5 * 2^52 rounds to the nearest integer.
  constexpr double kRounder = 0x1.8p52;
  const double k = (x * kTwoOverPi + kRounder) - kRounder;
  // Exact: x lies within a factor of 2 of k * kHalfPi1 for k >= 1 (Sterbenz).
  const double first = x - k * kHalfPi1;
  const DoubleDouble second = twoSum(first, -(k * kHalfPi2));
  return {quickTwoSum(second.hi, second.lo - k * kHalfPi3), static_cast<std::uint64_t>(k)};
}

// 2/pi = 0.a2f9836e4e441529... in hexadecimal: 1280 bits, enough for the largest double.
constexpr std::uint64_t kTwoOverPiBits[] = {
    0xa2f9836e4e441529, 0xfc2757d1f534ddc0, 0xdb6295993c439041, 0xfe5163abdebbc561,
    0xb7246e3a424dd2e0, 0x06492eea09d1921c, 0xfe1deb1cb129a73e, 0xe88235f52ebb4484,
    0xe99c7026b45f7e41, 0x3991d639835339f4, 0x9c845f8bbdf9283b, 0x1ff897ffde05980f,
    0xef2f118b5a0a6d1f, 0x6d367ecf27cb09b7, 0x4f463f669e5fea2d, 0x7527bac7ebe5f17b,
    0x3d0739f78a5292ea, 0x6bfb5fb11f8d5d08, 0x56033046fc7b6bab, 0xf0cfbc209af4361d,
};

// 64 bits of 2/pi from the bit at `position` after the point (0 is the first), with zeros for
// the places before the point.
std::uint64_t twoOverPiBitsFrom(int position) {
  if (position <= -64) {
    return 0;
  }
  if (position < 0) {
    return kTwoOverPiBits[0] >> -position;
  }
  const auto word = static_cast<std::size_t>(position / 64);
  const int shift = position % 64;
  if (shift == 0) {
    return kTwoOverPiBits[word];
  }
  return (kTwoOverPiBits[word] << shift) | (kTwoOverPiBits[word + 1] >> (64 - shift));
}

int leadingZeros(Wide value) {
  const auto hi = static_cast<std::uint64_t>(value >> 64);
  return hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(static_cast<std::uint64_t>(value));
}

// f * pi/2 for the fraction f = magnitude * 2^-128 of a quarter turn.
DoubleDouble quarterTurnsToRadians(Wide magnitude) {
  if (magnitude == 0) {
    return {0, 0};
  }
  constexpr int kWideBits = 128, kTopShift = 64 + 11, kNextShift = 22;
  const int zeros = leadingZeros(magnitude);
  const Wide normal = magnitude << zeros;
  const auto top = static_cast<std::uint64_t>(normal >> 64);
  const auto next = static_cast<std::uint64_t>(normal);
  // Two runs of 53 bits, each converted without rounding.
  const double hi = static_cast<double>(top >> 11) * powerOfTwo(kTopShift - kWideBits - zeros);
  const double lo = static_cast<double>(((top & 0x7ff) << 42) | (next >> kNextShift)) *
                    powerOfTwo(kNextShift - kWideBits - zeros);
  const DoubleDouble product = twoProduct(hi, kHalfPiHi);
  return quickTwoSum(product.hi, product.lo + (hi * kHalfPiLo + lo * kHalfPiHi));
}

// x = m * 2^e with an integer m of 53 bits. The bits of 2/pi of weight above 2^(1-e) give
// m * 2^e * 2/pi a multiple of 4, which no quadrant tells apart; the 192 after them give the
// quadrant and 128 bits of the fraction, to within m * 2^-190 < 2^-137. The fraction comes
// closest to a whole quadrant, about 2^-61, at 6381956970095103 * 2^797, which leaves more
// than 60 bits of it exact.
// Out of line: angles this large are rubbish, and inlined it would cost the ordinary ones
// registers saved and spilled.
[[gnu::noinline]] Reduced reduceLarge(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  constexpr std::uint64_t kMantissaMask = (std::uint64_t{1} << 52) - 1;
  const std::uint64_t m = (bits & kMantissaMask) | (kMantissaMask + 1);
  const int e = static_cast<int>(bits >> 52) - 1075;
  const int first = e - 2;
  const Wide low = Wide{m} * twoOverPiBitsFrom(first + 128);
  const Wide middle = Wide{m} * twoOverPiBitsFrom(first + 64);
  const std::uint64_t high = m * twoOverPiBitsFrom(first);
  // The product's bits 0 to 191; bits 190 and 191 are the quadrant.
  const Wide sum = (low >> 64) + static_cast<std::uint64_t>(middle);
  const auto word0 = static_cast<std::uint64_t>(low);
  const auto word1 = static_cast<std::uint64_t>(sum);
  const std::uint64_t word2 =
      static_cast<std::uint64_t>(middle >> 64) + high + static_cast<std::uint64_t>(sum >> 64);
  const Wide fraction = (Wide{(word2 << 2) | (word1 >> 62)} << 64) | ((word1 << 2) | (word0 >> 62));
  // A fraction of a half or more goes to the next quadrant, leaving a negative remainder.
  const bool past = (fraction >> 127) != 0;
  const DoubleDouble r = quarterTurnsToRadians(past ? -fraction : fraction);
  const std::uint64_t quadrant = (word2 >> 62) + (past ? 1 : 0);
  return {past ? DoubleDouble{-r.hi, -r.lo} : r, quadrant};
}

// sin a and cos a at a = i/64, each as a head of 26 bits, whose products with the halves of a
// split t need no rounding, and the rest to 53 bits more.
struct TablePoint {
  double sinHead, sinTail, cosHead, cosTail;
};
constexpr double kTableSteps = 64;
constexpr TablePoint kTable[] = {
    {0x0.0p+0, 0x0.0p+0, 0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.fffaaa8000000p-7, 0x1.77776a76aa4e3p-34, 0x1.fff0000000000p-1, 0x1.55549f4a28a28p-29},
    {0x1.ffeaab0000000p-6, -0x1.11179173501bfp-34, 0x1.ffc0018000000p-1, -0x1.556c16a76a892p-28},
    {0x1.7fdc010000000p-5, 0x1.97dd454cc8417p-36, 0x1.ff70068000000p-1, 0x1.fefccf674c4aap-28},
    {0x1.ffaaaf0000000p-5, -0x1.12b1254b45b4dp-33, 0x1.ff00158000000p-1, -0x1.5b059659af8f1p-28},
    {0x1.3facb10000000p-4, 0x1.68baad4dbcdd6p-31, 0x1.fe70340000000p-1, 0x1.29ef6ee340bcdp-29},
    {0x1.7f70100000000p-4, 0x1.92a8720d7e169p-31, 0x1.fdc06c0000000p-1, -0x1.0328c96737ea5p-30},
    {0x1.bf1b788000000p-4, -0x1.4be37142dcf7cp-31, 0x1.fcf0c80000000p-1, 0x1.d33623d47af0ep-34},
    {0x1.feaaef0000000p-4, -0x1.7911ca35f9658p-32, 0x1.fc01550000000p-1, 0x1.3eade9b6d1e6ap-28},
    {0x1.1f0d3d8000000p-3, -0x1.40c5456ef950ap-33, 0x1.faf2228000000p-1, -0x1.c3b42d0a95671p-29},
    {0x1.3eb3130000000p-3, -0x1.d14c9a5705333p-30, 0x1.f9c3408000000p-1, 0x1.3e621438b6d61p-28},
    {0x1.5e44fd0000000p-3, -0x1.7b64356f44306p-33, 0x1.f874c30000000p-1, -0x1.e1130a7194538p-29},
    {0x1.7dc1030000000p-3, -0x1.14352ba952bc7p-33, 0x1.f706be0000000p-1, -0x1.84c791698c80cp-31},
    {0x1.9d252d0000000p-3, 0x1.9d86246710f60p-32, 0x1.f579490000000p-1, -0x1.804c3470e2f96p-28},
    {0x1.bc6f850000000p-3, -0x1.239e6698f96a5p-31, 0x1.f3cc7c0000000p-1, 0x1.d9e8b6f6f2e29p-28},
    {0x1.db9e160000000p-3, -0x1.2968c132e20d7p-33, 0x1.f200730000000p-1, 0x1.0cc93e6e50106p-30},
    {0x1.faaeed8000000p-3, -0x1.867544a2bb10ap-30, 0x1.f0154a0000000p-1, -0x1.0422bd161f0b3p-30},
    {0x1.0cd00d0000000p-2, -0x1.0c9bca67ec283p-30, 0x1.ee0b1f8000000p-1, 0x1.e0788dfc805b9p-28},
    {0x1.1c37d68000000p-2, -0x1.9ca3c4d73f120p-29, 0x1.ebe2150000000p-1, -0x1.1220b0817cf89p-30},
    {0x1.2b8ddc8000000p-2, -0x1.e0a5b06eaac76p-29, 0x1.e99a4c0000000p-1, 0x1.d3e6c15bb369dp-28},
    {0x1.3ad1298000000p-2, -0x1.2c584ffefc2abp-31, 0x1.e733ea0000000p-1, 0x1.93d3fa6f5d32bp-33},
    {0x1.4a00c98000000p-2, 0x1.879e90304774dp-29, 0x1.e4af148000000p-1, 0x1.95224dd2e6bfap-28},
    {0x1.591bca0000000p-2, -0x1.7429a341c5a2ap-32, 0x1.e20bf48000000p-1, 0x1.acd6c0f4cfa8ap-29},
    {0x1.6821388000000p-2, 0x1.1c6bfb44eedc0p-29, 0x1.df4ab40000000p-1, -0x1.4278a278b62a0p-29},
    {0x1.7710258000000p-2, -0x1.44def616ead73p-29, 0x1.dc6b7e8000000p-1, 0x1.ccac89052cd92p-28},
    {0x1.85e7a10000000p-2, 0x1.4134a4b1481d3p-29, 0x1.d96e830000000p-1, -0x1.1cac47004f215p-30},
    {0x1.94a6be8000000p-2, 0x1.f546c4a58c7b0p-30, 0x1.d653f08000000p-1, -0x1.837f80bb11b22p-30},
    {0x1.a34c920000000p-2, -0x1.9d799b0d18872p-29, 0x1.d31bf90000000p-1, -0x1.3941fce19f22dp-28},
    {0x1.b1d8308000000p-2, -0x1.66f4f4b5c4859p-29, 0x1.cfc6cf8000000p-1, 0x1.2956cfb16b6aap-28},
    {0x1.c048b18000000p-2, -0x1.3afd737300cc5p-32, 0x1.cc54aa0000000p-1, 0x1.594b970a770b1p-28},
    {0x1.ce9d2e0000000p-2, 0x1.ea528f6d0375fp-29, 0x1.c8c5bf8000000p-1, 0x1.9c35086acf468p-30},
    {0x1.dcd4c18000000p-2, -0x1.66b1b2de56724p-29, 0x1.c51a488000000p-1, 0x1.c58baef72225ep-28},
    {0x1.eaee878000000p-2, -0x1.da7d080bc4da2p-29, 0x1.c152808000000p-1, -0x1.a482b06248445p-29},
    {0x1.f8e99e8000000p-2, -0x1.2a86d1cc4d5eap-31, 0x1.bd6ea30000000p-1, 0x1.0294f52637799p-29},
    {0x1.0362938000000p-1, 0x1.c69954b49cca2p-29, 0x1.b96eef0000000p-1, -0x1.4ef7e3eba5c34p-30},
    {0x1.0a40220000000p-1, -0x1.61efff5bd90e8p-29, 0x1.b553a40000000p-1, 0x1.0c104e0c7fbcap-29},
    {0x1.110d0c8000000p-1, -0x1.a4b1e244dcecdp-28, 0x1.b11d040000000p-1, 0x1.62a4c623baac4p-29},
    {0x1.17c8e60000000p-1, -0x1.a2249fd94351ep-30, 0x1.accb528000000p-1, -0x1.09621a9c1255dp-29},
    {0x1.1e73430000000p-1, 0x1.1b2ba6122a3fap-28, 0x1.a85ed40000000p-1, 0x1.b9f0168cdf032p-28},
    {0x1.250bb90000000p-1, 0x1.bc45dd9ea3d02p-28, 0x1.a3d7d00000000p-1, 0x1.a95ee752e48a2p-28},
    {0x1.2b91de8000000p-1, 0x1.44210ec0b91c5p-28, 0x1.9f368f0000000p-1, -0x1.37683da3a4019p-28},
    {0x1.32054b0000000p-1, 0x1.48bc4f7dad082p-29, 0x1.9a7b5a0000000p-1, 0x1.b5328a2e459fap-28},
    {0x1.3865978000000p-1, -0x1.d4ebea910fadbp-28, 0x1.95a67e0000000p-1, 0x1.963f97a0812efp-34},
    {0x1.3eb25d0000000p-1, 0x1.b66a9cf906a3cp-28, 0x1.90b8478000000p-1, 0x1.376bdb780a77bp-31},
    {0x1.44eb380000000p-1, 0x1.cf386ab04a4f8p-29, 0x1.8bb1058000000p-1, 0x1.2ee48030c7c08p-28},
    {0x1.4b0fc48000000p-1, -0x1.55489efef25fbp-29, 0x1.8691090000000p-1, -0x1.442c9cecc7002p-28},
    {0x1.511fa00000000p-1, -0x1.4265722b81d0cp-28, 0x1.8158a30000000p-1, 0x1.916d5ce21746fp-29},
    {0x1.571a698000000p-1, -0x1.92a64cf1bde26p-29, 0x1.7c08280000000p-1, -0x1.ec356238e7adbp-30},
    {0x1.5cffc18000000p-1, -0x1.4070f29a4d324p-29, 0x1.769fec8000000p-1, -0x1.aadee11827d5dp-29},
    {0x1.62cf498000000p-1, 0x1.21ac7884899ebp-29, 0x1.7120470000000p-1, -0x1.62261ebda4f5bp-31},
    {0x1.6888a50000000p-1, -0x1.ecb4d15adf4dep-29, 0x1.6b898f8000000p-1, 0x1.4f7dae915ac78p-28},
};

// sin r and cos r for |r| <= pi/4 (and a hair): with a the nearest table point and t = r - a,
// sin r = sin a + cos a t + cos a (sin t - t) + sin a (cos t - 1) and
// cos r = cos a - sin a t - sin a (sin t - t) + cos a (cos t - 1). The heads plus the products
// of the heads with t are summed exactly; the rest, below 2^-14 of the result, in double. With
// |t| <= 1/128 the series stop at t^7 and t^6, below 2^-70.
SineCosine kernel(DoubleDouble r) {
  // sin(-r) = -sin r; a multiplication by the sign rather than a branch, which random signs
  // would mispredict.
  const double sign = std::copysign(1.0, r.hi);
  const double rHi = sign * r.hi, rLo = sign * r.lo;
  const int index = static_cast<int>(rHi * kTableSteps + 0.5);
  const TablePoint& point = kTable[index];
  const double t = rHi - index / kTableSteps;  // exact
  const double z = t * t;
  const double cosTMinus1 = z * (-0.5 + z * (1.0 / 24 + z * (-1.0 / 720))) - t * rLo;
  const double sinTMinusT = t * z * (-1.0 / 6 + z * (1.0 / 120 + z * (-1.0 / 5040)));
  const DoubleDouble halves = split(t);
  const double sinA = point.sinHead + point.sinTail, cosA = point.cosHead + point.cosTail;

  const DoubleDouble sine = quickTwoSum(point.sinHead, point.cosHead * halves.hi);
  const double sineRest =
      ((((cosA * rLo + point.cosTail * t) + cosA * sinTMinusT) + point.cosHead * halves.lo) +
       point.sinTail) +
      sinA * cosTMinus1 + sine.lo;

  const DoubleDouble cosine = quickTwoSum(point.cosHead, -(point.sinHead * halves.hi));
  const double cosineRest =
      ((((-(sinA * rLo) - point.sinTail * t) - sinA * sinTMinusT) - point.sinHead * halves.lo) +
       point.cosTail) +
      cosA * cosTMinus1 + cosine.lo;

  return {sign * (sine.hi + sineRest), cosine.hi + cosineRest};
}

}  // namespace

SineCosine sineCosine(double radians) {
  const double magnitude = std::abs(radians);
  if (!(magnitude <= std::numeric_limits<double>::max())) {
    return {radians - radians, radians - radians};
  }
  const Reduced reduced =
      magnitude < kModerateLimit ? reduceModerate(magnitude) : reduceLarge(magnitude);
  const SineCosine r = kernel(reduced.remainder);
  // sin and cos of quadrant * pi/2 + r: (s, c), (c, -s), (-s, -c), (-c, s), picked without
  // branches.
  const double turn[4] = {r.sine, r.cosine, -r.sine, -r.cosine};
  const std::uint64_t quadrant = reduced.quadrant;
  return {std::copysign(1.0, radians) * turn[quadrant % 4], turn[(quadrant + 1) % 4]};
}

}  // namespace vantrel
