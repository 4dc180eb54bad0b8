#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "input/c3d_stream.h"
#include "input/record_walk.h"

namespace vantrel {

namespace {

bool anyAngleAbovePi(const std::uint8_t* angles) {
  for (int i = 0; i < 3; ++i) {
    if (static_cast<double>(loadFloat(angles + 4 * i)) > std::numbers::pi) {
      return true;
    }
  }
  return false;
}

// Turns stylus-button and sync changes into events, once per record.
class EventRecorder {
 public:
  EventRecorder(C3DStream& converter, double rate)
      : c_(converter),
        layout_(converter.recordLayout),
        streamEnd_(converter.streamBytes + converter.streamLength),
        rate_(rate),
        timesValid_(std::isfinite(rate) && rate > 0.0) {}

  void check(const std::uint8_t* record, std::int32_t frame) {
    if (layout_.stylusOffset != 0) {
      checkStylus(record, frame);
    }
    if (layout_.syncOffset != 0) {
      checkSync(record, frame);
    }
  }

 private:
  // Each button is followed on its own: with one press state shared by every sensor, the
  // zero stylus of a sensor without a button would read as a release in every frame.
  void checkStylus(const std::uint8_t* record, std::int32_t frame) {
    const std::int32_t source = buttonSource(record);
    std::int32_t& lastPressFrame = lastPressFrameOf(source);
    if (stylusValue(record) != 0) {
      if (frame - lastPressFrame >= 2) {
        add(frame, source);
      }
      lastPressFrame = frame;
    } else if (frame - lastPressFrame == 1) {
      add(frame, source);
    }
  }

  std::int32_t& lastPressFrameOf(std::int32_t source) {
    for (auto& [button, lastPressFrame] : lastPressFrames_) {
      if (button == source) {
        return lastPressFrame;
      }
    }
    return lastPressFrames_.emplace_back(source, kNeverPressed).second;
  }

  // -1 stands for "no value yet", so a sync input that reads -1 starts afresh.
  void checkSync(const std::uint8_t* record, std::int32_t frame) {
    const auto sync =
        static_cast<std::int32_t>(loadU32Clipped(record + layout_.syncOffset, streamEnd_));
    const std::int32_t previous = lastSync_ == -1 ? sync : lastSync_;
    if (previous != sync) {
      add(frame, kSyncEventSource);
    }
    lastSync_ = sync;
  }

  std::int32_t stylusValue(const std::uint8_t* record) const {
    const std::uint8_t* field = record + layout_.stylusOffset;
    if (isCharacterHeaderTracker(layout_.trackerCode)) {
      return field[1] - '0';
    }
    // A two-byte stylus field is read as a word; bytes past the stream's end read as 0.
    return static_cast<std::int32_t>(loadU32Clipped(field, streamEnd_));
  }

  std::int32_t buttonSource(const std::uint8_t* record) const {
    if (layout_.trackerCode == kHubTracker) {
      return static_cast<std::int32_t>(loadU32(record + layout_.hubOffset));
    }
    return static_cast<std::int32_t>(slotSensorNumber(layout_, record, 0));
  }

  // A rate so small that the time overflows a float is as unusable as no rate at all.
  void add(std::int32_t frame, std::int32_t source) {
    const float time = timesValid_ ? static_cast<float>(frame / rate_) : 0.0f;
    c_.eventTimes.push_back(std::isfinite(time) ? time : 0.0f);
    c_.eventSources.push_back(source);
    ++c_.eventCount;
  }

  C3DStream& c_;
  const RecordLayout& layout_;
  const std::uint8_t* streamEnd_;
  double rate_;
  bool timesValid_;
  static constexpr std::int32_t kNeverPressed = -2;
  // Per source number, the frame of its button's latest pressed reading.
  std::vector<std::pair<std::int32_t, std::int32_t>> lastPressFrames_;
  std::int32_t lastSync_ = -1;
};

// Discovery and counting walk the stream once each, and take half of the progress each.
constexpr WalkShare kDiscoveryShare{0.0, 0.5};
constexpr WalkShare kCountingShare{0.5, 0.5};

}  // namespace

bool C3DStream::decodeSamples() {
  const RecordLayout& layout = recordLayout;
  bool degreesSeen = false;
  const bool walked = forEachSensorSlot(
      *this, kDiscoveryShare, [&](const std::uint8_t* record, int slot, std::uint32_t number) {
        if (std::find(sensorNumbers.begin(), sensorNumbers.end(), number) != sensorNumbers.end()) {
          return;
        }
        sensorNumbers.push_back(number);
        ++sensorCount;
        if (layout.hasEuler && !degreesSeen) {
          degreesSeen = anyAngleAbovePi(record + layout.orientationOffset[slot]);
        }
      });
  if (sensorCount > 0) {
    std::sort(sensorNumbers.begin(), sensorNumbers.end());
  }
  // A stopped decoding leaves the converter as processing began it.
  if (!walked || (sensorCount > 0 && !countFramesAndEvents())) {
    clearResults();
    return false;
  }
  anglesInDegrees = forcedAnglesInDegrees.value_or(degreesSeen);
  currentPositions.assign(static_cast<std::size_t>(sensorCount), nullptr);
  currentOrientations.assign(static_cast<std::size_t>(sensorCount), nullptr);
  return sensorCount > 0 && frameCount > 0;
}

bool C3DStream::countFramesAndEvents() {
  const double eventRate = processedFrameRate(trackerCode, frameRate, sensorCount);
  EventRecorder events(*this, eventRate);
  FrameCursor cursor(sensorNumbers);
  const bool walked = forEachSensorSlot(
      *this, kCountingShare,
      [&](const std::uint8_t*, int, std::uint32_t number) {
        cursor.passSensor(number, [](int) {});
      },
      [&](const std::uint8_t* record) { events.check(record, cursor.completedFrames()); });
  frameCount = cursor.completedFrames();
  return walked;
}

}  // namespace vantrel
