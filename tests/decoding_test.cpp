#include "input/decoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::at;
using test::Loaded;
using test::withAngles;
using test::withStylus;
using test::withSync;

const std::vector<OutputItemCode> kPosOri = {ODATA_POS, ODATA_ORI, ODATA_CRLF};

// A single-sensor-per-record recording of the Orvanta tracker from a list of station numbers.
Loaded stations(std::initializer_list<std::uint32_t> numbers,
                std::vector<OutputItemCode> items = {ODATA_POS}) {
  RecordingWriter writer(kOrvanta, items);
  for (std::uint32_t number : numbers) {
    writer.record(at(number));
  }
  return Loaded(writer, kOrvanta, items);
}

TEST(Decoding, StreamShorterThanARecordFindsNothing) {
  RecordingWriter writer(kOrvanta, kPosOri);
  writer.record(at(1));
  auto stream = writer.stream();
  stream.pop_back();
  Loaded loaded(kOrvanta, kPosOri, stream);
  EXPECT_FALSE(loaded.process());
  EXPECT_EQ(loaded.converter.sensorCount, 0);
  EXPECT_FALSE(loaded.converter.anglesInDegrees);
  EXPECT_TRUE(loaded.converter.currentPositions.empty());
}

TEST(Decoding, FramesAreSweepsOverTheSortedSensors) {
  const struct {
    std::initializer_list<std::uint32_t> records;
    std::vector<std::uint32_t> sensors;
    std::int32_t frames;
  } cases[] = {
      {{1, 1, 1, 1}, {1}, 4},
      {{2, 1, 2, 1}, {1, 2}, 2},
      {{1, 2, 1, 2, 1, 2, 1}, {1, 2}, 3},
      // Ten frames of sensors 1, 2, 3 with sensor 2 missing from frame 5.
      {{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3},
       {1, 2, 3},
       10},
  };
  for (const auto& c : cases) {
    Loaded loaded = stations(c.records);
    ASSERT_TRUE(loaded.process());
    EXPECT_EQ(loaded.converter.sensorNumbers, c.sensors);
    EXPECT_EQ(loaded.converter.sensorCount, static_cast<std::int16_t>(c.sensors.size()));
    EXPECT_EQ(loaded.converter.frameCount, c.frames);
    EXPECT_EQ(loaded.converter.currentPositions.size(), c.sensors.size());
  }
}

TEST(Decoding, SkipsRubbishBeforeAndBetweenRecords) {
  RecordingWriter writer(kOrvanta, kPosOri);
  writer.rubbish("QV\x11junk")
      .record(at(2))
      .rubbish("Q")
      .record(at(1))
      .rubbish("QVQV")
      .record(at(2));
  Loaded loaded(writer, kOrvanta, kPosOri);
  ASSERT_TRUE(loaded.process());
  EXPECT_EQ(loaded.converter.sensorNumbers, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(loaded.converter.frameCount, 2);
}

TEST(Decoding, DegreesWhenAFirstSampleAngleExceedsPi) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float first, later;
    bool degrees;
  } cases[] = {
      {90.0f, 0.0f, true},      {1.0f, 170.0f, false},  {3.1415f, 0.0f, false},
      {3.1415927f, 0.0f, true}, {-170.0f, 0.0f, false}, {nan, 0.0f, false},
  };
  for (const auto& c : cases) {
    RecordingWriter writer(kOrvanta, kPosOri);
    writer.record(withAngles(at(1), 0, c.first, 0)).record(withAngles(at(1), c.later, 0, 0));
    Loaded loaded(writer, kOrvanta, kPosOri);
    ASSERT_TRUE(loaded.process(100, !c.degrees));
    EXPECT_EQ(loaded.converter.anglesInDegrees, c.degrees) << c.first;
  }
}

TEST(Decoding, AForcedAngleUnitOverridesTheFlagAndTheFirstSamples) {
  RecordingWriter writer(kOrvanta, kPosOri);
  writer.record(withAngles(at(1), 90, 0, 0));
  Loaded degreesSeen(writer, kOrvanta, kPosOri);
  for (const bool forced : {false, true}) {
    degreesSeen.converter.forcedAnglesInDegrees = forced;
    for (const bool flag : {false, true}) {
      ASSERT_TRUE(degreesSeen.process(100, flag));
      EXPECT_EQ(degreesSeen.converter.anglesInDegrees, forced) << flag;
    }
  }
  // Kept by a load, as the caller's setting.
  degreesSeen.converter.loadStream(nullptr, 0);
  EXPECT_EQ(degreesSeen.converter.forcedAnglesInDegrees, std::optional<bool>(true));
}

struct Events {
  std::vector<float> times;
  std::vector<std::int32_t> sources;
};

Events eventsOf(const C3DStream& converter) {
  EXPECT_EQ(converter.eventCount, static_cast<std::int32_t>(converter.eventTimes.size()));
  return {converter.eventTimes, converter.eventSources};
}

TEST(Decoding, StylusAndSyncChangesBecomeEvents) {
  const struct {
    OutputItemCode field;
    std::vector<std::int32_t> values;
    std::vector<float> frames;
    std::int32_t source;
  } cases[] = {
      {ODATA_STYLUS, {0, 0, 1, 1, 1, 0, 0}, {3, 6}, 5},
      {ODATA_STYLUS, {7, 0, 0}, {1, 2}, 5},
      {ODATA_STYLUS, {0, 0, 0}, {}, 5},
      {ODATA_EXTSYNC, {5, 5, 7, 7, 5}, {3, 5}, kSyncEventSource},
      // -1 also stands for "no value yet", so the third record starts afresh.
      {ODATA_EXTSYNC, {5, -1, 5}, {2}, kSyncEventSource},
  };
  for (const auto& c : cases) {
    const std::vector<OutputItemCode> items = {ODATA_POS, c.field};
    RecordingWriter writer(kOrvanta, items);
    for (std::int32_t value : c.values) {
      writer.record(c.field == ODATA_STYLUS ? withStylus(at(5), value) : withSync(at(5), value));
    }
    Loaded loaded(writer, kOrvanta, items);
    ASSERT_TRUE(loaded.process(50.0f));
    const Events events = eventsOf(loaded.converter);
    ASSERT_EQ(events.times.size(), c.frames.size());
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      EXPECT_FLOAT_EQ(events.times[i], c.frames[i] / 50.0f);
      EXPECT_EQ(events.sources[i], c.source);
    }
  }
}

TEST(Decoding, EachButtonIsFollowedOnItsOwn) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_STYLUS};
  RecordingWriter writer(kOrvanta, items);
  // Sensor 1's button is held in frames 1 to 3, sensor 2's in frame 2 only.
  for (int frame = 0; frame < 6; ++frame) {
    writer.record(withStylus(at(1), frame >= 1 && frame <= 3 ? 1 : 0));
    writer.record(withStylus(at(2), frame == 2 ? 1 : 0));
  }
  Loaded loaded(writer, kOrvanta, items);
  ASSERT_TRUE(loaded.process(1.0f));
  const Events events = eventsOf(loaded.converter);
  // A sensor's record closes the frame when it is the last sensor, so sensor 2's readings
  // come one frame later.
  EXPECT_EQ(events.times, (std::vector<float>{1, 3, 4, 4}));
  EXPECT_EQ(events.sources, (std::vector<std::int32_t>{1, 2, 2, 1}));
}

// The analysis holds each event's kind: a button's events alternate, a press first.
TEST(Decoding, TheAnalysisNamesEachEventsKind) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_STYLUS, ODATA_EXTSYNC};
  RecordingWriter writer(kOrvanta, items);
  const struct {
    std::uint32_t station;
    std::int32_t stylus;
    std::int32_t sync;
  } records[] = {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 1, 4}, {1, 0, 4}, {2, 0, 4}};
  for (const auto& r : records) {
    writer.record(withSync(withStylus(at(r.station), r.stylus), r.sync));
  }
  const std::vector<std::uint8_t> stream = writer.stream();
  Analysis analysis;
  analysis.tracker = kOrvanta;
  analysis.items = items;
  analysis.layout = *recordLayoutFor(kOrvanta, items, stream.data());
  analysis.frameRate = 10.0f;
  ASSERT_TRUE(decodeRecords(stream, analysis, std::nullopt, {}));
  EXPECT_EQ(analysis.sensorNumbers, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(analysis.frameCount, 3);
  std::vector<std::pair<std::int32_t, EventKind>> events;
  for (const Event& event : analysis.events) {
    events.emplace_back(event.source, event.kind);
  }
  EXPECT_EQ(events, (std::vector<std::pair<std::int32_t, EventKind>>{
                        {1, EventKind::Pressed},
                        {2, EventKind::Pressed},
                        {kSyncEventSource, EventKind::SyncChanged},
                        {1, EventKind::Released},
                        {2, EventKind::Released}}));
  EXPECT_EQ(eventKinds(std::vector<std::int32_t>{7, 7, 7, kSyncEventSource}),
            (std::vector<EventKind>{EventKind::Pressed, EventKind::Released, EventKind::Pressed,
                                    EventKind::SyncChanged}));
}

TEST(Decoding, ShortStylusFieldReadsTheNextTwoBytesButNothingPastTheStream) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_WX_STYLUS};
  RecordingWriter writer(kOrvanta, items);
  writer.record(at(1)).record(at(1));
  Loaded loaded(writer, kOrvanta, items);
  ASSERT_TRUE(loaded.process(1.0f));
  // The first record's word takes in the "QV" of the next record: pressed. The last one's
  // runs past the stream, reads zero: released.
  EXPECT_EQ(loaded.converter.eventTimes, (std::vector<float>{1.0f, 2.0f}));
}

TEST(Decoding, CharacterStylusDigit) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_WX_STYLUS};
  // '0' + stylus: 0 reads released, -16 writes a space, which counts as pressed.
  for (const auto& [stylus, events] : {std::pair{0, 0u}, {-16, 1u}, {1, 1u}}) {
    RecordingWriter writer(kWendrix3, items);
    writer.record(withStylus(at(2), stylus)).record(withStylus(at(2), stylus));
    Loaded loaded(writer, kWendrix3, items);
    ASSERT_TRUE(loaded.process());
    EXPECT_EQ(loaded.converter.eventSources.size(), events) << stylus;
  }
}

TEST(Decoding, HubRecordsCarryUpToThreeSensors) {
  const std::vector<OutputItemCode> items;
  RecordingWriter writer(kHubTracker, items);
  for (int i = 0; i < 4; ++i) {
    writer.hubRecord(0, 0, {at(0), at(1), at(2)});
  }
  // Hub 1, slot 0 is sensor 2, the same as hub 0's slot 1.
  writer.hubRecord(1, 1, {at(0), std::nullopt, std::nullopt});
  Loaded loaded(writer, kHubTracker, items);
  ASSERT_TRUE(loaded.process(120.0f));
  EXPECT_EQ(loaded.converter.sensorNumbers, (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(loaded.converter.frameCount, 4);
  // The stylus source is the hub number.
  EXPECT_EQ(loaded.converter.eventSources, std::vector<std::int32_t>{1});
}

// A record's button is read once, after its slot 0 has moved the frame cursor, even when slot 0
// is empty: then before slots 1 and 2 close the frame.
TEST(Decoding, HubButtonIsReadAfterSlotZeroEvenWhenItIsEmpty) {
  const std::vector<OutputItemCode> items;
  RecordingWriter writer(kHubTracker, items);
  writer.hubRecord(0, 0, {at(0), at(1), at(2)});
  writer.hubRecord(0, 1, {std::nullopt, at(1), at(2)});
  writer.hubRecord(0, 0, {at(0), at(1), at(2)});
  Loaded loaded(writer, kHubTracker, items);
  ASSERT_TRUE(loaded.process(1.0f));
  EXPECT_EQ(loaded.converter.frameCount, 3);
  EXPECT_EQ(loaded.converter.eventTimes, (std::vector<float>{1, 2}));
}

TEST(Decoding, FrameRateAfterProcessing) {
  const struct {
    TrackerCode tracker;
    std::initializer_list<std::uint32_t> stations;
    float given, rate;
    // Frames completed when the button is first pressed, at the first record of frame 1.
    float pressFrame;
  } cases[] = {
      {kWendrix, {1, 2, 3}, 0.0f, 40.0f, 1},      {kWendrix, {1}, 0.0f, 120.0f, 2},
      {kWendrix3, {1, 2, 3, 4}, 99.0f, 30.0f, 1}, {kOrvanta, {1, 2, 3}, 240.0f, 240.0f, 1},
      {kOrvanta, {1}, 240.0f, 240.0f, 2},
  };
  for (const auto& c : cases) {
    const OutputItemCode stylus =
        isCharacterHeaderTracker(c.tracker) ? ODATA_WX_STYLUS : ODATA_STYLUS;
    const std::vector<OutputItemCode> items = {ODATA_POS, stylus};
    RecordingWriter writer(c.tracker, items);
    for (int frame = 0; frame < 3; ++frame) {
      for (std::uint32_t station : c.stations) {
        writer.record(withStylus(at(station), frame == 1 ? 1 : 0));
      }
    }
    Loaded loaded(writer, c.tracker, items);
    ASSERT_TRUE(loaded.process(c.given));
    EXPECT_EQ(loaded.converter.frameRate, c.rate) << c.tracker;
    // Event times use the rate that processing ends with.
    ASSERT_FALSE(loaded.converter.eventTimes.empty());
    EXPECT_FLOAT_EQ(loaded.converter.eventTimes[0], c.pressFrame / c.rate) << c.tracker;
  }
}

TEST(Decoding, EventTimesAreZeroWithoutAUsableRate) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_STYLUS};
  for (float rate : {0.0f, -5.0f, std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::quiet_NaN()}) {
    RecordingWriter writer(kOrvanta, items);
    writer.record(withStylus(at(1), 0)).record(withStylus(at(1), 1));
    Loaded loaded(writer, kOrvanta, items);
    ASSERT_TRUE(loaded.process(rate));
    EXPECT_EQ(loaded.converter.eventTimes, std::vector<float>{0.0f});
  }
}

TEST(Decoding, EventCountDoesNotWrap) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_EXTSYNC};
  RecordingWriter writer(kOrvanta, items);
  const int records = 40001;
  for (int i = 0; i < records; ++i) {
    writer.record(withSync(at(1), i));
  }
  Loaded loaded(writer, kOrvanta, items);
  ASSERT_TRUE(loaded.process(100.0f));
  EXPECT_EQ(loaded.converter.eventCount, records - 1);
  EXPECT_EQ(loaded.converter.eventTimes.size(), static_cast<std::size_t>(records - 1));
}

TEST(Processing, FailsOnListsItCannotUseAndClearsEverything) {
  for (const auto& items : {std::vector<OutputItemCode>{ODATA_POS, ODATA_WX_RPOS},
                            std::vector<OutputItemCode>{ODATA_CRLF}}) {
    Loaded loaded = stations({1, 2, 1, 2});
    ASSERT_TRUE(loaded.process());
    loaded.converter.outputItems = items;
    EXPECT_FALSE(loaded.process());
    EXPECT_EQ(loaded.converter.frameCount, 0);
    EXPECT_EQ(loaded.converter.sensorCount, 0);
    EXPECT_EQ(loaded.converter.eventCount, 0);
    EXPECT_EQ(loaded.converter.recordLayout.recordSize, 0);
  }
}

// Processing says why it failed, so that each caller can say it too.
TEST(Processing, TheOutcomeSaysWhyItFailed) {
  const struct {
    TrackerCode tracker;
    std::vector<OutputItemCode> items;
    std::vector<std::uint32_t> stations;
    OutcomeKind outcome;
  } cases[] = {
      {kOrvanta, {ODATA_POS}, {1, 2, 1, 2}, OutcomeKind::Done},
      {kOrvanta, {ODATA_POS, ODATA_WX_RPOS}, {1, 2}, OutcomeKind::NoRecordLayout},
      {kOrvanta, {ODATA_CRLF}, {1, 2}, OutcomeKind::NoRecordLayout},
      {kOrvanta, {ODATA_POS}, {}, OutcomeKind::NoCompleteFrame},
      {kUnknownTracker, {ODATA_POS}, {1, 2}, OutcomeKind::NoCompleteFrame},
  };
  for (const auto& c : cases) {
    RecordingWriter writer(kOrvanta, c.items);
    for (std::uint32_t station : c.stations) {
      writer.record(at(station));
    }
    Loaded loaded(writer, c.tracker, c.items);
    EXPECT_EQ(loaded.converter.tryProcess(true, true, 100.0f).kind, c.outcome)
        << c.tracker << " " << c.items.size() << " " << c.stations.size();
  }
}

TEST(Processing, TrackersWithoutRecordsNeverProcess) {
  for (TrackerCode tracker : {TrackerCode{5}, kUnknownTracker, TrackerCode{42}}) {
    Loaded loaded = stations({1, 1, 1});
    loaded.converter.trackerCode = tracker;
    EXPECT_FALSE(loaded.process()) << tracker;
  }
}

TEST(Processing, ASecondRunDiscardsTheBuiltFile) {
  for (TrackerCode second : {kOrvanta, TrackerCode{5}}) {
    Loaded loaded = stations({1, 2, 1, 2, 1, 2});
    ASSERT_TRUE(loaded.process());
    ASSERT_TRUE(loaded.converter.buildC3D());
    ASSERT_GT(loaded.converter.in_avail(), 0);
    loaded.converter.trackerCode = second;
    EXPECT_EQ(loaded.process(), second == kOrvanta);
    EXPECT_EQ(loaded.converter.in_avail(), 0);
    EXPECT_TRUE(loaded.converter.outputBytes.empty());
    EXPECT_EQ(loaded.converter.frameCount, second == kOrvanta ? 3 : 0);
  }
}

// One small recording of each tracker: two frames of its sensors with one stylus press.
TEST(Processing, EveryTrackerCode) {
  const struct {
    TrackerCode tracker;
    std::vector<OutputItemCode> items;
    std::vector<std::uint32_t> stations;
    float angle;
    bool degrees;
    std::vector<std::uint32_t> sensors;
  } cases[] = {
      {kOrvanta, {ODATA_POS, ODATA_ORI, ODATA_STYLUS}, {16, 1}, 100.0f, true, {1, 16}},
      {kDunmere, {ODATA_POS, ODATA_ORI_EP, ODATA_STYLUS}, {1, 2}, 1.0f, false, {1, 2}},
      {kHesko, {ODATA_POS, ODATA_DIRCOS, ODATA_STYLUS}, {12, 3}, 100.0f, false, {3, 12}},
      {kTallowmir, {ODATA_ORI, ODATA_STYLUS}, {4}, -100.0f, false, {4}},
      {kDunmereW, {ODATA_POS_EP, ODATA_QTRN, ODATA_STYLUS}, {2, 3, 4}, 100.0f, false, {2, 3, 4}},
      {kWendrix, {ODATA_POS, ODATA_ORI, ODATA_WX_STYLUS}, {1, 4}, 45.0f, true, {1, 4}},
      {kWendrix3, {ODATA_POS, ODATA_ORI, ODATA_WX_STYLUS}, {3}, 0.5f, false, {3}},
  };
  for (const auto& c : cases) {
    RecordingWriter writer(c.tracker, c.items);
    for (int frame = 0; frame < 2; ++frame) {
      for (std::uint32_t station : c.stations) {
        writer.record(withStylus(withAngles(at(station), c.angle, 0, 0), frame));
      }
    }
    Loaded loaded(writer, c.tracker, c.items);
    ASSERT_TRUE(loaded.process(60.0f)) << c.tracker;
    EXPECT_EQ(loaded.converter.sensorNumbers, c.sensors) << c.tracker;
    EXPECT_EQ(loaded.converter.frameCount, 2) << c.tracker;
    // Every sensor's button is pressed once.
    EXPECT_EQ(loaded.converter.eventCount, static_cast<std::int32_t>(c.stations.size()))
        << c.tracker;
    EXPECT_EQ(loaded.converter.anglesInDegrees, c.degrees) << c.tracker;
  }

  const std::vector<OutputItemCode> hubItems = {ODATA_POS, ODATA_ORI};
  RecordingWriter hub(kHubTracker, hubItems);
  hub.hubRecord(2, 0, {withAngles(at(0), 200, 0, 0), at(1), at(2)});
  hub.hubRecord(2, 1, {at(0), at(1), at(2)});
  Loaded loaded(hub, kHubTracker, hubItems);
  ASSERT_TRUE(loaded.process(120.0f));
  EXPECT_EQ(loaded.converter.sensorNumbers, (std::vector<std::uint32_t>{3, 6, 9}));
  EXPECT_EQ(loaded.converter.frameCount, 2);
  EXPECT_EQ(loaded.converter.eventSources, std::vector<std::int32_t>{2});
  EXPECT_TRUE(loaded.converter.anglesInDegrees);
}

}  // namespace
}  // namespace vantrel
