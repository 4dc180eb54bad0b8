// Recordings whose every value changes from record to record, with stylus and sync changes,
// missed records, rubbish between records and an unfinished last frame, for tests that hold
// whole built files to the same bytes.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "recording_writer/recording_writer.h"
#include "tests/test_support.h"

namespace vantrel::test {

// Values that change from record to record and need no library maths to make.
inline float wave(int record, int k, float amplitude) {
  return amplitude * static_cast<float>((record * 37 + k * 53) % 401 - 200) / 200.0f;
}

inline Sample moving(std::uint32_t station, int record, float angleAmplitude) {
  Sample sample = at(station, wave(record, 0, 90), wave(record, 1, 60), wave(record, 2, 30));
  for (std::size_t k = 0; k < sample.orientation.size(); ++k) {
    sample.orientation[k] = wave(record, 3 + static_cast<int>(k), angleAmplitude);
  }
  sample.stylus = (record / 7) % 3 == 0 ? 1 : 0;
  sample.sync = (record / 11) % 2;
  return sample;
}

// Full frames of stations 1..sensors, with sensor 2 left out of frame 5 and the first frame
// starting at sensor 2, then one record of an unfinished frame.
inline RecordingWriter frames(TrackerCode tracker, const std::vector<OutputItemCode>& items,
                              int sensors, int count, float angleAmplitude) {
  RecordingWriter writer(tracker, items);
  int record = 0;
  for (int f = 0; f < count; ++f) {
    for (int s = 1; s <= sensors; ++s) {
      if ((f == 5 && s == 2) || (f == 0 && s == 1 && sensors > 1)) {
        continue;
      }
      writer.record(moving(static_cast<std::uint32_t>(s), record++, angleAmplitude));
      if (record % 50 == 0) {
        writer.rubbish("QV\x7f junk");
      }
    }
  }
  writer.record(moving(1, record, angleAmplitude));
  return writer;
}

inline RecordingWriter hubFrames(const std::vector<OutputItemCode>& items, int count) {
  RecordingWriter writer(kHubTracker, items);
  for (int f = 0; f < count; ++f) {
    for (std::uint32_t hub = 0; hub < 2; ++hub) {
      std::array<std::optional<Sample>, 3> slots;
      for (std::uint32_t k = 0; k < 3; ++k) {
        if (!(f == 3 && hub == 1 && k == 2)) {
          slots[k] = moving(k, f * 6 + static_cast<int>(hub * 3 + k), 170);
        }
      }
      writer.hubRecord(hub, (f / 4) % 2, slots);
    }
  }
  return writer;
}

}  // namespace vantrel::test
