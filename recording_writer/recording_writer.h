// Composes tracker recordings: raw record streams for any tracker and output item list, and
// .tmot files around them. Used for the bundled sample, tests, benchmarks and fuzz seeds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "input/catalogue.h"

namespace vantrel {

struct Sample {
  // Station number; for the hub tracker the slot's station word.
  std::uint32_t station = 1;
  std::array<float, 3> position{};
  // Euler angles use the first three values, a quaternion (w, x, y, z) four, direction
  // cosines all nine.
  std::array<float, 9> orientation{};
  // For character-header trackers a two-byte stylus field holds the character '0' + stylus.
  std::int32_t stylus = 0;
  std::int32_t sync = 0;
};

class RecordingWriter {
 public:
  RecordingWriter(TrackerCode tracker, std::vector<OutputItemCode> items);

  // One record of a single-sensor tracker (every tracker but the hub).
  RecordingWriter& record(const Sample& sample);
  // One hub tracker record; an empty slot is left out of the station mask.
  RecordingWriter& hubRecord(std::uint32_t hub, std::int32_t stylus,
                             const std::array<std::optional<Sample>, 3>& slots);
  // Bytes that belong to no record.
  RecordingWriter& rubbish(std::string_view bytes);

  const std::vector<std::uint8_t>& stream() const { return stream_; }

 private:
  void putFloats(const float* values, int count);
  void putItem(OutputItemCode item, const Sample& sample);

  TrackerCode tracker_;
  std::vector<OutputItemCode> items_;
  std::vector<std::uint8_t> stream_;
  std::uint32_t records_ = 0;
};

struct TmotSettings {
  std::uint8_t tracker = 0;
  std::vector<OutputItemCode> items;
  std::uint8_t unitFlags = 0;
  std::uint32_t rateSelector = 0;
  std::uint8_t listCount = 1;
  // Raised to the length that holds every fixed field and the output lists when shorter.
  std::uint32_t settingsLength = 0;
};

// A turn given as azimuth, elevation and roll in radians, Rz(a) * Ry(e) * Rx(r): as direction
// cosines row by row, and as a unit quaternion (w, x, y, z).
std::array<double, 9> turnCosines(double a, double e, double r);
std::array<double, 4> turnQuaternion(double a, double e, double r);

std::vector<std::uint8_t> wrapTmot(const TmotSettings& settings,
                                   const std::vector<std::uint8_t>& stream);

}  // namespace vantrel
