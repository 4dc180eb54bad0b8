/*
 * Builds a repeatable set of artificial tracker streams and measures how well detectSettings
 * recovers their layout. Each stream starts as a case of family, index and frame count; the case
 * seeds a random generator, and the family's build function fills a Recipe from it. StreamWriter
 * turns the recipe into bytes and record marks and gathers Observations on the values it wrote, so
 * the ambiguity rules, the description and the record of truth are worked out after writing. The
 * measuring half hands the cases to worker threads, judges each generated stream against its
 * truth, and then tallies the verdicts by family in corpus order for the table and the failure
 * list.
 */
#include "recording_writer/stream_corpus.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <iomanip>
#include <limits>
#include <numeric>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

#include "input/detection.h"

namespace vantrel {

namespace {

// ---------------------------------------------------------------------------------------------
// Numbers that come out the same from every compiler and C library, so that the corpus holds the
// same bytes on Linux and in the Windows build: splitmix64, a uniform mapping of its own, and a
// sine from its series rather than the C library's.

constexpr std::uint64_t kSplitMixStep = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kSplitMixFirstMix = 0xBF58476D1CE4E5B9ull;
constexpr std::uint64_t kSplitMixSecondMix = 0x94D049BB133111EBull;
constexpr int kDoubleMantissaBits = 53;
constexpr double kMantissaScale = 0x1.0p-53;
constexpr double kEvenOdds = 0.5;

// A single 64-bit counter is the whole state, so equal seeds give equal sequences. The mixing in
// next() spreads neighbouring counters far apart, which lets streamSeed and Signal::at use seeds
// that differ by one. Callers share one generator by reference, so an extra draw anywhere shifts
// every value drawn after it.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}

  // The counter steps first and the mixing works on a copy, so the state never depends on the
  // mixed result. Unsigned overflow in the sum and the products wraps, as the method needs.
  std::uint64_t next() {
    state_ += kSplitMixStep;
    std::uint64_t mixed = state_;
    mixed = (mixed ^ (mixed >> 30)) * kSplitMixFirstMix;
    mixed = (mixed ^ (mixed >> 27)) * kSplitMixSecondMix;
    return mixed ^ (mixed >> 31);
  }

  // In [0, 1), from the top bits alone.
  double unit() {
    // Shifting by 11 keeps 53 bits, which a double holds exactly. The largest result is (2^53 - 1)
    // / 2^53, just below 1, so the upper end is never returned.
    return static_cast<double>(next() >> (64 - kDoubleMantissaBits)) * kMantissaScale;
  }
  double uniform(double low, double high) { return low + (high - low) * unit(); }
  // A magnitude in [low, high) with either sign.
  double eitherSign(double low, double high) {
    // Two draws, magnitude first and sign second; the separate statement fixes that order.
    const double magnitude = uniform(low, high);
    return chance(kEvenOdds) ? magnitude : -magnitude;
  }
  // In [low, high].
  int between(int low, int high) {
    // Needs low <= high, since a span one below zero would make count 0 and the remainder
    // undefined. For between(3, 6) count is 4, and a draw of 10 gives 3 + 10 % 4 = 5. One draw is
    // used even when both ends are equal.
    const auto count = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<int>(next() % count);
  }
  // A probability of 0 is never met and 1 is always met, as unit() stays in [0, 1). Both still use
  // up a draw.
  bool chance(double probability) { return unit() < probability; }

  template <typename Options>
  const auto& pick(const Options& options) {
    // The options must not be empty. The result refers to an element of the argument, so when a
    // caller passes a temporary list the element has to be copied within the same expression.
    return options[static_cast<std::size_t>(between(0, static_cast<int>(std::size(options)) - 1))];
  }

 private:
  std::uint64_t state_;
};

constexpr double kPi = 3.14159265358979323846;
constexpr double kTurn = 2 * kPi;
constexpr double kRadiansPerDegree = kPi / 180;
constexpr double kDegreesPerHalfTurn = 180;
constexpr double kDegreesPerTurn = 360;
// Terms of the sine's series: more than double precision needs within a quarter turn.
constexpr int kSineTerms = 12;

double portableSin(double radians) {
  // Takes off the nearest whole number of turns, leaving a value within half a turn of zero: 7
  // radians is 1.114 turns, so one turn goes and 0.717 remains.
  double reduced = radians - kTurn * std::floor(radians / kTurn + 0.5);
  if (reduced > kPi / 2) {
    // The folds use sin(x) = sin(π - x) and its mirror: 2.5 becomes 0.642 and -2.5 becomes -0.642.
    // The series then works within a quarter turn, where its terms shrink fast enough for the
    // fixed count.
    reduced = kPi - reduced;
  } else if (reduced < -kPi / 2) {
    reduced = -kPi - reduced;
  }
  const double square = reduced * reduced;
  double term = reduced;
  double sum = reduced;
  for (int n = 1; n < kSineTerms; ++n) {
    // Each term comes from the one before, with no powers or factorials: n = 1 divides by 6 and n
    // = 2 by 20, giving x - x³/6 + x⁵/120 and so on. The first term is already in sum, so the loop
    // starts at 1.
    term *= -square / static_cast<double>((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

double portableCos(double radians) {
  return portableSin(radians + kPi / 2);
}

// Into [-180, 180).
double wrapDegrees(double degrees) {
  // Counts the whole turns above -180 and takes them off. 190 gives floor(370 / 360) = 1 and
  // becomes -170; 180 itself becomes -180, while -180 stays.
  return degrees - kDegreesPerTurn * std::floor((degrees + kDegreesPerHalfTurn) / kDegreesPerTurn);
}

// ---------------------------------------------------------------------------------------------
// The record format of each tracker.

enum class Form : std::uint8_t { Binary, Character, Hub };

// One row for each tracker the corpus can write. The signature goes into binary headers alone; the
// other forms carry spaces there as a filler that is not written.
struct TrackerFormat {
  TrackerCode code;
  std::string_view name;
  Form form;
  std::array<char, 2> signature;
  // Stations run from 1 to this; for the hub, the slots of a record.
  int lastStation;
  // Records a second of each sensor, for the motion and the time stamps.
  double rate;
};

constexpr TrackerFormat kFormats[] = {
    {kOrvanta, "Orvanta", Form::Binary, {'Q', 'V'}, 16, 120},
    {kDunmere, "Dunmere", Form::Binary, {'D', 'Q'}, 2, 120},
    {kHesko, "Hesko", Form::Binary, {'H', 'J'}, 12, 240},
    {kTallowmir, "Tallowmir", Form::Binary, {'T', 'J'}, 4, 240},
    {kDunmereW, "Dunmere W", Form::Binary, {'Z', 'Q'}, 4, 240},
    {kHubTracker, "Q2", Form::Hub, {' ', ' '}, 3, 120},
    {kWendrix, "Wendrix", Form::Character, {' ', ' '}, 4, 60},
    {kWendrix3, "Wendrix3", Form::Character, {' ', ' '}, 4, 60},
};

// The search result is dereferenced unchecked, so the code must have a row in kFormats. The
// reference points into that constant table and stays valid, which is why StreamWriter can keep
// it.
const TrackerFormat& formatOf(TrackerCode code) {
  return *std::find_if(std::begin(kFormats), std::end(kFormats),
                       [code](const TrackerFormat& format) { return format.code == code; });
}

// Two signature bytes, the station, a zero byte and a 32-bit count, as writeRecord lays them down.
// recordSize relies on this figure without writing anything, so the two have to change together.
constexpr std::size_t kBinaryHeaderSize = 8;
// The lead '0', the station digit and the third character.
constexpr std::size_t kCharacterHeaderSize = 3;
// Four 32-bit words, for the hub, the count, the slot mask and the stylus, then three slots: 16 +
// 3 * 32 = 112.
constexpr std::size_t kHubRecordSize = 112;
constexpr int kHubSlots = 3;
// A station word, three position floats and four orientation floats: 4 + 12 + 16 = 32. Empty slots
// are filled to this same size.
constexpr std::size_t kHubSlotSize = 32;
constexpr int kLastHub = 10;
constexpr char kCharacterHeaderLead = '0';

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kByteMask = 0xFF;
constexpr int kBitsPerByte = 8;

// Lowest byte first, whatever the host's own byte order: 0x12345678 in four bytes comes out as 78
// 56 34 12. At most four bytes may be asked for, since a shift by 32 bits or more is undefined for
// this type.
void putWord(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<std::uint8_t>((value >> (kBitsPerByte * i)) & kByteMask));
  }
}
void put16(Bytes& out, std::uint32_t value) {
  putWord(out, value, 2);
}
void put32(Bytes& out, std::uint32_t value) {
  putWord(out, value, 4);
}
// Values are worked out as doubles and narrowed here, at the last step. Sending the float's bit
// pattern through put32 gives it the same byte order as the integer words.
void putFloat(Bytes& out, double value) {
  put32(out, std::bit_cast<std::uint32_t>(static_cast<float>(value)));
}
// The array's length decides the bytes written: 12 for a position or Euler angles, 16 for a
// quaternion and 36 for direction cosines. These match the sizes in kItemFields.
template <std::size_t N>
void putFloats(Bytes& out, const std::array<double, N>& values) {
  for (double value : values) {
    putFloat(out, value);
  }
}

// What one record tells, in the stream's units.
struct RecordValues {
  // Kept with the values so that an item writer can choose its spelling without knowing the
  // tracker.
  Form form = Form::Binary;
  std::array<double, 3> position{};
  std::array<double, 3> angles{};
  std::array<double, 4> quaternion{};
  std::array<double, 9> matrix{};
  std::uint32_t stylus = 0;
  std::uint32_t sync = 0;
  std::uint32_t digital = 0;
  std::uint32_t counter = 0;
  std::uint32_t stamp = 0;
  // Chooses between the two stamp members: stampSeconds when true, the integer stamp otherwise.
  bool stampInSeconds = false;
  double stampSeconds = 0;
  char stylusLead = ' ';
};

void writeSpace(const RecordValues&, Bytes& out) {
  out.push_back(' ');
}
void writeLineEnd(const RecordValues&, Bytes& out) {
  out.push_back('\r');
  out.push_back('\n');
}
void writePosition(const RecordValues& values, Bytes& out) {
  putFloats(out, values.position);
}
void writeAngles(const RecordValues& values, Bytes& out) {
  putFloats(out, values.angles);
}
void writeMatrix(const RecordValues& values, Bytes& out) {
  putFloats(out, values.matrix);
}
void writeQuaternion(const RecordValues& values, Bytes& out) {
  putFloats(out, values.quaternion);
}
// A float and an integer stamp both take four bytes, so the item has one size in kItemFields
// whatever the recipe's kind of stamp.
void writeStamp(const RecordValues& values, Bytes& out) {
  if (values.stampInSeconds) {
    putFloat(out, values.stampSeconds);
  } else {
    put32(out, values.stamp);
  }
}
void writeCounter(const RecordValues& values, Bytes& out) {
  put32(out, values.counter);
}
void writeStylus(const RecordValues& values, Bytes& out) {
  put32(out, values.stylus);
}
void writeSync(const RecordValues& values, Bytes& out) {
  put32(out, values.sync);
}
void writeDigital(const RecordValues& values, Bytes& out) {
  put32(out, values.digital);
}
// Character-header records spell the button as a digit after a space or a '0'.
void writeWendrixStylus(const RecordValues& values, Bytes& out) {
  // Any value but zero counts as pressed. Both branches append two bytes, as the item's size in
  // the table promises.
  const bool pressed = values.stylus != 0;
  if (values.form == Form::Character) {
    out.push_back(static_cast<std::uint8_t>(values.stylusLead));
    out.push_back(pressed ? '1' : '0');
  } else {
    put16(out, pressed ? 1 : 0);
  }
}

// Pairs an item's size with the function that writes it. The size must equal what write appends:
// recordSize adds up the sizes, while writeRecord calls the functions and never looks at them.
struct ItemField {
  OutputItemCode code;
  std::size_t size;
  void (*write)(const RecordValues&, Bytes&);
};

constexpr ItemField kItemFields[] = {
    {ODATA_SPACE, 1, writeSpace},     {ODATA_CRLF, 2, writeLineEnd},
    {ODATA_POS, 12, writePosition},   {ODATA_POS_EP, 12, writePosition},
    {ODATA_ORI, 12, writeAngles},     {ODATA_ORI_EP, 12, writeAngles},
    {ODATA_DIRCOS, 36, writeMatrix},  {ODATA_QTRN, 16, writeQuaternion},
    {ODATA_TIMESTAMP, 4, writeStamp}, {ODATA_FRAMECOUNT, 4, writeCounter},
    {ODATA_STYLUS, 4, writeStylus},   {ODATA_EXTSYNC, 4, writeSync},
    {ODATA_DIGIO, 4, writeDigital},   {ODATA_WX_STYLUS, 2, writeWendrixStylus},
};

// Like formatOf, this needs a code that has a row in its table; there is no result for an unlisted
// item.
const ItemField& fieldOf(OutputItemCode code) {
  return *std::find_if(std::begin(kItemFields), std::end(kItemFields),
                       [code](const ItemField& field) { return field.code == code; });
}

using Items = std::vector<OutputItemCode>;

// For a position, Euler angles and a line end this gives 8 + 12 + 12 + 2 = 34 bytes with a binary
// header and 29 with a character header. A hub record is 112 bytes whatever its items, as its
// layout is fixed. The families use the result to choose where to cut a first record.
std::size_t recordSize(TrackerCode tracker, const Items& items) {
  const Form form = formatOf(tracker).form;
  if (form == Form::Hub) {
    return kHubRecordSize;
  }
  std::size_t size = form == Form::Binary ? kBinaryHeaderSize : kCharacterHeaderSize;
  for (OutputItemCode code : items) {
    size += fieldOf(code).size;
  }
  return size;
}

// The order and number of matches do not matter here; quaternionPrecedesAngles looks at the order
// itself.
bool carries(const Items& items, OutputItemCode code) {
  return std::find(items.begin(), items.end(), code) != items.end();
}

bool carriesAngles(const Items& items) {
  return carries(items, ODATA_ORI) || carries(items, ODATA_ORI_EP);
}

bool carriesOrientation(const Items& items) {
  return carriesAngles(items) || carries(items, ODATA_QTRN) || carries(items, ODATA_DIRCOS);
}

// ---------------------------------------------------------------------------------------------
// Motion: smooth paths and turns, one per sensor.

struct Wave {
  double mean = 0;
  double amplitude = 0;
  // Hz.
  double frequency = 0;
  double phase = 0;

  // With mean 10, amplitude 5, frequency 0.5 and phase 0, half a second is a quarter cycle and
  // gives 15. An amplitude of 0 gives the mean at any time, which is how still sensors are made.
  double at(double seconds) const {
    return mean + amplitude * portableSin(kTurn * frequency * seconds + phase);
  }
};

struct Motion {
  // Centimetres from the source.
  std::array<Wave, 3> position;
  // Degrees: azimuth, elevation, roll.
  std::array<Wave, 3> angles;
  // A still sensor's noise, rather than values that never change.
  bool jitter = false;
};

// Distances from the source, in centimetres.
struct Reach {
  double nearest;
  double farthest;
};
// Serves twice: for placing sensors, and in anglesReadAsPositions as the range a reader would find
// believable for a position.
constexpr Reach kUsualReach{50, 200};
// Beyond 157 cm, which a reach reckoned in inches rules out.
constexpr Reach kFarReach{165, 198};
// Far enough along an axis that one coordinate exceeds 180.
constexpr Reach kFarAlongAxisReach{186, 198};

// Where the sensors are, around the source's front, in degrees.
struct Heading {
  // Each spread is taken to both sides, so 80 means from -80 to 80 degrees.
  double azimuthSpread;
  double elevationSpread;
};
constexpr Heading kAnyHeading{80, 50};
// Within 5 degrees both ways, the first coordinate is at least cos²(5°), about 0.992, of the
// distance: 186 cm leaves about 184.6. That stays above 180, so positions placed at
// kFarAlongAxisReach in centimetres do not pass for Euler angles.
constexpr Heading kAlongAxis{5, 5};

constexpr double kRootThree = 1.7320508075688772;
constexpr double kLargestSwing = 15;
constexpr double kSlowestPath = 0.05;
constexpr double kFastestPath = 0.8;
constexpr double kSlowestTurn = 0.05;
constexpr double kFastestTurn = 0.5;
constexpr double kPositionJitter = 0.02;
constexpr double kAngleJitter = 0.05;
constexpr double kCentimetresPerInch = 2.54;

// The braced list is evaluated from left to right, so the frequency is always drawn before the
// phase. The phase covers a full turn, so waves do not all start at their mean.
Wave randomWave(Rng& rng, double mean, double amplitude, double slowest, double fastest) {
  return {mean, amplitude, rng.uniform(slowest, fastest), rng.uniform(0, kTurn)};
}

// Each axis swings by at most `swing`, so the distance stays within √3 swings of the centre's.
std::array<Wave, 3> randomPath(Rng& rng, const Reach& reach, const Heading& heading, bool still) {
  // The swing is limited to leave room for a centre. The usual reach would allow 150 / 3.46 = 43
  // cm, so the fixed 15 applies; from 186 to 198 cm it is 12 / 3.46, about 3.5 cm. A still sensor
  // gets 0, which makes every amplitude below 0 too.
  const double largest =
      still ? 0 : std::min(kLargestSwing, (reach.farthest - reach.nearest) / (2 * kRootThree));
  const double swing = rng.uniform(0, largest);
  // The centre keeps √3 swings away from both ends, the most that three axes swinging together can
  // move the sensor. A swing of 10 cm in the usual reach puts the centre between 67.3 and 182.7
  // cm, so the whole path stays in reach.
  const double radius =
      rng.uniform(reach.nearest + kRootThree * swing, reach.farthest - kRootThree * swing);
  const double azimuth =
      rng.uniform(-heading.azimuthSpread, heading.azimuthSpread) * kRadiansPerDegree;
  const double elevation =
      rng.uniform(-heading.elevationSpread, heading.elevationSpread) * kRadiansPerDegree;
  // From distance, azimuth and elevation to coordinates: at zero azimuth and elevation the sensor
  // lies on the first axis.
  const std::array<double, 3> centre = {radius * portableCos(elevation) * portableCos(azimuth),
                                        radius * portableCos(elevation) * portableSin(azimuth),
                                        radius * portableSin(elevation)};
  std::array<Wave, 3> path;
  for (std::size_t axis = 0; axis < path.size(); ++axis) {
    // Each axis gets its own amplitude, frequency and phase, so the path is not a straight line to
    // and fro. The amplitude never exceeds the swing that the centre was placed for.
    path[axis] = randomWave(rng, centre[axis], rng.uniform(0, swing), kSlowestPath, kFastestPath);
  }
  return path;
}

constexpr double kLargestElevation = 85;
constexpr double kUsualElevation = 45;
constexpr double kLargestAzimuthSwing = 120;
constexpr double kLargestElevationSwing = 30;
constexpr double kLargestRollSwing = 90;

// The elevation's swing is held so that mean and swing together stay within 85 degrees. A mean of
// 45 leaves 40, so the 30-degree swing limit applies and the sensor reaches 75 at most, clear of
// the quarter turn where azimuth and roll blur. Azimuth and roll may pass the half turn; valuesOf
// wraps them.
std::array<Wave, 3> usualTurn(Rng& rng) {
  const double elevation = rng.uniform(-kUsualElevation, kUsualElevation);
  const double elevationSwing =
      rng.uniform(0, std::min(kLargestElevationSwing, kLargestElevation - std::abs(elevation)));
  return {randomWave(rng, rng.uniform(-kDegreesPerHalfTurn, kDegreesPerHalfTurn),
                     rng.uniform(0, kLargestAzimuthSwing), kSlowestTurn, kFastestTurn),
          randomWave(rng, elevation, elevationSwing, kSlowestTurn, kFastestTurn),
          randomWave(rng, rng.uniform(-kDegreesPerHalfTurn, kDegreesPerHalfTurn),
                     rng.uniform(0, kLargestRollSwing), kSlowestTurn, kFastestTurn)};
}

// Angles whose values lie well beyond π most of the time: a sensor turned far from the source's
// axes.
constexpr double kFarTurnLeast = 60;
constexpr double kFarTurnMost = 160;
constexpr double kFarElevationLeast = 25;
constexpr double kFarElevationMost = 60;
constexpr double kFarTurnSwing = 15;

// Azimuth and roll keep a magnitude from 45 to 175 degrees and elevation from 10 to 75: the drawn
// mean, less or plus a swing of up to 15. Nothing comes down to π, so degreesWithinPi cannot hold,
// and nothing reaches 180, so no angle wraps.
std::array<Wave, 3> turnBeyondPi(Rng& rng) {
  auto far = [&rng](double least, double most) {
    return randomWave(rng, rng.eitherSign(least, most), rng.uniform(0, kFarTurnSwing), kSlowestTurn,
                      kFastestTurn);
  };
  return {far(kFarTurnLeast, kFarTurnMost), far(kFarElevationLeast, kFarElevationMost),
          far(kFarTurnLeast, kFarTurnMost)};
}

// Within ±3 degrees: as well read as radians.
constexpr double kSlightMean = 1.5;
constexpr double kSlightSwing = 1.4;

// Mean and swing add up to 2.9 at most, below π = 3.1416. Without jitter, such a sensor's values
// in degrees are all possible values in radians as well, which degreesWithinPi looks for.
std::array<Wave, 3> slightTurn(Rng& rng) {
  std::array<Wave, 3> turn;
  for (Wave& wave : turn) {
    wave = randomWave(rng, rng.uniform(-kSlightMean, kSlightMean), rng.uniform(0, kSlightSwing),
                      kSlowestTurn, kFastestTurn);
  }
  return turn;
}

// Keeps the means of a usual turn, so still sensors point in as many directions as moving ones.
std::array<Wave, 3> stillTurn(Rng& rng) {
  std::array<Wave, 3> turn = usualTurn(rng);
  for (Wave& wave : turn) {
    wave.amplitude = 0;
  }
  return turn;
}

// One orientation in two forms, worked out from the same angles so that a record carrying both
// agrees with itself.
struct Rotation {
  // w, x, y, z, with w never negative.
  std::array<double, 4> quaternion;
  // Row by row.
  std::array<double, 9> matrix;
};

// Azimuth about z, then elevation about y, then roll about x.
Rotation rotationOf(const std::array<double, 3>& degrees) {
  // The arguments are always degrees, even when the stream is written in radians. A lone azimuth
  // of 90 gives the matrix rows (0, -1, 0), (1, 0, 0), (0, 0, 1) and the quaternion (0.707, 0, 0,
  // 0.707).
  const double azimuth = degrees[0] * kRadiansPerDegree;
  const double elevation = degrees[1] * kRadiansPerDegree;
  const double roll = degrees[2] * kRadiansPerDegree;
  const double ca = portableCos(azimuth), sa = portableSin(azimuth);
  const double ce = portableCos(elevation), se = portableSin(elevation);
  const double cr = portableCos(roll), sr = portableSin(roll);
  Rotation rotation;
  // The product Rz * Ry * Rx written out. The first column is where the sensor's own first axis
  // points, and the last row does not depend on the azimuth.
  rotation.matrix = {ca * ce,
                     ca * se * sr - sa * cr,
                     ca * se * cr + sa * sr,
                     sa * ce,
                     sa * se * sr + ca * cr,
                     sa * se * cr - ca * sr,
                     -se,
                     ce * sr,
                     ce * cr};
  // A quaternion is built from half angles. They are taken before any wrapping, so w may come out
  // negative and is put right below.
  const double ha = portableCos(azimuth / 2), hsa = portableSin(azimuth / 2);
  const double he = portableCos(elevation / 2), hse = portableSin(elevation / 2);
  const double hr = portableCos(roll / 2), hsr = portableSin(roll / 2);
  std::array<double, 4> q = {hr * he * ha + hsr * hse * hsa, hsr * he * ha - hr * hse * hsa,
                             hr * hse * ha + hsr * he * hsa, hr * he * hsa - hsr * hse * ha};
  // Dividing by the norm takes out the rounding left by the products. A quaternion and its
  // negative stand for the same turn, so flipping the sign to keep w at 0 or above changes the
  // spelling and not the orientation.
  const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  const double sign = q[0] < 0 ? -1 : 1;
  for (double& part : q) {
    part *= sign / norm;
  }
  rotation.quaternion = q;
  return rotation;
}

// ---------------------------------------------------------------------------------------------
// Words over the frames: buttons, the sync input, digital inputs.

constexpr std::uint32_t kBelowSixteenBits = 0xFFFF;

// `low`, or `high` for `length` frames of every `period` from `phase` on; or, when varied, a new
// value below 0xFFFF every `period` frames.
struct Signal {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  int period = 0;
  int length = 0;
  int phase = 0;
  std::uint64_t variedSeed = 0;

  // With period 40, length 20 and phase 30, frame 0 falls on 30 and gives low; frame 10 falls on
  // 40 % 40 = 0 and gives high, up to frame 29. A period of 0 means a steady word, and returning
  // early for it also keeps the divisions below from dividing by zero.
  std::uint32_t at(int frame) const {
    if (period <= 0) {
      return low;
    }
    const int shifted = frame + phase;
    if (variedSeed != 0) {
      // The number of the block seeds a fresh generator, so the value depends on the frame alone.
      // Every sensor of a frame therefore gets the same word, and asking again, or in another
      // order, changes nothing.
      Rng values(variedSeed + static_cast<std::uint64_t>(shifted / period));
      return static_cast<std::uint32_t>(values.next() % kBelowSixteenBits);
    }
    return shifted % period < length ? high : low;
  }
  bool changes() const { return period > 0; }
};

// Period 0 makes at() return low; high is set alike so that no other value is held.
Signal steady(std::uint32_t value) {
  return {value, value, 0, 0, 0, 0};
}

// A few changes in any stream, however short.
constexpr int kFewestCycles = 3;
constexpr int kMostCycles = 6;

// 600 frames and 4 cycles give a period of 150 with 75 frames high. The least period of 2 keeps
// the half period at 1 or more, so both values occur even in a very short stream. The families
// that must be ambiguous rest on seeing both.
Signal toggling(Rng& rng, int frames, std::uint32_t high) {
  const int period = std::max(2, frames / rng.between(kFewestCycles, kMostCycles));
  return {0, high, period, period / 2, rng.between(0, period - 1), 0};
}

// Presses are brief: a sixth to a third of the time between them.
Signal presses(Rng& rng, int frames) {
  // 600 frames and 5 cycles give a period of 120 and presses of 20 to 40 frames. For a period
  // below 6 the lower bound is 0, so the length is raised to 1 to keep a press from vanishing.
  const int period = std::max(2, frames / rng.between(kFewestCycles, kMostCycles));
  const int length = std::max(1, rng.between(period / 6, period / 3));
  return {0, 1, period, length, rng.between(0, period - 1), 0};
}

constexpr int kFewestVariations = 5;
constexpr int kMostVariations = 10;

Signal varying(Rng& rng, int frames) {
  const int period = std::max(1, frames / rng.between(kFewestVariations, kMostVariations));
  // The low bit is forced on because a seed of 0 means "not varied" to at(), which would then give
  // a steady 0.
  return {0, 0, period, 0, 0, rng.next() | 1};
}

// ---------------------------------------------------------------------------------------------
// What a stream is to hold.

enum class StampKind : std::uint8_t { Milliseconds, Microseconds, Seconds, Zero };
// PerFrame gives all sensors of a frame one count. PerRecord counts the records due, including
// dropped ones, so a lost record leaves a gap in the counts.
enum class CounterKind : std::uint8_t { PerFrame, PerRecord };
enum class Lead : std::uint8_t { None, Zeros, LineNoise };

// One sensor's place in the stream: its number, its path, the frames it is there for and whether
// it carries the stylus.
struct SensorPlan {
  // For the hub, the slot.
  int station = 1;
  Motion motion;
  int firstFrame = 0;
  // The first frame without the sensor, so the range is half open. The default lies beyond any
  // frame, which means the sensor stays to the end.
  int endFrame = std::numeric_limits<int>::max();
  bool holdsStylus = false;

  bool presentAt(int frame) const { return frame >= firstFrame && frame < endFrame; }
};

// Everything the writer needs, decided beforehand by a family. startRecipe fills in the common
// choices and the family then overrides what it is about, so a setting changed before that call
// would be lost.
struct Recipe {
  // Starts the writer's own generator, which decides dropouts, jitter and line noise. The family's
  // generator and the writer's thus run apart.
  std::uint64_t seed = 0;
  TrackerCode tracker = kOrvanta;
  Items items;
  bool degrees = true;
  bool metric = true;
  int frames = 0;
  int hub = 0;
  // In ascending station order.
  std::vector<SensorPlan> sensors;
  // The share of records lost.
  double dropped = 0;
  // For the hub this goes into the record's own stylus word; for other trackers into the records
  // of the sensor that holds the stylus, or of all sensors when shared.
  Signal stylus;
  // Every sensor's button alike, rather than the stylus sensor's alone.
  bool stylusShared = false;
  Signal sync = steady(0);
  Signal digital = steady(0);
  StampKind stamps = StampKind::Milliseconds;
  // Seconds since start-up at the first frame.
  double startup = 0;
  CounterKind counter = CounterKind::PerFrame;
  std::uint32_t firstCount = 0;
  char stylusLead = ' ';
  char headerThird = ' ';
  // The spare header bytes count the frames, rather than staying zero.
  bool headerCounts = false;
  Lead lead = Lead::None;
  std::size_t leadBytes = 0;
  // Bytes missing from the first record: the stream begins inside it.
  std::size_t cutFirst = 0;
  // Records written 4 bytes short, spread through the stream.
  int shortened = 0;
};

constexpr std::size_t kShortBy = 4;

// ---------------------------------------------------------------------------------------------
// Writing a stream, and noting what its values show.

struct WordWatch {
  // The item whose word is watched; only items the recipe carries get a watch.
  OutputItemCode code;
  // Points to the matching member of RecordValues, so one loop can watch stylus, sync and digital
  // inputs alike.
  std::uint32_t RecordValues::*value;
  // Up to three of the values seen: whether it changes, and between two values or more.
  std::vector<std::uint32_t> values;
  // Some frame's records hold different values.
  bool disagrees = false;
  // The word in the record before, which matters only from the second record of a frame on.
  std::uint32_t frameValue = 0;
};

// Two values make a flag and three prove it is more than a flag, so nothing past the third needs
// keeping.
constexpr std::size_t kValuesKept = 3;

struct Observations {
  // Of each axis, in the stream's distance unit.
  std::array<double, 3> largestCoordinates{};
  // Always in degrees and taken after wrapping, even when the stream holds radians.
  double largestDegrees = 0;
  // The angles in degrees taken as a position: how near and far it comes, and the largest step
  // from one record of a sensor to its next, which a wrap at a half turn makes large.
  double leastAngleNorm = std::numeric_limits<double>::max();
  double largestAngleNorm = 0;
  double largestAngleStep = 0;
  // Some frame holds more than one record.
  bool framesShared = false;
  // Empty when the recipe has no stylus, sync or digital word; the rules on words then cannot
  // hold.
  std::vector<WordWatch> words;
};

constexpr std::uint32_t kMillisecondsPerSecond = 1000;
constexpr std::uint32_t kMicrosecondsPerSecond = 1'000'000;
constexpr char kFirstPrintable = ' ';
constexpr int kPrintableCount = 95;
constexpr int kShortestLine = 20;
constexpr int kLongestLine = 80;

// Writes one stream from one recipe: construct, call write() once, then read bytes, marks, cut and
// seen(). The recipe is held by reference, so it must outlive the writer and stay unchanged, its
// sensor list above all, since watchAngles finds a sensor by its address there.
class StreamWriter {
 public:
  explicit StreamWriter(const Recipe& recipe)
      : recipe_(recipe), format_(formatOf(recipe.tracker)), rng_(recipe.seed) {
    // The three words of four bytes that could be taken for one another. The two-byte button is
    // not watched.
    const std::pair<OutputItemCode, std::uint32_t RecordValues::*> watched[] = {
        {ODATA_STYLUS, &RecordValues::stylus},
        {ODATA_EXTSYNC, &RecordValues::sync},
        {ODATA_DIGIO, &RecordValues::digital}};
    for (const auto& [code, value] : watched) {
      if (carries(recipe.items, code)) {
        seen_.words.push_back({code, value, {}, false, 0});
      }
    }
    const auto expected = static_cast<std::uint32_t>(recipe.frames) *
                          static_cast<std::uint32_t>(recipe.sensors.size());
    // Spreads the short records evenly and away from the start: 600 frames of 2 sensors make 1200
    // records, so three short ones fall on numbers 300, 600 and 900. The numbers come out in
    // ascending order, which the binary search in writeRecord depends on.
    for (int i = 1; i <= recipe.shortened; ++i) {
      shortened_.push_back(expected * static_cast<std::uint32_t>(i) /
                           static_cast<std::uint32_t>(recipe.shortened + 1));
    }
  }

  // The lead has to come first so that the marks' offsets count it. The cut comes last because it
  // needs the second record's offset and shifts all later ones.
  void write() {
    writeLead();
    for (int frame = 0; frame < recipe_.frames; ++frame) {
      if (format_.form == Form::Hub) {
        writeHubRecord(frame);
      } else {
        writeFrame(frame);
      }
    }
    cutFirstRecord();
  }

  Bytes bytes;
  std::vector<RecordMark> marks;
  // Bytes cut from the first record.
  std::size_t cut = 0;
  const Observations& seen() const { return seen_; }

 private:
  void writeLead() {
    if (recipe_.lead == Lead::Zeros) {
      // This replaces the whole content, which is harmless only while nothing has been written
      // yet.
      bytes.assign(recipe_.leadBytes, 0);
    } else if (recipe_.lead == Lead::LineNoise) {
      while (bytes.size() < recipe_.leadBytes) {
        const int length = rng_.between(kShortestLine, kLongestLine);
        for (int i = 0; i < length; ++i) {
          // Characters 32 to 126, so the noise holds no control characters apart from its line
          // ends.
          bytes.push_back(
              static_cast<std::uint8_t>(kFirstPrintable + rng_.between(0, kPrintableCount - 1)));
        }
        bytes.push_back('\r');
        bytes.push_back('\n');
      }
      // The last line usually runs past the wanted length and is cut off, so the lead is exact to
      // the byte and may end within a line.
      bytes.resize(recipe_.leadBytes);
    }
  }

  // Writes a frame's records in station order, the order of the recipe's sensors.
  void writeFrame(int frame) {
    bool first = true;
    for (const SensorPlan& sensor : recipe_.sensors) {
      if (!sensor.presentAt(frame)) {
        continue;
      }
      // The draw is made even when nothing is to be dropped. A dropped record skips writeRecord
      // altogether, so its values do not enter the observations.
      if (!rng_.chance(recipe_.dropped)) {
        writeRecord(sensor, frame, first);
        // Set from the second record written in a frame. What counts is the records that reach the
        // stream: two sensors of which one is dropped do not share that frame.
        seen_.framesShared = seen_.framesShared || !first;
        first = false;
      }
      // Counts dropped records too, which gives the gaps in a per-record counter. A sensor that
      // has not joined yet, or has left, takes no number.
      ++recordNumber_;
    }
  }

  // Header, items in list order, then the shortening if this record is due for it. The mark keeps
  // the offset where the header began.
  void writeRecord(const SensorPlan& sensor, int frame, bool firstOfFrame) {
    const RecordValues values = valuesOf(sensor, frame);
    const std::size_t start = bytes.size();
    if (format_.form == Form::Binary) {
      bytes.push_back(static_cast<std::uint8_t>(format_.signature[0]));
      bytes.push_back(static_cast<std::uint8_t>(format_.signature[1]));
      bytes.push_back(static_cast<std::uint8_t>(sensor.station));
      bytes.push_back(0);
      // Completes the eight header bytes. Without headerCounts the word is 0, so a reader cannot
      // count on finding frames there.
      put32(bytes, recipe_.headerCounts ? static_cast<std::uint32_t>(frame) : 0);
    } else {
      bytes.push_back(kCharacterHeaderLead);
      // Works for stations 1 to 9, a single digit; the character trackers in kFormats go up to 4.
      bytes.push_back(static_cast<std::uint8_t>('0' + sensor.station));
      bytes.push_back(static_cast<std::uint8_t>(recipe_.headerThird));
    }
    for (OutputItemCode code : recipe_.items) {
      fieldOf(code).write(values, bytes);
    }
    const bool whole = !std::binary_search(shortened_.begin(), shortened_.end(), recordNumber_);
    if (!whole) {
      // The last four bytes go, and the next header follows at once. With Euler angles and a line
      // end last, that takes the line end and half of the last angle. The mark notes the record as
      // not whole.
      bytes.resize(bytes.size() - kShortBy);
    }
    marks.push_back({start, sensor.station, frame, whole});
    watchWords(values, firstOfFrame);
  }

  // One record holds all sensors of the frame, so a dropout loses all of them together.
  void writeHubRecord(int frame) {
    std::uint32_t mask = 0;
    for (const SensorPlan& sensor : recipe_.sensors) {
      // One bit for each slot in use: slots 0 and 2 give binary 101, which is 5.
      mask |= sensor.presentAt(frame) ? 1u << sensor.station : 0u;
    }
    // With no sensor there, no record is due, so none is counted and no dropout is drawn.
    if (mask == 0) {
      return;
    }
    ++recordNumber_;
    if (rng_.chance(recipe_.dropped)) {
      return;
    }
    // Hub records are marked with the hub's number in place of a station.
    marks.push_back({bytes.size(), recipe_.hub, frame, true});
    put32(bytes, static_cast<std::uint32_t>(recipe_.hub));
    put32(bytes, recipe_.headerCounts ? static_cast<std::uint32_t>(frame) : 0);
    put32(bytes, mask);
    // The word belongs to the record, not to a slot, so which sensor holds the stylus plays no
    // part.
    put32(bytes, recipe_.stylus.at(frame));
    for (int slot = 0; slot < kHubSlots; ++slot) {
      writeHubSlot(slot, frame);
    }
    // Several slots in one record count as a shared frame, just as several records do for the
    // other trackers.
    seen_.framesShared = seen_.framesShared || std::popcount(mask) > 1;
  }

  void writeHubSlot(int slot, int frame) {
    const auto sensor = std::find_if(
        recipe_.sensors.begin(), recipe_.sensors.end(),
        [&](const SensorPlan& plan) { return plan.station == slot && plan.presentAt(frame); });
    if (sensor == recipe_.sensors.end()) {
      // Zeros stand in for a slot without a sensor, so later slots keep their offsets and the
      // record stays at 112 bytes.
      bytes.insert(bytes.end(), kHubSlotSize, 0);
      return;
    }
    const RecordValues values = valuesOf(*sensor, frame);
    put32(bytes, static_cast<std::uint32_t>(slot));
    putFloats(bytes, values.position);
    // The orientation takes four floats either way. Euler angles fill three and a zero pads the
    // fourth, so the slot keeps its 32 bytes.
    if (carries(recipe_.items, ODATA_QTRN)) {
      putFloats(bytes, values.quaternion);
    } else {
      putFloats(bytes, values.angles);
      putFloat(bytes, 0);
    }
  }

  // Does more than compute: it draws jitter, updates the observations and reads the record number.
  // It must therefore be called once for each record really written, after the dropout is decided;
  // a second call would shift the later draws.
  RecordValues valuesOf(const SensorPlan& sensor, int frame) {
    const double seconds = frame / format_.rate;
    // Paths are planned in centimetres and converted here: 254 cm are written as 100 inches.
    const double perCentimetre = recipe_.metric ? 1 : 1 / kCentimetresPerInch;
    RecordValues values;
    values.form = format_.form;
    values.stylusLead = recipe_.stylusLead;
    std::array<double, 3> degrees{};
    for (std::size_t i = 0; i < 3; ++i) {
      // The draws below are made for every sensor and multiplied by 0 for those without jitter. A
      // sensor's jitter setting thus has no effect on the draws of the records after it.
      const double jitter = sensor.motion.jitter ? 1 : 0;
      values.position[i] =
          perCentimetre * (sensor.motion.position[i].at(seconds) +
                           jitter * rng_.uniform(-kPositionJitter, kPositionJitter));
      // Wrapped after the jitter is added, so noise cannot push an angle past the half turn.
      degrees[i] = wrapDegrees(sensor.motion.angles[i].at(seconds) +
                               jitter * rng_.uniform(-kAngleJitter, kAngleJitter));
      values.angles[i] = recipe_.degrees ? degrees[i] : degrees[i] * kRadiansPerDegree;
      seen_.largestCoordinates[i] =
          std::max(seen_.largestCoordinates[i], std::abs(values.position[i]));
      seen_.largestDegrees = std::max(seen_.largestDegrees, std::abs(degrees[i]));
    }
    watchAngles(sensor, degrees);
    // Made from the wrapped, jittered degrees, so quaternion, cosines and Euler angles of a record
    // describe one orientation whichever unit the angles are written in.
    const Rotation rotation = rotationOf(degrees);
    values.quaternion = rotation.quaternion;
    values.matrix = rotation.matrix;
    // Sensors without the stylus hold 0 while one of them is pressed. Those differing records are
    // what tells a button from a sync word.
    values.stylus =
        recipe_.stylusShared || sensor.holdsStylus ? recipe_.stylus.at(frame) : std::uint32_t{0};
    values.sync = recipe_.sync.at(frame);
    values.digital = recipe_.digital.at(frame);
    // With a first count of 1000 and two sensors, frame 3 gives 1003 in both records when counted
    // per frame. Counted per record it gives 1006 and 1007, as record numbers start at 0.
    values.counter = recipe_.firstCount + (recipe_.counter == CounterKind::PerFrame
                                               ? static_cast<std::uint32_t>(frame)
                                               : recordNumber_);
    stamp(values, recipe_.startup + seconds);
    return values;
  }

  // Collects how far Euler angles, taken as a position, would lie from the source and how far they
  // would jump. anglesReadAsPositions weighs these later.
  void watchAngles(const SensorPlan& sensor, const std::array<double, 3>& degrees) {
    const double norm =
        std::sqrt(degrees[0] * degrees[0] + degrees[1] * degrees[1] + degrees[2] * degrees[2]);
    seen_.leastAngleNorm = std::min(seen_.leastAngleNorm, norm);
    seen_.largestAngleNorm = std::max(seen_.largestAngleNorm, norm);
    // The sensor's place in the recipe's list, from its address, so the argument must be an
    // element of that list and not a copy.
    const auto index = static_cast<std::size_t>(&sensor - recipe_.sensors.data());
    if (lastAngles_.size() <= index) {
      lastAngles_.resize(index + 1);
    }
    // Empty until the sensor's first record, so nothing is measured from a made-up start. A wrap
    // from 179 to -179 counts as a step of 358. After dropouts the step spans the lost records.
    if (lastAngles_[index]) {
      for (std::size_t i = 0; i < degrees.size(); ++i) {
        seen_.largestAngleStep =
            std::max(seen_.largestAngleStep, std::abs(degrees[i] - (*lastAngles_[index])[i]));
      }
    }
    lastAngles_[index] = degrees;
  }

  // Rounds down to whole units: a start-up of 300 s and one frame at 120 Hz give 300008 ms.
  // Seconds go out as a float and leave the integer stamp at 0.
  void stamp(RecordValues& values, double sinceStartup) const {
    switch (recipe_.stamps) {
      case StampKind::Milliseconds:
        values.stamp =
            static_cast<std::uint32_t>(std::floor(sinceStartup * kMillisecondsPerSecond));
        break;
      case StampKind::Microseconds:
        values.stamp =
            static_cast<std::uint32_t>(std::floor(sinceStartup * kMicrosecondsPerSecond));
        break;
      case StampKind::Seconds:
        values.stampInSeconds = true;
        values.stampSeconds = sinceStartup;
        break;
      // Nothing to do, as the stamp in a fresh RecordValues is already 0.
      case StampKind::Zero:
        break;
    }
  }

  void watchWords(const RecordValues& values, bool firstOfFrame) {
    for (WordWatch& word : seen_.words) {
      const std::uint32_t value = values.*word.value;
      // Keeps each distinct value once, up to the limit, so a word that varies all the time costs
      // no memory.
      if (word.values.size() < kValuesKept &&
          std::find(word.values.begin(), word.values.end(), value) == word.values.end()) {
        word.values.push_back(value);
      }
      // Comparing with the record before is enough: if no neighbours within a frame differ, all
      // its records agree. The frame's first record is left out, since a change between frames is
      // no disagreement. Once set, the flag stays.
      word.disagrees = word.disagrees || (!firstOfFrame && value != word.frameValue);
      word.frameValue = value;
    }
  }

  void cutFirstRecord() {
    // With fewer than two records there is no following record to limit the cut by, so nothing is
    // cut and `cut` stays 0.
    if (recipe_.cutFirst == 0 || marks.size() < 2) {
      return;
    }
    const std::size_t start = marks.front().offset;
    // At least one byte of the first record remains. A cut of 30 from a 34-byte record leaves 4
    // bytes; a cut of 40 would be held at 33. The kept figure is the real one, which describe()
    // and the record of truth use.
    cut = std::min(recipe_.cutFirst, marks[1].offset - start - 1);
    // Starts at the record and not at the stream's beginning, so any lead stays in front.
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                bytes.begin() + static_cast<std::ptrdiff_t>(start + cut));
    // What is left is no longer a record, so its mark goes, and the marks behind it move down by
    // the bytes removed.
    marks.erase(marks.begin());
    for (RecordMark& mark : marks) {
      mark.offset -= cut;
    }
  }

  const Recipe& recipe_;
  const TrackerFormat& format_;
  Rng rng_;
  Observations seen_;
  // The records due so far, dropped ones included. It numbers the record counter and picks the
  // records to shorten.
  std::uint32_t recordNumber_ = 0;
  std::vector<std::uint32_t> shortened_;
  std::vector<std::optional<std::array<double, 3>>> lastAngles_;
};

// ---------------------------------------------------------------------------------------------
// What no detector can tell from the bytes: each rule names another reading as plausible as the
// true one.

// Euler angles as a reader takes them: azimuth and roll within a half turn either way,
// elevation within a quarter turn.
constexpr std::array<double, 3> kLargestAngles = {180, 90, 180};
// The largest step a sensor makes from one record to the next.
constexpr double kLargestPositionStep = 30;

// One coordinate beyond its limit is enough to rule the reading out: a second coordinate of 120
// exceeds the 90 of an elevation, though 120 would pass as an azimuth.
bool positionsReadAsAngles(const Observations& seen) {
  for (std::size_t i = 0; i < kLargestAngles.size(); ++i) {
    if (seen.largestCoordinates[i] > kLargestAngles[i]) {
      return false;
    }
  }
  return true;
}

// Within the usual reach in centimetres, or in inches: the unit is not in the data.
bool anglesReadAsPositions(const Observations& seen) {
  // In centimetres the angles' norm must stay within 50 to 200, in inches within about 19.7 to
  // 78.7. The nearest and farthest records must fit the same unit.
  auto within = [&seen](double perCentimetre) {
    return seen.leastAngleNorm >= kUsualReach.nearest * perCentimetre &&
           seen.largestAngleNorm <= kUsualReach.farthest * perCentimetre;
  };
  return (within(1) || within(1 / kCentimetresPerInch)) &&
         seen.largestAngleStep <= kLargestPositionStep;
}

// Both must be in the list; then comparing the iterators compares their places. The observations
// are not needed, but the signature has to fit AmbiguityRule.
bool quaternionPrecedesAngles(const Recipe& recipe, const Observations&) {
  const auto quaternion = std::find(recipe.items.begin(), recipe.items.end(), ODATA_QTRN);
  const auto angles =
      std::find_if(recipe.items.begin(), recipe.items.end(),
                   [](OutputItemCode code) { return code == ODATA_ORI || code == ODATA_ORI_EP; });
  return quaternion != recipe.items.end() && angles != recipe.items.end() && quaternion < angles;
}

// A quaternion or direction cosines beside the angles would tell their unit.
bool degreesWithinPi(const Recipe& recipe, const Observations& seen) {
  return recipe.degrees && carriesAngles(recipe.items) && !carries(recipe.items, ODATA_QTRN) &&
         !carries(recipe.items, ODATA_DIRCOS) && seen.largestDegrees <= kPi;
}

bool positionsWithinATurn(const Recipe& recipe, const Observations& seen) {
  return !carriesOrientation(recipe.items) && positionsReadAsAngles(seen);
}

// Positions and Euler angles in degrees that each fit the other's place: only a quaternion or
// direction cosines beside them would tell which is which.
bool positionsAndAnglesSwap(const Recipe& recipe, const Observations& seen) {
  // The hub is left out because its record has a fixed place for each, and streams in radians
  // because the swap is about degrees. Both readings must hold at once: positions small enough for
  // angles, and angles that move as a position could.
  const bool positions = carries(recipe.items, ODATA_POS) || carries(recipe.items, ODATA_POS_EP);
  return formatOf(recipe.tracker).form != Form::Hub && positions && carriesAngles(recipe.items) &&
         !carries(recipe.items, ODATA_QTRN) && !carries(recipe.items, ODATA_DIRCOS) &&
         recipe.degrees && positionsReadAsAngles(seen) && anglesReadAsPositions(seen);
}

// Exactly two values are needed: one means the word never changed and three or more mean it is no
// flag. Sensors that disagree within a frame show a button, so such a word does not count. The
// argument chooses between streams with shared frames and those without, so the two rules below
// never both hold.
bool twoValuedWord(const Observations& seen, bool framesShared) {
  return seen.framesShared == framesShared &&
         std::any_of(seen.words.begin(), seen.words.end(), [](const WordWatch& word) {
           return word.values.size() == 2 && !word.disagrees;
         });
}

bool sharedTwoValuedWord(const Recipe&, const Observations& seen) {
  return twoValuedWord(seen, true);
}

bool singleSensorTwoValues(const Recipe&, const Observations& seen) {
  return twoValuedWord(seen, false);
}

// The reason is kept in the stream's truth and appears in failure texts, so it is worded for a
// reader.
struct AmbiguityRule {
  std::string_view reason;
  bool (*holds)(const Recipe&, const Observations&);
};

constexpr AmbiguityRule kAmbiguityRules[] = {
    {"the quaternion comes before the Euler angles, whose field is then read as one",
     quaternionPrecedesAngles},
    {"Euler angles in degrees within pi read as well as radians", degreesWithinPi},
    {"positions within a turn of degrees read as well as Euler angles", positionsWithinATurn},
    {"positions and Euler angles in degrees each read as well as the other",
     positionsAndAnglesSwap},
    {"a word of two values alike in every frame: sync or digital inputs", sharedTwoValuedWord},
    {"a single sensor's flag: button or sync", singleSensorTwoValues},
};

// Tests every rule and joins the reasons of those that hold with "; ". An empty text means the
// stream is not ambiguous, and generateStream takes its flag from that.
std::string ambiguityOf(const Recipe& recipe, const Observations& seen) {
  std::string reasons;
  for (const AmbiguityRule& rule : kAmbiguityRules) {
    if (rule.holds(recipe, seen)) {
      reasons += (reasons.empty() ? "" : "; ") + std::string(rule.reason);
    }
  }
  return reasons;
}

// ---------------------------------------------------------------------------------------------
// A stream in words, for the engineer reading a failure.

std::string itemsText(const Items& items) {
  std::string text;
  for (OutputItemCode code : items) {
    text += " " + outputItemText(code);
  }
  return text;
}

// The varied case is tested first, because such a signal also has a period and would otherwise be
// described as a toggle between 0 and 0.
std::string signalText(const Signal& signal) {
  std::ostringstream text;
  if (signal.variedSeed != 0) {
    text << "varying";
  } else if (!signal.changes()) {
    text << "steady 0x" << std::hex << signal.low;
  } else {
    text << "0/" << signal.high << " every " << signal.period << " frames";
  }
  return text.str();
}

constexpr double kPercent = 100;
// Indexed by StampKind, so the order must follow the enumerators.
constexpr std::string_view kStampNames[] = {"ms", "us", "float s", "zero"};

// The cut is passed in, not read from the recipe, because the writer may have cut less than was
// asked. Parts that do not apply to the items or tracker are left out, which keeps the line short.
std::string describe(const Recipe& recipe, std::size_t firstRecordCut) {
  const TrackerFormat& format = formatOf(recipe.tracker);
  std::ostringstream text;
  text << format.name << itemsText(recipe.items) << ";";
  text << (format.form == Form::Hub ? " hub " + std::to_string(recipe.hub) + " slots"
                                    : " stations");
  for (const SensorPlan& sensor : recipe.sensors) {
    text << " " << sensor.station;
    if (sensor.firstFrame > 0) {
      text << " (from " << sensor.firstFrame << ")";
    }
    if (sensor.endFrame < recipe.frames) {
      text << " (until " << sensor.endFrame << ")";
    }
    // Either sign will do: jitter is set for still sensors alone, and a path without amplitude
    // does not move.
    if (sensor.motion.jitter || sensor.motion.position[0].amplitude == 0) {
      text << " (still)";
    }
  }
  text << "; " << (recipe.metric ? "cm" : "in");
  if (carriesAngles(recipe.items)) {
    text << ", " << (recipe.degrees ? "degrees" : "radians");
  }
  if (format.form == Form::Character && recipe.headerThird != ' ') {
    text << "; headers end in '" << recipe.headerThird << "'";
  }
  if (recipe.dropped > 0) {
    text << "; " << std::setprecision(2) << recipe.dropped * kPercent << "% dropped";
  }
  if (carries(recipe.items, ODATA_STYLUS) || carries(recipe.items, ODATA_WX_STYLUS) ||
      format.form == Form::Hub) {
    text << "; stylus " << signalText(recipe.stylus) << (recipe.stylusShared ? " alike" : "");
  }
  if (carries(recipe.items, ODATA_WX_STYLUS) && format.form == Form::Character) {
    text << " after '" << recipe.stylusLead << "'";
  }
  if (carries(recipe.items, ODATA_EXTSYNC)) {
    text << "; sync " << signalText(recipe.sync);
  }
  if (carries(recipe.items, ODATA_DIGIO)) {
    text << "; digital inputs " << signalText(recipe.digital);
  }
  if (carries(recipe.items, ODATA_TIMESTAMP)) {
    text << "; stamps " << kStampNames[static_cast<std::size_t>(recipe.stamps)];
  }
  if (carries(recipe.items, ODATA_FRAMECOUNT)) {
    text << "; counter per " << (recipe.counter == CounterKind::PerFrame ? "frame" : "record");
  }
  if (recipe.lead != Lead::None) {
    text << "; after " << recipe.leadBytes << " bytes of "
         << (recipe.lead == Lead::Zeros ? "zeros" : "line noise");
  }
  if (firstRecordCut > 0) {
    text << "; begins " << firstRecordCut << " bytes into a record";
  }
  if (recipe.shortened > 0) {
    text << "; " << recipe.shortened << " records 4 bytes short";
  }
  return text.str();
}

// ---------------------------------------------------------------------------------------------
// The families.

constexpr TrackerCode kBinaryTrackers[] = {kOrvanta, kDunmere, kHesko, kTallowmir, kDunmereW};
constexpr TrackerCode kCharacterTrackers[] = {kWendrix, kWendrix3};
constexpr TrackerCode kRecordTrackers[] = {kOrvanta,  kDunmere, kHesko,   kTallowmir,
                                           kDunmereW, kWendrix, kWendrix3};
constexpr TrackerCode kEveryTracker[] = {kOrvanta,  kDunmere,    kHesko,   kTallowmir,
                                         kDunmereW, kHubTracker, kWendrix, kWendrix3};

// Item lists with an orientation and no flag: never ambiguous by their items alone.
const std::vector<Items> kPlainBinaryLists = {
    {ODATA_POS, ODATA_ORI},
    {ODATA_POS, ODATA_ORI, ODATA_CRLF},
    {ODATA_POS, ODATA_QTRN},
    {ODATA_POS, ODATA_QTRN, ODATA_CRLF},
    {ODATA_POS, ODATA_DIRCOS},
    {ODATA_POS, ODATA_DIRCOS, ODATA_CRLF},
    {ODATA_POS_EP, ODATA_ORI_EP, ODATA_CRLF},
    {ODATA_POS, ODATA_SPACE, ODATA_ORI, ODATA_CRLF},
    {ODATA_POS, ODATA_ORI, ODATA_TIMESTAMP, ODATA_CRLF},
    {ODATA_POS, ODATA_QTRN, ODATA_FRAMECOUNT, ODATA_CRLF},
};
const std::vector<Items> kPlainCharacterLists = {
    {ODATA_POS, ODATA_ORI, ODATA_CRLF},
    {ODATA_POS, ODATA_QTRN, ODATA_CRLF},
    {ODATA_POS, ODATA_DIRCOS, ODATA_CRLF},
    {ODATA_POS, ODATA_ORI},
};
const std::vector<Items> kHubLists = {{ODATA_POS, ODATA_QTRN}, {ODATA_POS, ODATA_ORI}};
// With a button or the sync input, or positions alone.
const std::vector<Items> kFlagBinaryLists = {
    {ODATA_POS, ODATA_ORI, ODATA_STYLUS, ODATA_CRLF},
    {ODATA_POS, ODATA_QTRN, ODATA_STYLUS},
    {ODATA_POS, ODATA_ORI, ODATA_WX_STYLUS, ODATA_CRLF},
    {ODATA_POS, ODATA_QTRN, ODATA_EXTSYNC, ODATA_CRLF},
    {ODATA_POS, ODATA_ORI, ODATA_DIGIO, ODATA_CRLF},
    {ODATA_POS},
    {ODATA_POS, ODATA_CRLF},
};
const std::vector<Items> kFlagCharacterLists = {
    {ODATA_POS, ODATA_ORI, ODATA_WX_STYLUS, ODATA_CRLF},
    {ODATA_POS, ODATA_QTRN, ODATA_WX_STYLUS, ODATA_CRLF},
    {ODATA_POS, ODATA_CRLF},
};

// The hub leaves the switch and gets its lists from the last line, so each form has a result.
const std::vector<Items>& plainLists(TrackerCode tracker) {
  switch (formatOf(tracker).form) {
    case Form::Binary:
      return kPlainBinaryLists;
    case Form::Character:
      return kPlainCharacterLists;
    case Form::Hub:
      break;
  }
  return kHubLists;
}

constexpr int kMostUsualSensors = 4;
constexpr int kManySensors = 5;
constexpr int kMostSensors = 8;
constexpr double kShareInDegrees = 0.5;
constexpr double kShareMetric = 0.5;
constexpr double kShareHeaderCounts = 0.3;
constexpr double kShareOnHubZero = 0.7;
constexpr int kLargestFirstCount = 100'000;

// Start-up long before the recording: seconds, by kind of time stamp, that keep the counts
// within 32 bits over the longest stream.
struct StartupRange {
  double earliest;
  double latest;
};
// Indexed by StampKind. The latest start-ups leave room below 4,294,967,296: 1.7e6 s are 1.7e9 ms,
// and 4000 s are 4.0e9 µs, which leaves about 294 s for the recording itself. A much longer stream
// in microseconds would need an earlier start-up.
constexpr StartupRange kStartups[] = {{300, 1.7e6}, {120, 4000}, {60, 3600}, {0, 0}};
constexpr StampKind kCountedStamps[] = {StampKind::Milliseconds, StampKind::Microseconds,
                                        StampKind::Seconds};

// Sets kind and start-up together, since a start-up fit for milliseconds can overflow the count in
// microseconds. Families call it again to replace the choice made by startRecipe.
void setStamps(Rng& rng, Recipe& recipe, StampKind kind) {
  const StartupRange& range = kStartups[static_cast<std::size_t>(kind)];
  recipe.stamps = kind;
  recipe.startup = rng.uniform(range.earliest, range.latest);
}

// Needs count to be no more than the stations from first to last. Sorting at the end gives the
// ascending order that Recipe asks for.
std::vector<int> pickStations(Rng& rng, int count, int first, int last) {
  std::vector<int> stations(static_cast<std::size_t>(last - first + 1));
  std::iota(stations.begin(), stations.end(), first);
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    // Swaps a random station from the part not yet settled into place i, so none is picked twice.
    // From 1, 2, 3, 4, swapping place 0 with 2 and then 1 with 3 leaves 3, 4 in front, and those
    // two are kept.
    const auto other = static_cast<std::size_t>(
        rng.between(static_cast<int>(i), static_cast<int>(stations.size()) - 1));
    std::swap(stations[i], stations[other]);
  }
  stations.resize(static_cast<std::size_t>(count));
  std::sort(stations.begin(), stations.end());
  return stations;
}

// A stream of the tracker and items with `sensors` moving sensors (fewer where the tracker has
// fewer stations), everything else as a lab most often leaves it.
Recipe startRecipe(Rng& rng, TrackerCode tracker, Items items, int frames, int sensors) {
  // At least one sensor must be asked for, because the stylus holder is drawn from those present.
  // All sensors move and none is dropped; the stylus, sync and digital words stay at 0 until a
  // family sets them.
  const TrackerFormat& format = formatOf(tracker);
  Recipe recipe;
  recipe.seed = rng.next();
  recipe.tracker = tracker;
  recipe.items = std::move(items);
  recipe.frames = frames;
  recipe.degrees = rng.chance(kShareInDegrees);
  recipe.metric = rng.chance(kShareMetric);
  // A family may ask for more sensors than the tracker has: six on a tracker with two stations
  // become two.
  const int count = std::min(sensors, format.lastStation);
  const bool hub = format.form == Form::Hub;
  // Hub slots count from 0 and stations from 1. The slot number is also the bit in the hub
  // record's mask.
  for (int station :
       pickStations(rng, count, hub ? 0 : 1, hub ? kHubSlots - 1 : format.lastStation)) {
    SensorPlan sensor;
    sensor.station = station;
    sensor.motion.position = randomPath(rng, kUsualReach, kAnyHeading, false);
    sensor.motion.angles = usualTurn(rng);
    recipe.sensors.push_back(sensor);
  }
  // Exactly one sensor holds the stylus. Without a press signal, or an item to carry it, this does
  // not show in the stream.
  recipe.sensors[static_cast<std::size_t>(rng.between(0, count - 1))].holdsStylus = true;
  recipe.hub = hub && !rng.chance(kShareOnHubZero) ? rng.between(1, kLastHub) : 0;
  setStamps(rng, recipe, rng.pick(kCountedStamps));
  recipe.counter = rng.chance(kEvenOdds) ? CounterKind::PerFrame : CounterKind::PerRecord;
  recipe.firstCount = static_cast<std::uint32_t>(rng.between(0, kLargestFirstCount));
  recipe.headerCounts = rng.chance(kShareHeaderCounts);
  return recipe;
}

int usualSensors(Rng& rng) {
  return rng.between(1, kMostUsualSensors);
}

// Draws a new turn for every sensor, replacing the one from startRecipe; positions stay as they
// were.
void turnAll(Rng& rng, Recipe& recipe, std::array<Wave, 3> (*turn)(Rng&)) {
  for (SensorPlan& sensor : recipe.sensors) {
    sensor.motion.angles = turn(rng);
  }
}

void placeAll(Rng& rng, Recipe& recipe, const Reach& reach, const Heading& heading) {
  for (SensorPlan& sensor : recipe.sensors) {
    sensor.motion.position = randomPath(rng, reach, heading, false);
  }
}

// Presses of the stylus sensor's button where the items carry one.
void pressSometimes(Rng& rng, Recipe& recipe) {
  if (rng.chance(kEvenOdds)) {
    recipe.stylus = presses(rng, recipe.frames);
  }
}

constexpr int kFewestShortened = 3;
constexpr int kMostShortened = 5;

// 1. Angles in degrees mostly beyond π, some streams beginning 4 bytes before a record or with a
// few records 4 bytes short.
Recipe degreesBeyondPi(Rng& rng, int index, int frames) {
  // None of the lists has a quaternion or cosines, so the unit of the angles has to be found from
  // their size.
  const std::vector<Items> lists = {{ODATA_POS, ODATA_ORI, ODATA_CRLF},
                                    {ODATA_POS, ODATA_ORI},
                                    {ODATA_POS, ODATA_ORI, ODATA_TIMESTAMP, ODATA_CRLF}};
  Recipe recipe =
      startRecipe(rng, rng.pick(kRecordTrackers), rng.pick(lists), frames, usualSensors(rng));
  recipe.degrees = true;
  turnAll(rng, recipe, turnBeyondPi);
  // Every third stream is left whole, and the others take turns between a cut start and short
  // records. A 34-byte record is cut by 30, so four stray bytes stand before the first whole
  // record.
  if (index % 3 == 1) {
    recipe.cutFirst = recordSize(recipe.tracker, recipe.items) - kShortBy;
  } else if (index % 3 == 2) {
    recipe.shortened = rng.between(kFewestShortened, kMostShortened);
  }
  return recipe;
}

// 2. Positions in centimetres beyond the reach of inches.
Recipe farCentimetres(Rng& rng, int index, int frames) {
  // Variant 0 has positions alone, variant 1 adds Euler angles from all the Dunmere's stations,
  // and variant 2 has a quaternion on a binary tracker.
  const int variant = index % 3;
  const int dunmereStations = formatOf(kDunmere).lastStation;
  Recipe recipe =
      variant == 0 ? startRecipe(rng, kDunmere, {ODATA_POS, ODATA_CRLF}, frames,
                                 rng.between(1, dunmereStations))
      : variant == 1
          ? startRecipe(rng, kDunmere, {ODATA_POS, ODATA_ORI, ODATA_CRLF}, frames, dunmereStations)
          : startRecipe(rng, rng.pick(kBinaryTrackers), {ODATA_POS, ODATA_QTRN, ODATA_CRLF}, frames,
                        usualSensors(rng));
  // Set after startRecipe, which picks the unit at random. The distances chosen below have their
  // meaning in centimetres.
  recipe.metric = true;
  // Positions alone could be read as Euler angles, so these sensors go far out along one axis to
  // pass 180 in a coordinate. The other variants carry an orientation and may lie in any
  // direction.
  if (variant == 0) {
    placeAll(rng, recipe, kFarAlongAxisReach, kAlongAxis);
  } else {
    placeAll(rng, recipe, kFarReach, kAnyHeading);
  }
  return recipe;
}

// 3. A quaternion after the positions or after Euler angles.
Recipe quaternionBesideAngles(Rng& rng, int index, int frames) {
  const std::vector<Items> lists = {{ODATA_POS, ODATA_QTRN, ODATA_CRLF},
                                    {ODATA_ORI, ODATA_QTRN, ODATA_CRLF},
                                    {ODATA_POS, ODATA_ORI, ODATA_QTRN, ODATA_CRLF}};
  // Favours the Orvanta: half the streams at once, plus one in seven of the rest, which is about
  // 57%.
  const TrackerCode tracker = rng.chance(kEvenOdds) ? kOrvanta : rng.pick(kRecordTrackers);
  // The list follows from the index and not from a draw, so even six sample streams cover each
  // list twice.
  return startRecipe(rng, tracker, lists[static_cast<std::size_t>(index) % lists.size()], frames,
                     usualSensors(rng));
}

// 4. A quaternion before Euler angles: ambiguous.
Recipe quaternionBeforeAngles(Rng& rng, int index, int frames) {
  const std::vector<Items> lists = {{ODATA_POS, ODATA_QTRN, ODATA_ORI},
                                    {ODATA_POS, ODATA_QTRN, ODATA_ORI, ODATA_CRLF},
                                    {ODATA_QTRN, ODATA_ORI, ODATA_CRLF}};
  // In all three lists the quaternion precedes the angles, which quaternionPrecedesAngles tests.
  // The values drawn play no part in this ambiguity.
  return startRecipe(rng, rng.pick(kRecordTrackers),
                     lists[static_cast<std::size_t>(index) % lists.size()], frames,
                     usualSensors(rng));
}

// 5. Digital inputs or time stamps that hold 0 beside a pressed stylus and the sync input.
Recipe zeroWordBesideFlags(Rng& rng, int index, int frames) {
  const std::vector<Items> lists = {
      {ODATA_POS, ODATA_ORI, ODATA_DIGIO, ODATA_WX_STYLUS, ODATA_EXTSYNC, ODATA_CRLF},
      {ODATA_POS, ODATA_QTRN, ODATA_TIMESTAMP, ODATA_WX_STYLUS, ODATA_EXTSYNC, ODATA_CRLF},
      {ODATA_POS, ODATA_ORI, ODATA_WX_STYLUS, ODATA_EXTSYNC, ODATA_DIGIO, ODATA_CRLF},
      {ODATA_POS, ODATA_QTRN, ODATA_EXTSYNC, ODATA_TIMESTAMP, ODATA_WX_STYLUS}};
  // Two streams in a row share a list, and the first of them toggles the sync input: indices 0 and
  // 1 use list 0, 2 and 3 list 1. Eight streams thus cover all four lists both with and without a
  // moving sync word.
  const Items& items = lists[static_cast<std::size_t>(index / 2) % lists.size()];
  Recipe recipe = startRecipe(rng, rng.pick(kRecordTrackers), items, frames, usualSensors(rng));
  recipe.stylus = presses(rng, frames);
  // Makes the time stamp items write 0. The digital inputs need no such step, as a recipe starts
  // with them steady at 0.
  setStamps(rng, recipe, StampKind::Zero);
  if (index % 2 == 0) {
    recipe.sync = toggling(rng, frames, 1);
  }
  return recipe;
}

constexpr int kFewBytes = 8;

// 6. A stream that begins inside its first record: a few bytes in, or anywhere.
Recipe firstRecordCut(Rng& rng, int index, int frames) {
  const TrackerCode tracker = rng.pick(kEveryTracker);
  Recipe recipe =
      startRecipe(rng, tracker, rng.pick(plainLists(tracker)), frames, usualSensors(rng));
  const int size = static_cast<int>(recordSize(tracker, recipe.items));
  // Even indices lose 1 to 8 bytes, about a header's worth, and odd ones up to all but the last
  // byte, such as 111 of a hub record's 112.
  recipe.cutFirst = static_cast<std::size_t>(rng.between(1, index % 2 == 0 ? kFewBytes : size - 1));
  return recipe;
}

constexpr int kLeastHighDigital = 0x10000;
constexpr int kMostHighDigital = 0xFFFFFF;

// 7. Digital inputs: a steady word above 16 bits, or one that varies below them.
Recipe digitalInputs(Rng& rng, int index, int frames) {
  const std::vector<Items> lists = {{ODATA_POS, ODATA_ORI, ODATA_DIGIO, ODATA_CRLF},
                                    {ODATA_POS, ODATA_QTRN, ODATA_DIGIO},
                                    {ODATA_POS, ODATA_DIRCOS, ODATA_DIGIO, ODATA_CRLF}};
  Recipe recipe =
      startRecipe(rng, rng.pick(kRecordTrackers), rng.pick(lists), frames, usualSensors(rng));
  // Taking turns by index gives both kinds an equal share.
  recipe.digital =
      index % 2 == 0
          ? steady(static_cast<std::uint32_t>(rng.between(kLeastHighDigital, kMostHighDigital)))
          : varying(rng, frames);
  return recipe;
}

// 8. Time stamps and frame counters: together, per frame over many sensors, in milliseconds or
// microseconds since a start-up long before, or in seconds as floats.
Recipe stampsAndCounters(Rng& rng, int index, int frames) {
  // The remainder of the index picks one of five layouts, so any five streams in a row cover them
  // all.
  switch (index % 5) {
    case 0:
      return startRecipe(rng, rng.pick(kBinaryTrackers),
                         {ODATA_POS, ODATA_ORI, ODATA_TIMESTAMP, ODATA_FRAMECOUNT, ODATA_CRLF},
                         frames, usualSensors(rng));
    case 1: {
      // Both trackers have at least 12 stations, so the 5 to 8 sensors asked for are all there.
      // Many equal counts in each frame then mark the counter as per frame.
      Recipe recipe = startRecipe(rng, rng.chance(kEvenOdds) ? kOrvanta : kHesko,
                                  {ODATA_POS, ODATA_QTRN, ODATA_FRAMECOUNT}, frames,
                                  rng.between(kManySensors, kMostSensors));
      recipe.counter = CounterKind::PerFrame;
      return recipe;
    }
    case 2: {
      Recipe recipe =
          startRecipe(rng, rng.pick(kBinaryTrackers), {ODATA_POS, ODATA_ORI, ODATA_TIMESTAMP},
                      frames, usualSensors(rng));
      // Replaces the random kind from startRecipe, which could have been seconds.
      setStamps(rng, recipe,
                rng.chance(kEvenOdds) ? StampKind::Milliseconds : StampKind::Microseconds);
      return recipe;
    }
    case 3: {
      Recipe recipe = startRecipe(rng, rng.pick(kBinaryTrackers),
                                  {ODATA_POS, ODATA_DIRCOS, ODATA_TIMESTAMP, ODATA_CRLF}, frames,
                                  usualSensors(rng));
      setStamps(rng, recipe, StampKind::Seconds);
      return recipe;
    }
    default:
      return startRecipe(rng, rng.pick(kCharacterTrackers),
                         {ODATA_POS, ODATA_QTRN, ODATA_TIMESTAMP, ODATA_FRAMECOUNT, ODATA_CRLF},
                         frames, usualSensors(rng));
  }
}

// 9. A character-header stylus spelt with '0' before its digit.
Recipe wendrixStylusAfterZero(Rng& rng, int, int frames) {
  Recipe recipe = startRecipe(
      rng, rng.pick(kCharacterTrackers),
      rng.pick(std::vector<Items>{{ODATA_POS, ODATA_ORI, ODATA_WX_STYLUS, ODATA_CRLF},
                                  {ODATA_POS, ODATA_QTRN, ODATA_WX_STYLUS, ODATA_CRLF}}),
      frames, usualSensors(rng));
  recipe.stylusLead = '0';
  recipe.stylus = presses(rng, frames);
  return recipe;
}

constexpr std::size_t kLeadBytes = 3 * 1024 * 1024;

// 10. Records after 3 MiB of zeros or of line noise.
Recipe afterMegabytes(Rng& rng, int index, int frames) {
  const TrackerCode tracker = rng.pick(kEveryTracker);
  Recipe recipe =
      startRecipe(rng, tracker, rng.pick(plainLists(tracker)), frames, usualSensors(rng));
  recipe.lead = index % 2 == 0 ? Lead::Zeros : Lead::LineNoise;
  recipe.leadBytes = kLeadBytes;
  return recipe;
}

// 11. What no detector can tell.
Recipe degreesWithinThree(Rng& rng, int, int frames) {
  const TrackerCode tracker = rng.pick(kEveryTracker);
  const Items items = formatOf(tracker).form == Form::Hub
                          ? Items{ODATA_POS, ODATA_ORI}
                          : rng.pick(std::vector<Items>{{ODATA_POS, ODATA_ORI, ODATA_CRLF},
                                                        {ODATA_POS, ODATA_ORI}});
  Recipe recipe = startRecipe(rng, tracker, items, frames, usualSensors(rng));
  recipe.degrees = true;
  turnAll(rng, recipe, slightTurn);
  return recipe;
}

// Both lists carry an orientation, so it is the added word that these families put in doubt, and
// not the positions.
Recipe withWord(Rng& rng, OutputItemCode word, int sensors, int frames) {
  const Items items = rng.chance(kEvenOdds) ? Items{ODATA_POS, ODATA_ORI, word, ODATA_CRLF}
                                            : Items{ODATA_POS, ODATA_QTRN, word};
  return startRecipe(rng, rng.pick(kRecordTrackers), items, frames, sensors);
}

constexpr OutputItemCode kSharedWords[] = {ODATA_EXTSYNC, ODATA_DIGIO, ODATA_STYLUS};

// Any word other than sync or digital inputs is taken to be the stylus. It is then shared by all
// sensors, so that it agrees within each frame as the other two do.
void setWord(Recipe& recipe, OutputItemCode word, const Signal& signal) {
  if (word == ODATA_EXTSYNC) {
    recipe.sync = signal;
  } else if (word == ODATA_DIGIO) {
    recipe.digital = signal;
  } else {
    recipe.stylus = signal;
    recipe.stylusShared = true;
  }
}

Recipe sharedFlag(Rng& rng, int index, int frames) {
  const OutputItemCode word =
      kSharedWords[static_cast<std::size_t>(index) % std::size(kSharedWords)];
  // Two sensors at least, and none dropped, so frames are shared and sharedTwoValuedWord applies.
  // Each tracker in kRecordTrackers has two stations or more.
  Recipe recipe = withWord(rng, word, rng.between(2, kMostUsualSensors), frames);
  setWord(recipe, word, toggling(rng, frames, 1));
  return recipe;
}

constexpr std::uint32_t kFiveFlag = 5;

Recipe flagZeroFive(Rng& rng, int index, int frames) {
  const OutputItemCode word = index % 2 == 0 ? ODATA_EXTSYNC : ODATA_DIGIO;
  // One sensor or several will do: a lone one falls under singleSensorTwoValues, several under
  // sharedTwoValuedWord. The word takes two values in both cases, though they are 0 and 5.
  Recipe recipe = withWord(rng, word, usualSensors(rng), frames);
  setWord(recipe, word, toggling(rng, frames, kFiveFlag));
  return recipe;
}

Recipe singleSensorFlag(Rng& rng, int index, int frames) {
  const OutputItemCode word = index % 2 == 0 ? ODATA_STYLUS : ODATA_EXTSYNC;
  Recipe recipe = withWord(rng, word, 1, frames);
  setWord(recipe, word, word == ODATA_STYLUS ? presses(rng, frames) : toggling(rng, frames, 1));
  // Undoes the sharing from setWord. With one sensor, which always holds the stylus, the bytes
  // stay the same and the description no longer says "alike".
  recipe.stylusShared = false;
  return recipe;
}

// The third character of a character header may be anything, though a space is usual.
constexpr double kShareOtherThird = 0.25;
constexpr char kOtherThirds[] = {'0', 'A', '*'};

// 12. The usual streams of each tracker.
template <TrackerCode tracker>
Recipe ordinary(Rng& rng, int, int frames) {
  const Form form = formatOf(tracker).form;
  // A copy, because the flag lists are added to it below and the shared constant lists must stay
  // as they are. Binary trackers end up with 10 + 7 lists to pick from and character ones with 4 +
  // 3.
  std::vector<Items> lists = plainLists(tracker);
  const std::vector<Items>& flagLists =
      form == Form::Binary ? kFlagBinaryLists : kFlagCharacterLists;
  if (form != Form::Hub) {
    lists.insert(lists.end(), flagLists.begin(), flagLists.end());
  }
  Recipe recipe = startRecipe(rng, tracker, rng.pick(lists), frames, usualSensors(rng));
  pressSometimes(rng, recipe);
  if (form == Form::Character && rng.chance(kShareOtherThird)) {
    recipe.headerThird = rng.pick(kOtherThirds);
  }
  return recipe;
}

template <OutputItemCode orientation>
Recipe ordinaryHub(Rng& rng, int, int frames) {
  // The hub's record has room for one orientation, so the template argument decides between a
  // quaternion and Euler angles. One to three slots are used.
  Recipe recipe =
      startRecipe(rng, kHubTracker, {ODATA_POS, orientation}, frames, rng.between(1, kHubSlots));
  pressSometimes(rng, recipe);
  return recipe;
}

constexpr double kLeastDropped = 0.01;
constexpr double kMostDropped = 0.03;

// Dropouts, and sensors that join or leave part way through.
Recipe dropoutsAndJoins(Rng& rng, int, int frames) {
  const TrackerCode tracker = rng.pick(kEveryTracker);
  // Asks for two to six sensors, though the hub has three slots and the Dunmere two stations.
  Recipe recipe = startRecipe(rng, tracker, rng.pick(plainLists(tracker)), frames,
                              rng.between(2, kMostSensors - 2));
  recipe.dropped = rng.uniform(kLeastDropped, kMostDropped);
  const std::size_t count = recipe.sensors.size();
  const auto joining = static_cast<std::size_t>(rng.between(0, static_cast<int>(count) - 1));
  // Joins between a fifth and a half of the way through: frames 120 to 300 of 600.
  recipe.sensors[joining].firstFrame = rng.between(frames / 5, frames / 2);
  // The one that leaves is the next in the list, so it is never the one that joins. With two
  // sensors nobody leaves. Either way at least one sensor is present from the first frame to the
  // last.
  if (count > 2) {
    const std::size_t leaving = (joining + 1) % count;
    recipe.sensors[leaving].endFrame = rng.between(frames / 2, frames * 4 / 5);
  }
  return recipe;
}

// Sensors lying still: some with a tracker's noise, some exactly still, sometimes all of them.
Recipe stillSensors(Rng& rng, int index, int frames) {
  const TrackerCode tracker = rng.pick(kEveryTracker);
  Recipe recipe =
      startRecipe(rng, tracker, rng.pick(plainLists(tracker)), frames, usualSensors(rng));
  for (SensorPlan& sensor : recipe.sensors) {
    // On even indices the first test settles it and every sensor lies still. On odd ones a draw
    // decides for each sensor, so still and moving ones mix.
    if (index % 2 == 0 || rng.chance(kEvenOdds)) {
      sensor.motion.position = randomPath(rng, kUsualReach, kAnyHeading, true);
      sensor.motion.angles = stillTurn(rng);
      sensor.motion.jitter = rng.chance(kEvenOdds);
    }
  }
  return recipe;
}

// The stylus sensor's presses among other sensors; the 2-byte button of any number of sensors;
// the hub's.
Recipe stylusPresses(Rng& rng, int index, int frames) {
  Recipe recipe;
  // Takes turns: a four-byte button among two to four sensors, the two-byte item, and the hub's
  // own word. In the second case generateStream exchanges the item for the four-byte button, as
  // these are binary trackers.
  switch (index % 3) {
    case 0:
      recipe =
          startRecipe(rng, rng.pick(kBinaryTrackers),
                      rng.pick(std::vector<Items>{{ODATA_POS, ODATA_ORI, ODATA_STYLUS, ODATA_CRLF},
                                                  {ODATA_POS, ODATA_QTRN, ODATA_STYLUS}}),
                      frames, rng.between(2, kMostUsualSensors));
      break;
    case 1:
      recipe = startRecipe(rng, rng.pick(kBinaryTrackers),
                           {ODATA_POS, ODATA_ORI, ODATA_WX_STYLUS, ODATA_CRLF}, frames,
                           usualSensors(rng));
      break;
    default:
      recipe =
          startRecipe(rng, kHubTracker, rng.pick(kHubLists), frames, rng.between(1, kHubSlots));
      break;
  }
  recipe.stylus = presses(rng, frames);
  return recipe;
}

// A row of the corpus: how many streams it has at each scale, and the function that turns an index
// into a recipe. The ambiguity is what the family is expected to show; the real one of a stream
// comes from the rules.
struct Family {
  std::string_view name;
  FamilyAmbiguity ambiguity;
  int fullCount;
  int sampleCount;
  Recipe (*build)(Rng&, int index, int frames);
};

using enum FamilyAmbiguity;

// A family's row number is part of its streams' seeds and of StreamCase. Adding rows at the end
// leaves existing streams alone, while inserting or reordering gives every moved family new ones.
constexpr Family kFamilies[] = {
    {"degrees beyond pi", Sometimes, 60, 6, degreesBeyondPi},
    {"centimetres beyond inch reach", Sometimes, 60, 6, farCentimetres},
    {"quaternion beside angles", Never, 60, 6, quaternionBesideAngles},
    {"quaternion before angles", Always, 30, 3, quaternionBeforeAngles},
    {"zero word beside flags", Sometimes, 60, 8, zeroWordBesideFlags},
    {"first record cut", Sometimes, 50, 4, firstRecordCut},
    {"digital inputs", Sometimes, 50, 4, digitalInputs},
    {"stamps and counters", Sometimes, 80, 5, stampsAndCounters},
    {"Wendrix stylus after '0'", Sometimes, 30, 3, wendrixStylusAfterZero},
    {"after 3 MiB of zeros or noise", Sometimes, 12, 2, afterMegabytes},
    {"degrees within 3", Always, 25, 3, degreesWithinThree},
    {"shared flag 0/1", Always, 25, 3, sharedFlag},
    {"flag 0/5", Always, 25, 2, flagZeroFive},
    {"single-sensor flag", Always, 25, 2, singleSensorFlag},
    {"Orvanta", Sometimes, 60, 4, ordinary<kOrvanta>},
    {"Dunmere", Sometimes, 60, 4, ordinary<kDunmere>},
    {"Hesko", Sometimes, 60, 4, ordinary<kHesko>},
    {"Tallowmir", Sometimes, 60, 4, ordinary<kTallowmir>},
    {"Dunmere W", Sometimes, 60, 4, ordinary<kDunmereW>},
    {"Wendrix", Sometimes, 40, 3, ordinary<kWendrix>},
    {"Wendrix3", Sometimes, 40, 3, ordinary<kWendrix3>},
    {"Q2 quaternions", Never, 40, 3, ordinaryHub<ODATA_QTRN>},
    {"Q2 Euler angles", Sometimes, 40, 3, ordinaryHub<ODATA_ORI>},
    {"dropouts, joins and leaves", Sometimes, 60, 4, dropoutsAndJoins},
    {"still sensors", Sometimes, 40, 4, stillSensors},
    {"stylus presses", Sometimes, 60, 3, stylusPresses},
};

constexpr std::uint64_t kCorpusSeed = 0x5EED'C0DE'2024'0001ull;

// Mixes the family's number first and then adds the index, so neighbouring families do not overlap
// as they would with a plain sum of both. The number of streams plays no part, so a larger family
// keeps the streams it had.
std::uint64_t streamSeed(const StreamCase& streamCase) {
  Rng family(kCorpusSeed + streamCase.family);
  return family.next() + static_cast<std::uint64_t>(streamCase.index);
}

// ---------------------------------------------------------------------------------------------
// The measurement.

struct StreamVerdict {
  bool ambiguous = false;
  // False for streams cut at the start or holding short records; for those, finding nothing is not
  // counted as a fault.
  bool intact = true;
  bool proposed = false;
  // True only when something was proposed as well, which judge() sees to and the tallies rely on.
  bool clear = false;
  bool firstRight = false;
  bool amongThree = false;
  std::string ambiguity;
  std::string description;
  std::vector<std::string> proposals;
};

constexpr std::size_t kProposalsShown = 3;

std::string proposalWithUnit(const SettingsProposal& proposal) {
  if (!carriesEulerAngles(proposal.items)) {
    return proposalText(proposal);
  }
  return proposalText(proposal) + (proposal.anglesInDegrees ? ", degrees" : ", radians");
}

// Detection sees nothing but the bytes; the truth is used afterwards to check its proposals. A
// verdict holds texts and flags and no stream data, so the stream can be freed as soon as this
// returns.
StreamVerdict judge(const CorpusStream& stream) {
  const Detection detection = detectSettings(stream.bytes);
  const StreamTruth& truth = stream.truth;
  auto right = [&](const SettingsProposal& proposal) {
    return readsAs(stream.bytes, proposal, truth.tracker, truth.items, truth.degrees);
  };
  StreamVerdict verdict;
  verdict.ambiguous = truth.ambiguous;
  verdict.intact = truth.intact;
  verdict.ambiguity = truth.ambiguity;
  verdict.description = stream.description;
  verdict.proposed = !detection.proposals.empty();
  verdict.clear = verdict.proposed && detection.clear;
  const std::size_t shown = std::min(kProposalsShown, detection.proposals.size());
  // Looks at the first three proposals at most. The first decides firstRight, and any of them can
  // set amongThree.
  for (std::size_t i = 0; i < shown; ++i) {
    const bool isRight = right(detection.proposals[i]);
    verdict.firstRight = verdict.firstRight || (i == 0 && isRight);
    verdict.amongThree = verdict.amongThree || isRight;
    verdict.proposals.push_back(proposalWithUnit(detection.proposals[i]));
  }
  return verdict;
}

// The flags are added as 0 or 1. Every stream lands in exactly one of clearRight, clearWrong and
// notToldApart, so these three add up to the number of streams.
void count(StreamTally& tally, const StreamVerdict& verdict) {
  ++tally.streams;
  tally.ambiguous += verdict.ambiguous;
  tally.noProposal += !verdict.proposed;
  // A clear answer on an ambiguous stream counts as wrong even when its first proposal matches,
  // since the bytes gave no ground for being sure.
  const bool clearRight = verdict.clear && !verdict.ambiguous && verdict.firstRight;
  tally.clearRight += clearRight;
  tally.clearWrong += verdict.clear && !clearRight;
  tally.notToldApart += !verdict.clear;
  // toldApart and proposedPlain are the totals behind the last two columns of the table, and both
  // leave ambiguous streams out.
  if (verdict.clear && !verdict.ambiguous) {
    ++tally.toldApart;
    tally.firstRight += verdict.firstRight;
  }
  if (verdict.proposed && !verdict.ambiguous) {
    ++tally.proposedPlain;
    tally.amongThree += verdict.amongThree;
  }
}

// Reports the first fault that applies, from false certainty down to a missing truth. An answer
// that is not clear but has the truth among its first three is no fault, and neither is silence on
// an ambiguous or damaged stream.
std::string faultOf(const StreamVerdict& verdict) {
  if (verdict.clear && verdict.ambiguous) {
    return "clear on an ambiguous stream (" + verdict.ambiguity + ")";
  }
  if (verdict.clear && !verdict.firstRight) {
    return "clear but wrong";
  }
  if (!verdict.ambiguous && verdict.intact && !verdict.proposed) {
    return "no proposal";
  }
  if (!verdict.ambiguous && verdict.proposed && !verdict.amongThree) {
    return "the truth is not among the first three";
  }
  return {};
}

constexpr int kWholePercent = 100;

// Adding half of the whole before dividing rounds to the nearest percent: 2 of 3 is (200 + 1) / 3
// = 67. An empty whole gives "-" and no division by zero.
std::string shareText(int part, int whole) {
  if (whole == 0) {
    return std::to_string(part) + " (-)";
  }
  const int percent = (kWholePercent * part + whole / 2) / whole;
  return std::to_string(part) + " (" + std::to_string(percent) + "%)";
}

// The order of the cells must follow the header in streamTable. The last two shares have totals of
// their own, so they do not compare with the columns before them.
std::string tallyRow(const StreamTally& tally) {
  return "| " + tally.family + " | " + std::to_string(tally.streams) + " | " +
         shareText(tally.ambiguous, tally.streams) + " | " +
         shareText(tally.noProposal, tally.streams) + " | " +
         shareText(tally.clearRight, tally.streams) + " | " +
         shareText(tally.clearWrong, tally.streams) + " | " +
         shareText(tally.notToldApart, tally.streams) + " | " +
         shareText(tally.firstRight, tally.toldApart) + " | " +
         shareText(tally.amongThree, tally.proposedPlain) + " |\n";
}

}  // namespace

// Families come out one after another with their indices rising, and measureStreams depends on
// that to group its rows. The sample uses the first indices of each family, with their own frame
// count.
std::vector<StreamCase> streamCorpus(CorpusScale scale) {
  const bool full = scale == CorpusScale::Full;
  std::vector<StreamCase> corpus;
  for (std::size_t family = 0; family < std::size(kFamilies); ++family) {
    const int count = full ? kFamilies[family].fullCount : kFamilies[family].sampleCount;
    for (int index = 0; index < count; ++index) {
      corpus.push_back({family, index, full ? kFullStreamFrames : kSampleStreamFrames});
    }
  }
  return corpus;
}

// The two-byte button belongs to the trackers with character headers: an item of another
// tracker's family is never proposed, so the binary trackers carry the four-byte button.
Items withOwnButton(TrackerCode tracker, Items items) {
  if (formatOf(tracker).form != Form::Character) {
    std::replace(items.begin(), items.end(), ODATA_WX_STYLUS, ODATA_STYLUS);
  }
  return items;
}

// Everything follows from the case: the same family, index and frames give the same stream, so a
// failing case can be generated again by itself. The family must be a row number of kFamilies.
CorpusStream generateStream(const StreamCase& streamCase) {
  const Family& family = kFamilies[streamCase.family];
  Rng rng(streamSeed(streamCase));
  Recipe recipe = family.build(rng, streamCase.index, streamCase.frames);
  // Has to come before the writer is made: the writer picks its watched words from the items, and
  // the truth must name the button that is really in the bytes.
  recipe.items = withOwnButton(recipe.tracker, std::move(recipe.items));
  StreamWriter writer(recipe);
  writer.write();
  CorpusStream stream;
  stream.family = family.name;
  stream.familyAmbiguity = family.ambiguity;
  stream.truth.tracker = recipe.tracker;
  stream.truth.items = recipe.items;
  stream.truth.degrees = recipe.degrees;
  stream.truth.metric = recipe.metric;
  // Needs the finished stream, since the rules judge the values that were written and not those
  // that were planned.
  stream.truth.ambiguity = ambiguityOf(recipe, writer.seen());
  stream.truth.ambiguous = !stream.truth.ambiguity.empty();
  // Uses the writer's real cut, because a cut that was asked for may not have taken place.
  stream.truth.intact = writer.cut == 0 && recipe.shortened == 0;
  stream.description = describe(recipe, writer.cut);
  // Moved out last, when nothing needs the writer's bytes or marks any more.
  stream.bytes = std::move(writer.bytes);
  stream.records = std::move(writer.marks);
  return stream;
}

// Each worker generates a stream, judges it and lets it go, so the streams with megabytes of lead
// are not all in memory at once. detectSettings and readsAs run on several threads at the same
// time and must allow that.
StreamMeasurement measureStreams(const std::vector<StreamCase>& corpus) {
  std::vector<StreamVerdict> verdicts(corpus.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic counter hands each index to one worker, and each writes to its own element of a
    // vector that does not grow, so no lock is needed. A worker stops at the first index past the
    // end.
    for (std::size_t i = next++; i < corpus.size(); i = next++) {
      verdicts[i] = judge(generateStream(corpus[i]));
    }
  };
  // hardware_concurrency may return 0 when the number is unknown, so at least one worker is
  // started.
  std::vector<std::thread> workers(std::max(1u, std::thread::hardware_concurrency()));
  for (std::thread& worker : workers) {
    worker = std::thread(work);
  }
  // All workers must be done before the verdicts are read below.
  for (std::thread& worker : workers) {
    worker.join();
  }

  StreamMeasurement measurement;
  measurement.total.family = "all";
  // Gathered on one thread in corpus order, so the rows and failures come out in the same order
  // however the threads ran.
  for (std::size_t i = 0; i < corpus.size(); ++i) {
    const std::string name(kFamilies[corpus[i].family].name);
    // A new row starts whenever the name changes. This needs a family's cases to stand together;
    // scattered ones would give it several rows.
    if (measurement.families.empty() || measurement.families.back().family != name) {
      measurement.families.push_back({});
      measurement.families.back().family = name;
    }
    const StreamVerdict& verdict = verdicts[i];
    count(measurement.families.back(), verdict);
    count(measurement.total, verdict);
    // Counts the same streams that faultOf reports as "no proposal".
    measurement.intactWithoutProposal += !verdict.ambiguous && verdict.intact && !verdict.proposed;
    const std::string fault = faultOf(verdict);
    if (!fault.empty()) {
      measurement.failures.push_back({name, verdict.description, fault, verdict.proposals});
    }
  }
  return measurement;
}

std::string streamTable(const StreamMeasurement& measurement) {
  std::string table =
      "| family | streams | ambiguous | no proposal | clear and right | clear but wrong | not told "
      "apart | first right, of those told apart | right among the first three, of those with a "
      "proposal |\n|---|---|---|---|---|---|---|---|---|\n";
  for (const StreamTally& tally : measurement.families) {
    table += tallyRow(tally);
  }
  // The total goes through the same row function and so appears as a last family called "all".
  return table + tallyRow(measurement.total);
}

std::string failureText(const StreamFailure& failure) {
  std::string text = failure.family + ": " + failure.description + ": " + failure.fault;
  // An empty list gets words of its own, so a stream without any proposal reads differently from
  // one with wrong ones.
  if (failure.proposals.empty()) {
    return text + "; nothing proposed";
  }
  text += "; proposed";
  for (const std::string& proposal : failure.proposals) {
    text += " [" + proposal + "]";
  }
  return text;
}

}  // namespace vantrel
