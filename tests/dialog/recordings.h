// Small recordings for the window's tests, made with the project's recording writer.
#pragma once

#include <cstdint>
#include <vector>

#include "input/tmot_reader.h"
#include "recording_writer/recording_writer.h"
#include "tests/test_support.h"

namespace vantrel::test {

// Selects 120 frames per second in an "Orvanta" recording's settings.
inline constexpr std::uint32_t k120HzSelector = 3;

// Two sensors over six frames with Euler angles in degrees. When the items carry the sync
// input, it is high in frames 2 and 3: two sync events.
inline std::vector<std::uint8_t> twoSensorStream(const std::vector<OutputItemCode>& items) {
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame < 6; ++frame) {
    for (std::uint32_t station = 1; station <= 2; ++station) {
      Sample sample;
      sample.station = station;
      sample.position = {10.0f * static_cast<float>(station), 2.0f * static_cast<float>(frame),
                         50.0f};
      sample.orientation = {90.0f, 10.0f * static_cast<float>(frame), 170.0f};
      sample.sync = frame == 2 || frame == 3 ? 1 : 0;
      writer.record(sample);
    }
  }
  return writer.stream();
}

// A raw stream whose values read as well as positions then angles as the other way round: its
// settings cannot be told from its data, and the window waits for them to be chosen.
inline std::vector<std::uint8_t> undecidedStream() {
  RecordingWriter writer(kOrvanta, {ODATA_POS, ODATA_ORI, ODATA_CRLF});
  for (int frame = 0; frame < 6; ++frame) {
    for (std::uint32_t station = 1; station <= 2; ++station) {
      Sample sample;
      sample.station = station;
      const float step = 0.1f * static_cast<float>(frame);
      sample.position = {0.5f * static_cast<float>(station), 0.2f + step, 0.5f};
      sample.orientation = {0.3f, step, 0.2f};
      writer.record(sample);
    }
  }
  return writer.stream();
}

inline const std::vector<OutputItemCode> kWalkItems = {ODATA_POS, ODATA_ORI, ODATA_EXTSYNC,
                                                       ODATA_CRLF};
// The items that choosing "Orvanta" sets up.
inline const std::vector<OutputItemCode> kOrvantaItems = {ODATA_POS, ODATA_ORI, ODATA_CRLF};

// Two sensors over six frames with unit quaternions, the first sensor's stylus pressed in frames
// 2 and 3: records whose settings the data tell, two events.
inline const std::vector<OutputItemCode> kPressingItems = {ODATA_POS, ODATA_QTRN, ODATA_STYLUS,
                                                           ODATA_CRLF};

inline std::vector<std::uint8_t> pressingStream() {
  RecordingWriter writer(kOrvanta, kPressingItems);
  for (int frame = 0; frame < 6; ++frame) {
    for (std::uint32_t station = 1; station <= 2; ++station) {
      Sample sample;
      sample.station = station;
      sample.position = {10.0f * static_cast<float>(station), 2.0f * static_cast<float>(frame),
                         50.0f};
      sample.stylus = station == 1 && (frame == 2 || frame == 3) ? 1 : 0;
      writer.record(turned(sample, 0.3 + 0.05 * frame, 0.2, -0.4 + 0.03 * frame));
    }
  }
  return writer.stream();
}

// A .tmot recording of twoSensorStream at 120 frames per second in metric units.
inline std::vector<std::uint8_t> walkRecording() {
  return wrapTmot({.tracker = kOrvanta,
                   .items = kWalkItems,
                   .unitFlags = tmot::kMetricFlag,
                   .rateSelector = k120HzSelector,
                   .listCount = 1,
                   .settingsLength = 0},
                  twoSensorStream(kWalkItems));
}

// pressingStream as a .tmot recording, as walkRecording is.
inline std::vector<std::uint8_t> pressingRecording() {
  return wrapTmot({.tracker = kOrvanta,
                   .items = kPressingItems,
                   .unitFlags = tmot::kMetricFlag,
                   .rateSelector = k120HzSelector,
                   .listCount = 1,
                   .settingsLength = 0},
                  pressingStream());
}

}  // namespace vantrel::test
