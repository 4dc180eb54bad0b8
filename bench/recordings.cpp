/*
 * Builds .tmot recordings in memory from a computed motion. makeRecording() writes the samples
 * frame by frame, station 1 upwards, through a RecordingWriter for at most one period, repeats
 * those bytes up to the wanted length and wraps them with the tracker's settings. The kind table
 * supplies both the output item and the name of an orientation. recording() adds a store that
 * keeps each finished file until the program ends.
 */
#include "bench/recordings.h"

#include <cmath>
#include <map>
#include <numbers>
#include <utility>

#include "recording_writer/recording_writer.h"

namespace vantrel::bench {

namespace {

struct OrientationKind {
  Orientation orientation;
  std::string_view name;
  OutputItemCode item;
};

constexpr OrientationKind kKinds[] = {
    {Orientation::Euler, "euler", ODATA_ORI},
    {Orientation::Quaternion, "quaternion", ODATA_QTRN},
    {Orientation::DirectionCosines, "dircos", ODATA_DIRCOS},
};

const OrientationKind& kindOf(Orientation orientation) {
  for (const OrientationKind& kind : kKinds) {
    if (kind.orientation == orientation) {
      return kind;
    }
  }
  // A value missing from the table falls back to its first row, Euler.
  return kKinds[0];
}

constexpr TrackerCode kTracker = kOrvanta;
// The motion repeats every second; longer recordings repeat the first second's bytes.
constexpr std::int64_t kPeriodFrames = 240;
constexpr double kRadians = std::numbers::pi / 180.0;

// A sensor moving on a smooth path (cm) and turning (degrees, so some angles exceed pi).
Sample sensorSample(Orientation orientation, int station, std::int64_t frame) {
  // The station shifts the phase by one radian per sensor, so the sensors differ within a frame.
  const double phase = 2 * std::numbers::pi * static_cast<double>(frame) / kPeriodFrames + station;
  Sample sample;
  sample.station = static_cast<std::uint32_t>(station);
  sample.position = {static_cast<float>(10 * station + 8 * std::cos(phase)),
                     static_cast<float>(5 * std::sin(2 * phase)),
                     static_cast<float>(90 + 3 * std::sin(phase))};
  const double a = 170 * std::sin(phase), e = 60 * std::cos(phase), r = 120 * std::sin(phase / 2);
  // Values not set here stay zero: Euler angles fill the first three in degrees, a quaternion the
  // first four, and direction cosines all nine. The turn functions get radians.
  std::array<double, 9> values{a, e, r};
  if (orientation == Orientation::Quaternion) {
    const std::array<double, 4> q = turnQuaternion(a * kRadians, e * kRadians, r * kRadians);
    std::copy(q.begin(), q.end(), values.begin());
  } else if (orientation == Orientation::DirectionCosines) {
    values = turnCosines(a * kRadians, e * kRadians, r * kRadians);
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    sample.orientation[i] = static_cast<float>(values[i]);
  }
  return sample;
}

}  // namespace

std::string_view orientationName(Orientation orientation) {
  return kindOf(orientation).name;
}

std::vector<std::uint8_t> makeRecording(Orientation orientation, std::int64_t frames) {
  const std::vector<OutputItemCode> items = {ODATA_POS, kindOf(orientation).item};
  RecordingWriter period(kTracker, items);
  const std::int64_t periodFrames = std::min(frames, kPeriodFrames);
  for (std::int64_t frame = 0; frame < periodFrames; ++frame) {
    for (int station = 1; station <= kSensors; ++station) {
      period.record(sensorSample(orientation, station, frame));
    }
  }
  const std::vector<std::uint8_t>& once = period.stream();
  // Bytes per frame times the frames wanted, which needs at least one frame and frames of equal
  // size. For 600 frames the period holds 240, and the loop appends 240, 240 and then 120 frames.
  const std::size_t length =
      once.size() / static_cast<std::size_t>(periodFrames) * static_cast<std::size_t>(frames);
  std::vector<std::uint8_t> stream;
  stream.reserve(length);
  while (stream.size() < length) {
    const std::size_t part = std::min(once.size(), length - stream.size());
    stream.insert(stream.end(), once.begin(), once.begin() + static_cast<std::ptrdiff_t>(part));
  }
  // Rate selector 0 is the tracker's 240 Hz.
  return wrapTmot(TmotSettings{.tracker = kTracker, .items = items}, stream);
}

const std::vector<std::uint8_t>& recording(Orientation orientation, std::int64_t frames) {
  // References into a std::map stay valid when other entries are added, so callers may hold one
  // recording while another is made.
  static std::map<std::pair<Orientation, std::int64_t>, std::vector<std::uint8_t>> kept;
  const auto key = std::pair(orientation, frames);
  if (!kept.contains(key)) {
    kept[key] = makeRecording(orientation, frames);
  }
  return kept[key];
}

}  // namespace vantrel::bench
