// Checks of what a recording's samples say against what its settings claim. Every byte written
// is exact for the settings given, so wrong settings (items in the wrong order, an item missing,
// the wrong angle unit, a tracker whose record start the bytes happen to match) make files of
// plausible-looking nonsense; these checks catch most of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "input/analysis.h"

namespace vantrel {

// Each check passes or fails one sample (a sensor's value in one record, or one record) at a
// time.
enum class PlausibilityCheck : std::uint8_t {
  UnitQuaternion,
  OrthonormalDirectionCosines,
  EulerAngleRange,
  FinitePosition,
  PositionRange,
  PositionJump,
  // Consecutive records take the sensors in turn, as a frame cycle does.
  SensorTurn,
  // Consecutive record starts lie one record size apart.
  RecordSpacing,
};

inline constexpr std::size_t kPlausibilityCheckCount = 8;

struct CheckTally {
  std::uint32_t checked = 0;
  std::uint32_t failed = 0;
};

// A station of a hub, as hub records number them: hub word and station word.
struct HubStation {
  std::uint32_t hub;
  std::uint32_t station;
  auto operator<=>(const HubStation&) const = default;
};

// A sensor number that stations of several hubs share: (hub + 1) x (station + 1) gives hub 0's
// station 1 and hub 1's station 0 both the number 2, and their samples merge into one sensor.
struct SharedSensorNumber {
  std::uint32_t number;
  // Two or more, in ascending order.
  std::vector<HubStation> stations;
};

// What the checks found, check by check, for warnings and for weighing candidate settings.
struct PlausibilityReport {
  std::array<CheckTally, kPlausibilityCheckCount> tallies{};
  // The most common distance between consecutive record starts other than the layout's record
  // size; 0 when every distance matched it.
  std::uint32_t straySpacing = 0;
  // Of hub records, in ascending order of the number; none for other trackers.
  std::vector<SharedSensorNumber> sharedNumbers;

  CheckTally& operator[](PlausibilityCheck check) {
    return tallies[static_cast<std::size_t>(check)];
  }
  const CheckTally& operator[](PlausibilityCheck check) const {
    return tallies[static_cast<std::size_t>(check)];
  }
};

// A long recording is checked in this many windows spread evenly through it, each the length of
// this many records; one no longer than all the windows together is checked whole.
inline constexpr std::size_t kSampledWindows = 32;
inline constexpr std::size_t kWindowRecords = 128;

// A check judges once it has checked this many samples: fewer could all be a dropout.
inline constexpr std::uint32_t kFewestJudgedSamples = 10;

// A quaternion of unit length, and direction cosines whose rows are of unit length and at right
// angles to each other, within the checks' tolerance; NaN fails.
bool isUnitQuaternion(const double* q);
bool isOrthonormal(const double* cosines);

// True when the check failed more than half of enough samples: a dropout or a few garbage
// records are no wrong setting.
bool failsMost(const CheckTally& tally);

// The sensor numbers that stations of different hubs share anywhere in `stream`; none unless
// the layout is of hub records.
std::vector<SharedSensorNumber> sharedHubNumbers(std::span<const std::uint8_t> stream,
                                                 const RecordLayout& layout);

// Runs every check that the analysis's layout allows over `stream`, which it was decoded from.
PlausibilityReport checkPlausibility(std::span<const std::uint8_t> stream,
                                     const Analysis& analysis);

// One line for each check that fails most of its samples, naming the setting to look at.
std::vector<std::string> plausibilityWarnings(const PlausibilityReport& report,
                                              const Analysis& analysis);

}  // namespace vantrel
