#include "input/plausibility.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

#include "base/bytes.h"
#include "input/record_walk.h"
#include "input/rotation.h"

namespace vantrel {

namespace {

using Check = PlausibilityCheck;

// The bounds are generous: they tell nonsense from real motion, not good samples from noisy
// ones. How far a quaternion's length or a direction-cosine row's length may stray from 1, and
// the dot product of two rows from 0.
constexpr double kUnitTolerance = 0.05;
// A full turn either way: recordings exist whose roll runs from 150 to 210 degrees.
constexpr double kDegreesPerTurn = 360.0;
constexpr double kRadiansPerTurn = 2 * std::numbers::pi;
// Farther from the source than any tracker follows a sensor.
constexpr double kReachMetres = 4.0;
// Faster than a swung arm, a bat or a fall moves a sensor.
constexpr double kTopSpeedMetresPerSecond = 20.0;
constexpr double kMetresPerInch = 0.0254;
constexpr double kMetresPerCentimetre = 0.01;

constexpr int kAxes = 3;
using Point = std::array<double, kAxes>;

constexpr int kNoSensor = -1;

double dot(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Written so that NaN fails.
bool nearUnitLength(double squaredLength) {
  return std::abs(std::sqrt(squaredLength) - 1.0) <= kUnitTolerance;
}

bool withinTurn(const double* angles, double turn) {
  return std::all_of(angles, angles + kAxes, [turn](double a) { return std::abs(a) <= turn; });
}

bool isFinite(const Point& p) {
  return std::all_of(p.begin(), p.end(), [](double v) { return std::isfinite(v); });
}

double distance(const Point& a, const Point& b) {
  const Point d = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(dot(d.data(), d.data()));
}

// Without a usable rate, no step from frame to frame can be judged.
bool rateUsable(float rate) {
  return std::isfinite(rate) && rate > 0.0f;
}

// The farthest a sensor can move from one frame to the next, in metres.
double longestStep(float rate) {
  return rateUsable(rate) ? kTopSpeedMetresPerSecond / rate : 0.0;
}

// Keeps count of the values seen and how often, for the most common one.
class Tally {
 public:
  void add(std::uint32_t value) {
    const auto found = std::find_if(counts_.begin(), counts_.end(),
                                    [value](const auto& count) { return count.first == value; });
    if (found == counts_.end()) {
      counts_.emplace_back(value, 1);
    } else {
      ++found->second;
    }
  }

  // 0 when none was seen.
  std::uint32_t mostCommon() const {
    const auto most =
        std::max_element(counts_.begin(), counts_.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts_.end() ? 0 : most->first;
  }

 private:
  std::vector<std::pair<std::uint32_t, std::uint32_t>> counts_;
};

class Checker {
 public:
  Checker(std::span<const std::uint8_t> stream, const Analysis& analysis)
      : analysis_(analysis),
        layout_(analysis.layout),
        end_(stream.data() + stream.size()),
        form_(orientationForm(analysis.layout)),
        turn_(analysis.anglesInDegrees ? kDegreesPerTurn : kRadiansPerTurn),
        metresPerUnit_(analysis.inchUnits ? kMetresPerInch : kMetresPerCentimetre),
        jumpsChecked_(rateUsable(analysis.frameRate)),
        longestStep_(longestStep(analysis.frameRate)),
        // Hub records have one size whatever the items, and their start is 84 bytes of fixed
        // fields that no chance match passes; the sensor numbers of several hubs coincide, so
        // their turns cannot be told.
        turnsChecked_(layout_.form != RecordForm::Hub && analysis.sensorNumbers.size() > 1),
        spacingChecked_(layout_.form != RecordForm::Hub) {}

  // Consecutive samples are compared within a window only.
  void checkWindow(std::span<const std::uint8_t> window) {
    latest_.assign(analysis_.sensorNumbers.size(), std::nullopt);
    previousSensor_ = kNoSensor;
    previousRecord_ = nullptr;
    forEachSensorSlot(
        RecordStream{window, layout_}, {}, {},
        [this](const std::uint8_t* record, int slot, std::uint32_t number) {
          checkSlot(record, slot, number);
        },
        [this](const std::uint8_t* record) { checkSpacing(record); });
  }

  PlausibilityReport report() const {
    PlausibilityReport report = report_;
    report.straySpacing = straySpacings_.mostCommon();
    return report;
  }

 private:
  void checkSlot(const std::uint8_t* record, int slot, std::uint32_t number) {
    const int sensor = sensorIndex(number);
    if (layout_.hasPosition()) {
      checkPosition(sensor, record + layout_.positionOffset[slot]);
    }
    if (form_ != OrientationForm::None) {
      checkOrientation(record + layout_.orientationOffset[slot]);
    }
    if (turnsChecked_) {
      checkTurn(sensor);
    }
  }

  void checkPosition(int sensor, const std::uint8_t* sample) {
    Point p;
    loadFloatsClipped<kAxes>(sample, end_, p.data());
    const bool finite = isFinite(p);
    count(Check::FinitePosition, finite);
    if (!finite) {
      return;
    }
    const Point source{};
    count(Check::PositionRange, distance(p, source) * metresPerUnit_ <= kReachMetres);
    if (sensor == kNoSensor) {
      return;
    }
    std::optional<Point>& latest = latest_[static_cast<std::size_t>(sensor)];
    if (latest && jumpsChecked_) {
      count(Check::PositionJump, distance(p, *latest) * metresPerUnit_ <= longestStep_);
    }
    latest = p;
  }

  // Reads may reach past the record, as the frame source's do, but never past the stream.
  void checkOrientation(const std::uint8_t* sample) {
    double values[sampleFloats(OrientationForm::DirectionCosines)];
    switch (form_) {
      case OrientationForm::Quaternion:
        loadFloatsClipped<sampleFloats(OrientationForm::Quaternion)>(sample, end_, values);
        count(Check::UnitQuaternion, isUnitQuaternion(values));
        break;
      case OrientationForm::DirectionCosines:
        loadFloatsClipped<sampleFloats(OrientationForm::DirectionCosines)>(sample, end_, values);
        count(Check::OrthonormalDirectionCosines, isOrthonormal(values));
        break;
      case OrientationForm::Euler:
        loadFloatsClipped<sampleFloats(OrientationForm::Euler)>(sample, end_, values);
        count(Check::EulerAngleRange, withinTurn(values, turn_));
        break;
      case OrientationForm::None:
        break;
    }
  }

  // A frame holds the sensors in ascending order, so a record's sensor follows the previous
  // record's, round the sensors; a dropout breaks the turn once. A number that decoding never
  // found means the window's records frame where the whole stream's do not.
  void checkTurn(int sensor) {
    if (sensor == kNoSensor) {
      count(Check::SensorTurn, false);
    } else if (previousSensor_ != kNoSensor) {
      const auto sensors = static_cast<int>(analysis_.sensorNumbers.size());
      count(Check::SensorTurn, sensor == (previousSensor_ + 1) % sensors);
    }
    previousSensor_ = sensor;
  }

  // Once per record: a missing or extra item shows as records further apart than the items
  // describe (the walk passes a whole record before it looks again), while every value read
  // may still look right.
  void checkSpacing(const std::uint8_t* record) {
    if (!spacingChecked_) {
      return;
    }
    if (previousRecord_ != nullptr) {
      const auto spacing = static_cast<std::uint32_t>(record - previousRecord_);
      const bool matches = spacing == static_cast<std::uint32_t>(layout_.recordSize);
      count(Check::RecordSpacing, matches);
      if (!matches) {
        straySpacings_.add(spacing);
      }
    }
    previousRecord_ = record;
  }

  int sensorIndex(std::uint32_t number) const {
    const std::vector<std::uint32_t>& numbers = analysis_.sensorNumbers;
    const auto found = std::lower_bound(numbers.begin(), numbers.end(), number);
    return found != numbers.end() && *found == number ? static_cast<int>(found - numbers.begin())
                                                      : kNoSensor;
  }

  void count(Check check, bool passed) {
    CheckTally& tally = report_[check];
    ++tally.checked;
    tally.failed += passed ? 0 : 1;
  }

  const Analysis& analysis_;
  const RecordLayout& layout_;
  const std::uint8_t* end_;
  const OrientationForm form_;
  const double turn_;
  const double metresPerUnit_;
  const bool jumpsChecked_;
  const double longestStep_;
  const bool turnsChecked_;
  const bool spacingChecked_;

  // Within the window being checked: each sensor's latest finite position, the previous
  // record's sensor and start.
  std::vector<std::optional<Point>> latest_;
  int previousSensor_ = kNoSensor;
  const std::uint8_t* previousRecord_ = nullptr;

  Tally straySpacings_;
  PlausibilityReport report_;
};

// The whole stream when it is short; otherwise windows spread evenly from its start to its
// end, so that an hour's recording is checked in a few milliseconds.
std::vector<std::span<const std::uint8_t>> sampledWindows(std::span<const std::uint8_t> stream,
                                                          std::int32_t recordSize) {
  const std::size_t windowBytes = kWindowRecords * static_cast<std::size_t>(recordSize);
  if (stream.size() <= kSampledWindows * windowBytes) {
    return {stream};
  }
  const std::size_t stride = (stream.size() - windowBytes) / (kSampledWindows - 1);
  std::vector<std::span<const std::uint8_t>> windows;
  for (std::size_t i = 0; i < kSampledWindows; ++i) {
    windows.push_back(stream.subspan(i * stride, windowBytes));
  }
  return windows;
}

struct Finding {
  Check check;
  // {name} stands for a value that plausibilityWarnings fills in.
  std::string_view text;
};

constexpr Finding kFindings[] = {
    {Check::UnitQuaternion,
     "orientation values are not unit quaternions: check the output items and their order"},
    {Check::OrthonormalDirectionCosines,
     "orientation values are not direction cosines (rows of unit length at right angles): check "
     "the output items and their order"},
    {Check::EulerAngleRange,
     "Euler angles exceed a full turn in {unit}: check the angle unit, the output items and their "
     "order"},
    {Check::FinitePosition,
     "positions are not finite numbers: check the output items and their order"},
    {Check::PositionRange,
     "positions lie more than {reach} m from the source: check the distance unit, the output "
     "items and their order"},
    {Check::PositionJump,
     "positions jump faster than {speed} m/s from frame to frame: check the frame rate, the "
     "distance unit and the output items"},
    {Check::SensorTurn, "records do not take the sensors in turn: check the tracker"},
    {Check::RecordSpacing,
     "records lie {spacing} bytes apart, but the output items describe {size}: check the tracker "
     "and the output items"},
};
static_assert(std::size(kFindings) == kPlausibilityCheckCount);

struct Placeholder {
  std::string_view name;
  std::string value;
};

std::string numberText(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

std::string filledIn(std::string_view text, std::span<const Placeholder> placeholders) {
  std::string filled(text);
  for (const Placeholder& placeholder : placeholders) {
    const std::size_t at = filled.find(placeholder.name);
    if (at != std::string::npos) {
      filled.replace(at, placeholder.name.size(), placeholder.value);
    }
  }
  return filled;
}

// How many shared numbers a warning names; a stream of rubbish read as hub records could share
// thousands.
constexpr std::size_t kNamedSharedNumbers = 3;

std::string stationText(const HubStation& station) {
  std::string text = "hub ";
  text.append(std::to_string(station.hub)).append(" station ");
  return text.append(std::to_string(station.station));
}

// "sensor 2 is hub 0 station 1 and hub 1 station 0"
std::string sharedNumberText(const SharedSensorNumber& shared) {
  std::string text = "sensor ";
  text.append(std::to_string(shared.number)).append(" is ");
  for (std::size_t i = 0; i < shared.stations.size(); ++i) {
    if (i > 0) {
      text.append(i + 1 == shared.stations.size() ? " and " : ", ");
    }
    text.append(stationText(shared.stations[i]));
  }
  return text;
}

std::string sharedNumbersWarning(std::span<const SharedSensorNumber> shared) {
  std::string warning =
      "stations of different hubs share a sensor number, and their samples merge into one "
      "sensor: ";
  for (std::size_t i = 0; i < std::min(shared.size(), kNamedSharedNumbers); ++i) {
    warning.append(i > 0 ? "; " : "").append(sharedNumberText(shared[i]));
  }
  if (shared.size() > kNamedSharedNumbers) {
    warning.append("; and ").append(std::to_string(shared.size() - kNamedSharedNumbers));
    warning.append(" more");
  }
  return warning;
}

}  // namespace

// Every record, not the sampled windows: two hubs may meet in a few records alone.
std::vector<SharedSensorNumber> sharedHubNumbers(std::span<const std::uint8_t> stream,
                                                 const RecordLayout& layout) {
  if (layout.form != RecordForm::Hub) {
    return {};
  }
  std::set<std::pair<std::uint32_t, HubStation>> seen;
  forEachSensorSlot(
      RecordStream{stream, layout}, {}, {},
      [&](const std::uint8_t* record, int slot, std::uint32_t number) {
        seen.insert({number, HubStation{loadU32(record + layout.hubOffset),
                                        loadU32(record + layout.stationOffset[slot])}});
      });
  std::vector<SharedSensorNumber> shared;
  for (auto at = seen.begin(); at != seen.end();) {
    const std::uint32_t number = at->first;
    SharedSensorNumber stations{number, {}};
    for (; at != seen.end() && at->first == number; ++at) {
      stations.stations.push_back(at->second);
    }
    if (stations.stations.size() > 1) {
      shared.push_back(std::move(stations));
    }
  }
  return shared;
}

bool isUnitQuaternion(const double* q) {
  return nearUnitLength(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
}

bool isOrthonormal(const double* cosines) {
  const double* rows[kAxes] = {cosines, cosines + kAxes, cosines + 2 * kAxes};
  for (int i = 0; i < kAxes; ++i) {
    const double* next = rows[(i + 1) % kAxes];
    if (!nearUnitLength(dot(rows[i], rows[i])) ||
        !(std::abs(dot(rows[i], next)) <= kUnitTolerance)) {
      return false;
    }
  }
  return true;
}

bool failsMost(const CheckTally& tally) {
  return tally.checked >= kFewestJudgedSamples && tally.failed > tally.checked / 2;
}

PlausibilityReport checkPlausibility(std::span<const std::uint8_t> stream,
                                     const Analysis& analysis) {
  if (analysis.layout.recordSize <= 0) {
    return {};
  }
  Checker checker(stream, analysis);
  for (const std::span<const std::uint8_t> window :
       sampledWindows(stream, analysis.layout.recordSize)) {
    checker.checkWindow(window);
  }
  PlausibilityReport report = checker.report();
  report.sharedNumbers = sharedHubNumbers(stream, analysis.layout);
  return report;
}

std::vector<std::string> plausibilityWarnings(const PlausibilityReport& report,
                                              const Analysis& analysis) {
  const Placeholder placeholders[] = {
      {"{unit}", std::string(angleUnitName(analysis.anglesInDegrees))},
      {"{reach}", numberText(kReachMetres)},
      {"{speed}", numberText(kTopSpeedMetresPerSecond)},
      {"{spacing}", std::to_string(report.straySpacing)},
      {"{size}", std::to_string(analysis.layout.recordSize)},
  };
  std::vector<std::string> warnings;
  for (const Finding& finding : kFindings) {
    if (failsMost(report[finding.check])) {
      warnings.push_back(filledIn(finding.text, placeholders));
    }
  }
  if (!report.sharedNumbers.empty()) {
    warnings.push_back(sharedNumbersWarning(report.sharedNumbers));
  }
  return warnings;
}

}  // namespace vantrel
