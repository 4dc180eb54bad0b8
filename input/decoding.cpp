#include "input/decoding.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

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
  EventRecorder(const RecordStream& stream, double rate, std::vector<Event>& events)
      : layout_(stream.layout),
        streamEnd_(stream.bytes.data() + stream.bytes.size()),
        rate_(rate),
        timesValid_(std::isfinite(rate) && rate > 0.0),
        events_(events) {}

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
    if (layout_.form == RecordForm::CharacterHeader) {
      return field[1] - '0';
    }
    // A two-byte stylus field is read as a word; bytes past the stream's end read as 0.
    return static_cast<std::int32_t>(loadU32Clipped(field, streamEnd_));
  }

  std::int32_t buttonSource(const std::uint8_t* record) const {
    if (layout_.form == RecordForm::Hub) {
      return static_cast<std::int32_t>(loadU32(record + layout_.hubOffset));
    }
    return static_cast<std::int32_t>(slotSensorNumber(layout_, record, 0));
  }

  // A rate so small that the time overflows a float is as unusable as no rate at all. The
  // kinds are given once every event is known.
  void add(std::int32_t frame, std::int32_t source) {
    const float time = timesValid_ ? static_cast<float>(frame / rate_) : 0.0f;
    events_.push_back({std::isfinite(time) ? time : 0.0f, source, EventKind::Pressed});
  }

  const RecordLayout& layout_;
  const std::uint8_t* streamEnd_;
  double rate_;
  bool timesValid_;
  std::vector<Event>& events_;
  static constexpr std::int32_t kNeverPressed = -2;
  // Per source number, the frame of its button's latest pressed reading.
  std::vector<std::pair<std::int32_t, std::int32_t>> lastPressFrames_;
  std::int32_t lastSync_ = -1;
};

// The rate the frames are at, once the sensors are known: trackers that share one rate among
// their sensors take it from their count.
float settledFrameRate(const Analysis& analysis) {
  return processedFrameRate(analysis.tracker, analysis.frameRate,
                            static_cast<int>(analysis.sensorNumbers.size()));
}

// Discovery and counting walk the stream once each, and take half of the progress each.
constexpr WalkShare kDiscoveryShare{0.0, 0.5};
constexpr WalkShare kCountingShare{0.5, 0.5};

// Counts the frames a cursor over the sorted sensors completes, and records the events.
bool countFramesAndEvents(const RecordStream& stream, Analysis& analysis,
                          const ProgressHook& progress) {
  const double eventRate = settledFrameRate(analysis);
  EventRecorder events(stream, eventRate, analysis.events);
  FrameCursor cursor(analysis.sensorNumbers);
  const bool walked = forEachSensorSlot(
      stream, progress, kCountingShare,
      [&](const std::uint8_t*, int, std::uint32_t number) {
        cursor.passSensor(
            number, [](int) {}, [](int) {});
      },
      [&](const std::uint8_t* record) { events.check(record, cursor.completedFrames()); });
  analysis.frameCount = cursor.completedFrames();
  std::vector<std::int32_t> sources;
  for (const Event& event : analysis.events) {
    sources.push_back(event.source);
  }
  const std::vector<EventKind> kinds = eventKinds(sources);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    analysis.events[i].kind = kinds[i];
  }
  return walked;
}

void clearFindings(Analysis& analysis) {
  analysis.sensorNumbers.clear();
  analysis.frameCount = 0;
  analysis.events.clear();
}

}  // namespace

std::vector<EventKind> eventKinds(std::span<const std::int32_t> sources) {
  std::vector<std::pair<std::int32_t, std::size_t>> counts;
  std::vector<EventKind> kinds;
  for (const std::int32_t source : sources) {
    if (source == kSyncEventSource) {
      kinds.push_back(EventKind::SyncChanged);
      continue;
    }
    auto found = std::find_if(counts.begin(), counts.end(),
                              [&](const auto& count) { return count.first == source; });
    if (found == counts.end()) {
      found = counts.insert(counts.end(), {source, 0});
    }
    kinds.push_back(found->second++ % 2 == 0 ? EventKind::Pressed : EventKind::Released);
  }
  return kinds;
}

Outcome decodeRecords(std::span<const std::uint8_t> stream, Analysis& analysis,
                      std::optional<bool> forcedDegrees, const ProgressHook& progress) {
  clearFindings(analysis);
  const RecordStream records{stream, analysis.layout};
  const RecordLayout& layout = analysis.layout;
  std::vector<std::uint32_t>& sensors = analysis.sensorNumbers;
  bool degreesSeen = false;
  const bool walked =
      forEachSensorSlot(records, progress, kDiscoveryShare,
                        [&](const std::uint8_t* record, int slot, std::uint32_t number) {
                          if (std::find(sensors.begin(), sensors.end(), number) != sensors.end()) {
                            return;
                          }
                          sensors.push_back(number);
                          if (layout.hasEuler && !degreesSeen) {
                            degreesSeen = anyAngleAbovePi(record + layout.orientationOffset[slot]);
                          }
                        });
  std::sort(sensors.begin(), sensors.end());
  if (!walked || (!sensors.empty() && !countFramesAndEvents(records, analysis, progress))) {
    clearFindings(analysis);
    return {OutcomeKind::Stopped};
  }
  analysis.anglesInDegrees = forcedDegrees.value_or(degreesSeen);
  if (sensors.empty() || analysis.frameCount == 0) {
    return {OutcomeKind::NoCompleteFrame};
  }
  analysis.frameRate = settledFrameRate(analysis);
  return {};
}

}  // namespace vantrel
