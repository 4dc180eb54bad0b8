// Fixtures shared by the converter tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "conversion/legacy/c3d_stream.h"
#include "input/processing.h"
#include "picture/picture_layout.h"
#include "picture/trajectory_picture.h"
#include "recording_writer/recording_writer.h"

namespace vantrel::test {

inline Sample at(std::uint32_t station, float x = 0, float y = 0, float z = 0) {
  Sample sample;
  sample.station = station;
  sample.position = {x, y, z};
  return sample;
}

// Records of the Orvanta tracker holding a position alone, one for each station number in turn.
inline RecordingWriter stations(std::initializer_list<std::uint32_t> numbers) {
  RecordingWriter writer(kOrvanta, {ODATA_POS});
  for (std::uint32_t number : numbers) {
    writer.record(at(number));
  }
  return writer;
}

inline Sample withAngles(Sample sample, float a, float e, float r) {
  sample.orientation[0] = a;
  sample.orientation[1] = e;
  sample.orientation[2] = r;
  return sample;
}

// The quaternion of no turn, for records that carry one.
inline Sample unturned(Sample sample) {
  sample.orientation = {1};
  return sample;
}

// The quaternion of a turn, in radians: values that no other item reads as well.
inline Sample turned(Sample sample, double azimuth, double elevation, double roll) {
  const std::array<double, 4> q = turnQuaternion(azimuth, elevation, roll);
  sample.orientation = {static_cast<float>(q[0]), static_cast<float>(q[1]),
                        static_cast<float>(q[2]), static_cast<float>(q[3])};
  return sample;
}

inline Sample withStylus(Sample sample, std::int32_t stylus) {
  sample.stylus = stylus;
  return sample;
}

inline Sample withSync(Sample sample, std::int32_t sync) {
  sample.sync = sync;
  return sample;
}

// A converter that holds its own copy of the stream bytes.
struct Loaded {
  std::vector<std::uint8_t> bytes;
  C3DStream converter;

  Loaded(TrackerCode tracker, std::vector<OutputItemCode> items, std::vector<std::uint8_t> stream)
      : bytes(std::move(stream)) {
    converter.loadStream(bytes.empty() ? nullptr : bytes.data(),
                         static_cast<std::uint32_t>(bytes.size()));
    converter.trackerCode = tracker;
    converter.outputItems = std::move(items);
  }

  Loaded(const RecordingWriter& writer, TrackerCode tracker, std::vector<OutputItemCode> items)
      : Loaded(tracker, std::move(items), writer.stream()) {}

  bool process(float rate = 100.0f, bool degrees = true, bool inches = true) {
    return converter.process(degrees, inches, rate);
  }
};

// The settings a user names for a raw stream; unless given, the first samples decide the angle
// unit, as they do for the converter.
inline Settings given(TrackerCode tracker, std::vector<OutputItemCode> items, float rate = 100.0f,
                      std::optional<bool> degrees = std::nullopt, bool inches = true) {
  Settings settings;
  settings.tracker = tracker;
  settings.items = std::move(items);
  settings.rate = rate;
  settings.anglesInDegrees = degrees;
  settings.inchUnits = inches;
  settings.trackerFrom = settings.itemsFrom = settings.rateFrom = settings.distanceFrom =
      SettingSource::Given;
  settings.anglesFrom = degrees ? SettingSource::Given : SettingSource::Default;
  return settings;
}

// A recording's stream and what analyse() makes of it, as every front end has them.
struct Analysing {
  std::vector<std::uint8_t> stream;
  Analysed analysed;

  Analysing(std::vector<std::uint8_t> bytes, const Settings& settings)
      : stream(std::move(bytes)), analysed(analyse(stream, settings)) {}
  Analysing(const RecordingWriter& writer, const Settings& settings)
      : Analysing(writer.stream(), settings) {}

  bool done() const { return analysed.outcome.done(); }
  const Analysis& analysis() const { return analysed.analysis; }
};

// Sensors 1 to `sensors` moving apart along x and turning about z by `turn` radians a frame,
// with positions and quaternions: what a picture of a recording is tried on.
inline Analysing turningSensors(std::uint32_t sensors, int frames = 50, double turn = 0.02) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_QTRN};
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame < frames; ++frame) {
    for (std::uint32_t s = 1; s <= sensors; ++s) {
      writer.record(
          turned(at(s, static_cast<float>(frame), static_cast<float>(s), 0), turn * frame, 0, 0));
    }
  }
  return Analysing(writer, given(kOrvanta, items));
}

// The picture of 40 frames of turningSensors that a preview of `width` by `height` pixels draws:
// they turn far enough to show in its direction panels.
inline std::shared_ptr<const TrajectoryPicture> previewPicture(std::uint32_t sensors, int width,
                                                               int height,
                                                               std::string title = "rec.tmot") {
  constexpr int kFrames = 40;
  constexpr double kTurn = 0.05;
  const Analysing analysing = turningSensors(sensors, kFrames, kTurn);
  EXPECT_TRUE(analysing.done());
  auto picture = std::make_shared<TrajectoryPicture>(analysing.analysis(), std::move(title),
                                                     plotColumns(previewLayout(width, height)));
  EXPECT_TRUE(drawFrames(*picture, analysing.stream, analysing.analysis()));
  return picture;
}

// The address of bytes[at], after checking that `count` bytes from there on lie in `bytes`.
template <typename Bytes>
auto* checkedAt(Bytes& bytes, std::size_t at, std::size_t count) {
  if (at > bytes.size() || bytes.size() - at < count) {
    throw std::out_of_range("bytes " + std::to_string(at) + " to " +
                            std::to_string(at + count - 1) + " of " + std::to_string(bytes.size()));
  }
  return bytes.data() + at;
}

inline std::uint16_t wordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return loadU16(checkedAt(bytes, at, 2));
}

inline float floatAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return loadFloat(checkedAt(bytes, at, 4));
}

inline std::string textAt(const std::vector<std::uint8_t>& bytes, std::size_t at,
                          std::size_t length) {
  const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at);
  return std::string(first, first + static_cast<std::ptrdiff_t>(length));
}

// Every result of processing and every built byte gone, as loadStream and processing leave them.
inline void expectNoResults(const C3DStream& c) {
  EXPECT_EQ(c.frameCount, 0);
  EXPECT_EQ(c.eventCount, 0);
  EXPECT_EQ(c.sensorCount, 0);
  EXPECT_TRUE(c.eventTimes.empty());
  EXPECT_TRUE(c.eventSources.empty());
  EXPECT_TRUE(c.sensorNumbers.empty());
  EXPECT_TRUE(c.warnings.empty());
  EXPECT_TRUE(c.currentPositions.empty());
  EXPECT_TRUE(c.currentOrientations.empty());
  EXPECT_TRUE(c.outputBytes.empty());
  EXPECT_EQ(c.headerSize, 0);
  EXPECT_EQ(c.parameterSize, 0);
  EXPECT_EQ(c.dataStartWordPos, 0);
  EXPECT_EQ(c.dataStartValuePos, 0);
  EXPECT_EQ(c.recordLayout.recordSize, 0);
  EXPECT_EQ(c.recordLayout.streamBytes, nullptr);
  EXPECT_EQ(c.readBegin, nullptr);
  EXPECT_EQ(c.readPos, nullptr);
  EXPECT_EQ(c.readEnd, nullptr);
  EXPECT_EQ(const_cast<C3DStream&>(c).in_avail(), 0);
  for (float zero : c.zeroSample) {
    EXPECT_EQ(zero, 0.0f);
  }
}

}  // namespace vantrel::test
