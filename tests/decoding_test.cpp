/*
 * Feeds synthetic recordings, built record by record, through the analysis and checks the sensors,
 * frames, angle unit, events, rate and outcome it reports. A stream is written for one tracker and
 * item list, then analysed under settings from given(); a test that makes the two disagree does so
 * to provoke a failure. Event times are completed frames divided by the frame rate, so a test that
 * gives a rate of 1 can read them as frame counts. One test calls decodeRecords directly and fills
 * in by hand what decoding needs beforehand.
 */
#include "input/decoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::Analysing;
using test::at;
using test::given;
using test::stations;
using test::withAngles;
using test::withStylus;
using test::withSync;

const std::vector<OutputItemCode> kPos = {ODATA_POS};
const std::vector<OutputItemCode> kPosOri = {ODATA_POS, ODATA_ORI, ODATA_CRLF};

TEST(Decoding, StreamShorterThanARecordFindsNothing) {
  RecordingWriter writer(kOrvanta, kPosOri);
  writer.record(at(1));
  auto stream = writer.stream();
  // One byte short, the only record is incomplete, so there is nothing to count.
  stream.pop_back();
  const Analysing analysing(stream, given(kOrvanta, kPosOri));
  // What decoding found stays: no sensor, and no angle that says degrees.
  EXPECT_EQ(analysing.analysed.outcome.kind, OutcomeKind::NoCompleteFrame);
  EXPECT_TRUE(analysing.analysis().sensorNumbers.empty());
  EXPECT_FALSE(analysing.analysis().anglesInDegrees);
}

// In each case the frame count equals the number of records of the highest sensor, because that
// record closes a frame. In {2, 1, 2, 1} the opening 2 closes a frame by itself, 1 and 2 close the
// next, and the last 1 closes none: two frames. In the second-to-last case the trailing 1 likewise
// adds nothing to the three frames.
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
    const Analysing analysing(stations(c.records), given(kOrvanta, kPos));
    ASSERT_TRUE(analysing.done());
    EXPECT_EQ(analysing.analysis().sensorNumbers, c.sensors);
    EXPECT_EQ(analysing.analysis().frameCount, c.frames);
  }
}

TEST(Decoding, SkipsRubbishBeforeAndBetweenRecords) {
  RecordingWriter writer(kOrvanta, kPosOri);
  // The rubbish holds whole and half signatures: "QV" is how a record of this tracker begins. The
  // search must therefore give up a false start and still find the real record right behind it, as
  // after "QVQV".
  writer.rubbish("QV\x11junk")
      .record(at(2))
      .rubbish("Q")
      .record(at(1))
      .rubbish("QVQV")
      .record(at(2));
  const Analysing analysing(writer, given(kOrvanta, kPosOri));
  ASSERT_TRUE(analysing.done());
  EXPECT_EQ(analysing.analysis().sensorNumbers, (std::vector<std::uint32_t>{1, 2}));
  // The records come as 2, 1, 2: the first 2 closes one frame, then 1 and 2 close the second.
  EXPECT_EQ(analysing.analysis().frameCount, 2);
}

TEST(Decoding, DegreesWhenAFirstSampleAngleExceedsPi) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    // The first value goes into the second angle of the first record, the later one into the first
    // angle of the second record. A later 170 therefore changes nothing, and an angle other than
    // the first of the three still counts. The comparison is signed, so -170 does not say degrees,
    // and NaN compares false. The float 3.1415927f is slightly above pi in double precision, which
    // makes it the smallest step over the limit tested here, while 3.1415f stays below.
    float first, later;
    bool degrees;
  } cases[] = {
      {90.0f, 0.0f, true},      {1.0f, 170.0f, false},  {3.1415f, 0.0f, false},
      {3.1415927f, 0.0f, true}, {-170.0f, 0.0f, false}, {nan, 0.0f, false},
  };
  for (const auto& c : cases) {
    RecordingWriter writer(kOrvanta, kPosOri);
    writer.record(withAngles(at(1), 0, c.first, 0)).record(withAngles(at(1), c.later, 0, 0));
    const Analysing analysing(writer, given(kOrvanta, kPosOri));
    ASSERT_TRUE(analysing.done());
    EXPECT_EQ(analysing.analysis().anglesInDegrees, c.degrees) << c.first;
  }
}

// Events split into parallel vectors, times[i] belonging to sources[i], so that a test can compare
// either with a plain list. The kind is left out and has its own test below.
struct Events {
  std::vector<float> times;
  std::vector<std::int32_t> sources;
};

Events eventsOf(const Analysis& analysis) {
  Events events;
  for (const Event& event : analysis.events) {
    events.times.push_back(event.time);
    events.sources.push_back(event.source);
  }
  return events;
}

TEST(Decoding, StylusAndSyncChangesBecomeEvents) {
  const struct {
    OutputItemCode field;
    std::vector<std::int32_t> values;
    // Completed frames at each expected event. Sensor 5 is alone, so its record closes a frame
    // before its button or sync value is read, and a change in the record at index i is timed i +
    // 1. In the first case the press at index 2 gives 3 / 50 = 0.06 s and the release at index 5
    // gives 6 / 50 = 0.12 s. A button starts as released, so the leading 7 is already a press; a
    // first sync value is only a starting point and makes no event.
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
    const Analysing analysing(writer, given(kOrvanta, items, 50.0f));
    ASSERT_TRUE(analysing.done());
    const Events events = eventsOf(analysing.analysis());
    // Stops here on a differing count, since the loop below indexes both vectors by the expected
    // size.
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
  const Analysing analysing(writer, given(kOrvanta, items, 1.0f));
  ASSERT_TRUE(analysing.done());
  const Events events = eventsOf(analysing.analysis());
  // A sensor's record closes the frame when it is the last sensor, so sensor 2's readings
  // come one frame later.
  EXPECT_EQ(events.times, (std::vector<float>{1, 3, 4, 4}));
  // Events keep stream order even at equal times: sensor 2's release in frame 3 is read after that
  // frame closes, sensor 1's in frame 4 before that one does, so both are timed 4 and sensor 2
  // comes first.
  EXPECT_EQ(events.sources, (std::vector<std::int32_t>{1, 2, 2, 1}));
}

// The analysis holds each event's kind: a button's events alternate, a press first.
TEST(Decoding, TheAnalysisNamesEachEventsKind) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_STYLUS, ODATA_EXTSYNC};
  RecordingWriter writer(kOrvanta, items);
  // The fourth record changes both button and sync value, which fixes the order within a record:
  // the button's event comes before the sync event. The sync value then stays at 4 and makes no
  // further event.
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
  // Decoding is called without the settings step here, so tracker, items, layout and rate must be
  // in place before the call. The dereference relies on this item list having a layout for the
  // tracker.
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
  // The kinds follow from the sources alone: each further event of the same button flips its
  // state, so three events of source 7 read pressed, released, pressed, while the sync source has
  // a single kind.
  EXPECT_EQ(eventKinds(std::vector<std::int32_t>{7, 7, 7, kSyncEventSource}),
            (std::vector<EventKind>{EventKind::Pressed, EventKind::Released, EventKind::Pressed,
                                    EventKind::SyncChanged}));
}

TEST(Decoding, ShortStylusFieldReadsTheNextTwoBytesButNothingPastTheStream) {
  // The stylus item comes last in the record, so the bytes after its field belong to the next
  // record or lie beyond the stream.
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_WX_STYLUS};
  RecordingWriter writer(kOrvanta, items);
  writer.record(at(1)).record(at(1));
  const Analysing analysing(writer, given(kOrvanta, items, 1.0f));
  ASSERT_TRUE(analysing.done());
  // The first record's word takes in the "QV" of the next record: pressed. The last one's
  // runs past the stream, reads zero: released.
  EXPECT_EQ(eventsOf(analysing.analysis()).times, (std::vector<float>{1.0f, 2.0f}));
}

TEST(Decoding, CharacterStylusDigit) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_WX_STYLUS};
  // '0' + stylus: 0 reads released, -16 writes a space, which counts as pressed.
  for (const auto& [stylus, events] : {std::pair{0, 0u}, {-16, 1u}, {1, 1u}}) {
    RecordingWriter writer(kWendrix3, items);
    // Both records carry the same character, so a pressed one gives a single event and no release.
    // For -16 the character is 48 - 16 = 32, the space.
    writer.record(withStylus(at(2), stylus)).record(withStylus(at(2), stylus));
    const Analysing analysing(writer, given(kWendrix3, items));
    ASSERT_TRUE(analysing.done());
    EXPECT_EQ(analysing.analysis().events.size(), events) << stylus;
  }
}

TEST(Decoding, HubRecordsCarryUpToThreeSensors) {
  const std::vector<OutputItemCode> items;
  RecordingWriter writer(kHubTracker, items);
  for (int i = 0; i < 4; ++i) {
    // The sensor number comes from hub and slot, not from the station given to at(). The numbers
    // expected in these tests fit (hub + 1) * (slot + 1): hub 0 gives 1, 2, 3 and hub 2 gives 3,
    // 6, 9.
    writer.hubRecord(0, 0, {at(0), at(1), at(2)});
  }
  // Hub 1, slot 0 is sensor 2, the same as hub 0's slot 1.
  writer.hubRecord(1, 1, {at(0), std::nullopt, std::nullopt});
  const Analysing analysing(writer, given(kHubTracker, items, 120.0f));
  ASSERT_TRUE(analysing.done());
  EXPECT_EQ(analysing.analysis().sensorNumbers, (std::vector<std::uint32_t>{1, 2, 3}));
  // The last record holds only sensor 2 and never reaches sensor 3, so it starts a fifth frame
  // without completing it.
  EXPECT_EQ(analysing.analysis().frameCount, 4);
  // The stylus source is the hub number.
  EXPECT_EQ(eventsOf(analysing.analysis()).sources, std::vector<std::int32_t>{1});
}

// A record's button is read once, after its slot 0 has moved the frame cursor, even when slot 0
// is empty: then before slots 1 and 2 close the frame.
TEST(Decoding, HubButtonIsReadAfterSlotZeroEvenWhenItIsEmpty) {
  const std::vector<OutputItemCode> items;
  RecordingWriter writer(kHubTracker, items);
  writer.hubRecord(0, 0, {at(0), at(1), at(2)});
  writer.hubRecord(0, 1, {std::nullopt, at(1), at(2)});
  writer.hubRecord(0, 0, {at(0), at(1), at(2)});
  const Analysing analysing(writer, given(kHubTracker, items, 1.0f));
  ASSERT_TRUE(analysing.done());
  EXPECT_EQ(analysing.analysis().frameCount, 3);
  // The press in the second record is read with one frame complete. The release in the third is
  // read once its slot 0 has begun the next frame, with two complete.
  EXPECT_EQ(eventsOf(analysing.analysis()).times, (std::vector<float>{1, 2}));
}

TEST(Decoding, FrameRateAfterProcessing) {
  const struct {
    TrackerCode tracker;
    std::initializer_list<std::uint32_t> stations;
    // For the two character-header trackers the resulting rate is 120 divided by the number of
    // sensors, whatever was given: 120 / 3 = 40, and 120 / 4 = 30 in spite of the 99. The other
    // tracker keeps the given 240.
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
    const Analysing analysing(writer, given(c.tracker, items, c.given));
    ASSERT_TRUE(analysing.done());
    const Analysis& analysis = analysing.analysis();
    EXPECT_EQ(analysis.frameRate, c.rate) << c.tracker;
    // Event times use the rate that processing ends with.
    ASSERT_FALSE(analysis.events.empty());
    // With three sensors the press is read after one completed frame, 1 / 40 = 0.025 s for the
    // first case. A single sensor's record closes its own frame first, hence 2 in those rows.
    EXPECT_FLOAT_EQ(analysis.events[0].time, c.pressFrame / c.rate) << c.tracker;
  }
}

TEST(Decoding, EventTimesAreZeroWithoutAUsableRate) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_STYLUS};
  // The event must survive a rate that cannot be divided by; only its time falls back to zero.
  // Dividing the two completed frames by these rates would give infinity, -0.4 or NaN for three of
  // them.
  for (float rate : {0.0f, -5.0f, std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::quiet_NaN()}) {
    RecordingWriter writer(kOrvanta, items);
    writer.record(withStylus(at(1), 0)).record(withStylus(at(1), 1));
    const Analysing analysing(writer, given(kOrvanta, items, rate));
    ASSERT_TRUE(analysing.done());
    EXPECT_EQ(eventsOf(analysing.analysis()).times, std::vector<float>{0.0f});
  }
}

TEST(Decoding, EventCountDoesNotWrap) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_EXTSYNC};
  RecordingWriter writer(kOrvanta, items);
  // Each record after the first changes the sync value, giving 40000 events, more than the 32767 a
  // signed 16-bit count can hold.
  const int records = 40001;
  for (int i = 0; i < records; ++i) {
    writer.record(withSync(at(1), i));
  }
  const Analysing analysing(writer, given(kOrvanta, items));
  ASSERT_TRUE(analysing.done());
  EXPECT_EQ(analysing.analysis().events.size(), static_cast<std::size_t>(records - 1));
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
    // The stream is written for kOrvanta in every case, even where the settings name the unknown
    // tracker. That case thus fails on the tracker code, and its outcome is the missing frame
    // rather than the missing layout.
    RecordingWriter writer(kOrvanta, c.items);
    for (std::uint32_t station : c.stations) {
      writer.record(at(station));
    }
    const Analysing analysing(writer, given(c.tracker, c.items));
    EXPECT_EQ(analysing.analysed.outcome.kind, c.outcome)
        << c.tracker << " " << c.items.size() << " " << c.stations.size();
  }
}

TEST(Processing, TrackersWithoutRecordsNeverProcess) {
  for (TrackerCode tracker : {TrackerCode{5}, kUnknownTracker, TrackerCode{42}}) {
    EXPECT_FALSE(Analysing(stations({1, 1, 1}), given(tracker, kPos)).done()) << tracker;
  }
}

// One small recording of each tracker: two frames of its sensors with one stylus press.
TEST(Processing, EveryTrackerCode) {
  const struct {
    TrackerCode tracker;
    std::vector<OutputItemCode> items;
    std::vector<std::uint32_t> stations;
    // Large angles say degrees only where the items hold Euler angles: 100 beside direction
    // cosines or a quaternion leaves the flag false, as does -100 because of its sign. Stations
    // listed as {16, 1} or {12, 3} check that sensors come out sorted and that the count is still
    // two frames.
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
        // The frame index doubles as the stylus value: 0 in the first frame, 1 in the second, so
        // each button is pressed once and never released.
        writer.record(withStylus(withAngles(at(station), c.angle, 0, 0), frame));
      }
    }
    const Analysing analysing(writer, given(c.tracker, c.items, 60.0f));
    ASSERT_TRUE(analysing.done()) << c.tracker;
    const Analysis& analysis = analysing.analysis();
    EXPECT_EQ(analysis.sensorNumbers, c.sensors) << c.tracker;
    EXPECT_EQ(analysis.frameCount, 2) << c.tracker;
    // Every sensor's button is pressed once.
    EXPECT_EQ(analysis.events.size(), c.stations.size()) << c.tracker;
    EXPECT_EQ(analysis.anglesInDegrees, c.degrees) << c.tracker;
  }

  const std::vector<OutputItemCode> hubItems = {ODATA_POS, ODATA_ORI};
  RecordingWriter hub(kHubTracker, hubItems);
  // The 200 in the first record's slot 0 is what makes the angles degrees. The button goes from 0
  // to 1 in the second record, which gives the one event, with hub 2 as its source.
  hub.hubRecord(2, 0, {withAngles(at(0), 200, 0, 0), at(1), at(2)});
  hub.hubRecord(2, 1, {at(0), at(1), at(2)});
  const Analysing hubAnalysing(hub, given(kHubTracker, hubItems, 120.0f));
  ASSERT_TRUE(hubAnalysing.done());
  EXPECT_EQ(hubAnalysing.analysis().sensorNumbers, (std::vector<std::uint32_t>{3, 6, 9}));
  EXPECT_EQ(hubAnalysing.analysis().frameCount, 2);
  EXPECT_EQ(eventsOf(hubAnalysing.analysis()).sources, std::vector<std::int32_t>{2});
  EXPECT_TRUE(hubAnalysing.analysis().anglesInDegrees);
}

}  // namespace
}  // namespace vantrel
