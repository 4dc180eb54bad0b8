/*
 * Builds synthetic tracker recordings, analyses them under right and wrong settings, and tests
 * which plausibility checks fail and which warnings follow. Most tests take one path: `smooth`
 * makes a sample, `recording` lets a callback alter it and writes the byte stream, and `processed`
 * analyses that stream as a `Reading` describes. It returns the warnings together with the tallies
 * behind them, so a test can tell a quiet check from one that judged nothing. Wrong settings are
 * simulated by writing with one set of items, units or tracker and reading with another. The last
 * tests cover window sampling, reads at the end of the stream, hub stations sharing a number, and
 * warnings left from an earlier run.
 */
#include "input/plausibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "input/detection.h"
#include "input/rate_text.h"
#include "input/record_layout.h"
#include "input/rotation.h"
#include "input/tmot_reader.h"
#include "tests/scratch_folder.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

using Check = PlausibilityCheck;
using Bytes = std::vector<std::uint8_t>;
using Items = std::vector<OutputItemCode>;
using Change = std::function<void(Sample&, int frame)>;

// Both the motion in `smooth` and the default rate of a `Reading` use this value, so speeds come
// out as meant unless a case passes another rate.
constexpr float kRate = 120.0f;
constexpr int kSensors = 3;
// At 120 frames a second this is two seconds, exactly one turn of the phase in `smooth`. With
// three sensors it gives 720 samples.
constexpr int kFrames = 240;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The layout is dereferenced as it comes, so the tracker and items must be a pair that has one.
OrientationForm formOf(TrackerCode tracker, const Items& items) {
  return orientationForm(*recordLayoutFor(tracker, items, nullptr));
}

// A sensor on a smooth path tens of centimetres from the source, turning so that its roll runs
// from 150 to 210 degrees, with its orientation in the form the items carry.
Sample smooth(std::uint32_t station, int frame, OrientationForm form) {
  // One turn takes 240 frames, and each station starts one radian after the one before, so the
  // sensors do not move in step. The fastest motion is about 40 units a second, or 1 m/s when the
  // units are read as inches. That leaves ample room below the 20 m/s limit, even when a test
  // reads the stream at a tracker's own rate instead of kRate.
  const double phase = kTwoPi * frame / kRate / 2 + station;
  // The z value stays at 27 or more for stations up to 3, so a position misread as part of a
  // quaternion or a direction cosine is far too long to pass.
  Sample sample = test::at(station, static_cast<float>(20 * station + 8 * std::cos(phase)),
                           static_cast<float>(5 * std::sin(2 * phase)),
                           static_cast<float>(60 - 10 * station + 3 * std::sin(phase)));
  // The third angle never falls below 150. Taken as radians that is far beyond a full turn of
  // about 6.28, which the case of degrees read as radians depends on.
  const double degrees[3] = {45 * std::sin(phase), 20 * std::cos(phase),
                             180 + 30 * std::sin(phase / 2)};
  // Zero-filled because only direction cosines use all nine values; the other forms leave the rest
  // at 0.
  double values[9] = {};
  switch (form) {
    case OrientationForm::Euler:
      std::copy(std::begin(degrees), std::end(degrees), values);
      break;
    case OrientationForm::DirectionCosines: {
      Matrix m;
      eulerMatrix(degrees, true, m);
      // Stored row by row: element (r, c) of the matrix lands at index 3r + c, so row 1 fills
      // values 3 to 5.
      for (int row = 0; row < 3; ++row) {
        std::copy(m[row], m[row] + 3, values + 3 * row);
      }
      break;
    }
    case OrientationForm::Quaternion:
      // The squares add up to cos² + sin² · (cos² + sin²) = 1 at any phase, so the length is 1
      // without normalising. The fourth value stays 0.
      values[0] = std::cos(phase / 4);
      values[1] = std::sin(phase / 4) * std::cos(phase);
      values[2] = std::sin(phase / 4) * std::sin(phase);
      break;
    case OrientationForm::None:
      break;
  }
  std::transform(std::begin(values), std::end(values), sample.orientation.begin(),
                 [](double v) { return static_cast<float>(v); });
  return sample;
}

// `frames` frames at kRate of stations 1 to kSensors, or to the tracker's last, or of one hub's
// three slots, each sample as `change` makes it.
RecordingWriter recording(TrackerCode tracker, const Items& items, const Change& change = {},
                          int frames = kFrames) {
  // The writer, the orientation form and the samples all derive from the same tracker and items,
  // so a recording is consistent in itself. Tests get a mismatch only by reading it with other
  // settings.
  RecordingWriter writer(tracker, items);
  const OrientationForm form = formOf(tracker, items);
  const auto sample = [&](std::uint32_t station, int frame) {
    // `change` runs on the finished sample, so it can override any field, and it gets the frame
    // number to act on only part of a recording.
    Sample made = smooth(station, frame, form);
    if (change) {
      change(made, frame);
    }
    return made;
  };
  const std::uint32_t sensors = std::min<std::uint32_t>(kSensors, trackerOf(tracker).lastStation);
  for (int frame = 0; frame < frames; ++frame) {
    // A hub's slots count from 0 and share one record per frame, whereas other trackers get one
    // record per station, counted from 1.
    if (tracker == kHubTracker) {
      writer.hubRecord(0, 0, {sample(0, frame), sample(1, frame), sample(2, frame)});
      continue;
    }
    for (std::uint32_t station = 1; station <= sensors; ++station) {
      writer.record(sample(station, frame));
    }
  }
  return writer;
}

// How the stream is read.
struct Reading {
  // The cases fill these fields by position, so their order matters. Leaving `degrees` unset
  // forces no angle unit; only the case that reads degrees as radians sets it.
  TrackerCode tracker;
  Items items;
  float rate = kRate;
  bool inches = true;
  std::optional<bool> degrees = std::nullopt;
};

struct Checked {
  std::vector<std::string> warnings;
  PlausibilityReport report;
};

// Uses EXPECT_TRUE because the fatal ASSERT macros work only in functions that return void. A
// failed analysis is therefore recorded as a test failure, and its results are still read.
Checked processed(const Bytes& stream, const Reading& reading) {
  const test::Analysing analysing(stream, test::given(reading.tracker, reading.items, reading.rate,
                                                      reading.degrees, reading.inches));
  EXPECT_TRUE(analysing.done());
  return {analysing.analysis().warnings, analysing.analysed.checks};
}

// The form's numeric value is the index, so the table must keep the order of the enumerators of
// OrientationForm. The first entry, a position check, serves the form without orientation.
Check orientationCheck(OrientationForm form) {
  constexpr Check kChecks[] = {Check::FinitePosition, Check::OrthonormalDirectionCosines,
                               Check::UnitQuaternion, Check::EulerAngleRange};
  return kChecks[static_cast<int>(form)];
}

std::string sampleFile(const std::string& name) {
  return std::string(VANTREL_SAMPLES_DIR) + "/" + name;
}

TEST(Plausibility, UsualRecordingsOfEveryTrackerPassEveryCheck) {
  std::vector<Reading> readings;
  for (const TrackerEntry& tracker : kTrackers) {
    if (tracker.code != kUnknownTracker) {
      // The samples still move as at kRate while the reading takes the tracker's own rate, which
      // scales the speeds the jump check sees.
      readings.push_back({tracker.code,
                          Items(tracker.defaultItems.begin(), tracker.defaultItems.end()),
                          rateOrZero(tracker.rateText.value_or(""))});
    }
  }
  // The other orientation forms, in records of one sensor and of a hub.
  readings.push_back({kOrvanta, {ODATA_POS, ODATA_QTRN}});
  readings.push_back({kDunmere, {ODATA_POS, ODATA_DIRCOS, ODATA_STYLUS}});
  readings.push_back({kHubTracker, {ODATA_POS, ODATA_QTRN}});
  for (const Reading& reading : readings) {
    SCOPED_TRACE(trackerName(trackerRow(reading.tracker)));
    const Checked checked = processed(recording(reading.tracker, reading.items).stream(), reading);
    EXPECT_EQ(checked.warnings, std::vector<std::string>{});
    // An empty warning list alone would not do: a check warns only when most of its samples fail,
    // so up to half could fail unnoticed. Usual recordings must have no failure at all.
    for (const CheckTally& tally : checked.report.tallies) {
      EXPECT_EQ(tally.failed, 0u);
    }
    const Check orientation = orientationCheck(formOf(reading.tracker, reading.items));
    // Shows that the orientation check really judged enough samples, since a tally of nothing
    // checked and nothing failed would pass the loop above.
    EXPECT_GE(checked.report[orientation].checked, kFewestJudgedSamples);
  }
}

TEST(Plausibility, BundledSamplesPassAndWarnWhenReadWrongly) {
  const Bytes walk = test::readFile(sampleFile("walk.tmot"));
  // The settings come from the file itself, so this also tests that the stored settings suit the
  // stored stream.
  const std::optional<StoredSettings> stored = readStoredSettings(walk.data(), walk.size());
  ASSERT_TRUE(stored);
  const test::Analysing opened(Bytes(stored->stream.begin(), stored->stream.end()),
                               storedSettingsOf(*stored));
  ASSERT_TRUE(opened.done());
  EXPECT_EQ(opened.analysis().warnings, std::vector<std::string>{});
  // Nor do the data read better otherwise.
  EXPECT_EQ(otherReading(opened.stream, opened.analysis()), std::nullopt);

  const Bytes reach = test::readFile(sampleFile("reach.bin"));
  ASSERT_FALSE(reach.empty());
  EXPECT_EQ(processed(reach, {kOrvanta, {ODATA_POS, ODATA_ORI, ODATA_CRLF}}).warnings,
            std::vector<std::string>{});
  // Angles near 180 degrees, read as inches, lie beyond any tracker's reach.
  EXPECT_EQ(processed(reach, {kOrvanta, {ODATA_ORI, ODATA_POS, ODATA_CRLF}}).warnings,
            std::vector<std::string>{"positions lie more than 4 m from the source: check the "
                                     "distance unit, the output items and their order"});
}

TEST(Plausibility, DropoutsAndGarbageRecordsAreNoWrongSetting) {
  const Items items = {ODATA_POS, ODATA_QTRN};
  RecordingWriter writer(kOrvanta, items);
  // Two kinds of garbage: one fails the check for finite positions, while the other is finite but
  // far out of range.
  const Sample noise = test::at(3, kNaN, kNaN, kNaN);
  const Sample far = test::at(3, 3e4f, -2e5f, 1e6f);
  for (int frame = 0; frame < kFrames; ++frame) {
    for (std::uint32_t station = 1; station <= kSensors; ++station) {
      // Station 2 drops out in frames 3, 13, 23 and so on, 24 of the 240, so station 3 follows
      // station 1 there and breaks the turn.
      if (frame % 10 == 3 && station == 2) {
        continue;
      }
      // Station 3 is garbage in 24 frames, taking turns: NaN in frames 7, 27, 47 and the distant
      // position in 17, 37, 57. Of 696 records written only these 24 are bad, well short of most.
      const bool garbage = frame % 10 == 7 && station == 3;
      writer.record(garbage ? (frame % 20 == 7 ? noise : far)
                            : smooth(station, frame, OrientationForm::Quaternion));
    }
    // Stray bytes after every 25th frame, ten times in all, upset the spacing between records.
    if (frame % 25 == 0) {
      writer.rubbish("QV\x7f junk");
    }
  }
  const Checked checked = processed(writer.stream(), {kOrvanta, items});
  EXPECT_EQ(checked.warnings, std::vector<std::string>{});
  // Each of these checks must have counted some failures. Otherwise the absence of warnings could
  // just mean that the disturbances went unseen.
  for (const Check check : {Check::UnitQuaternion, Check::FinitePosition, Check::PositionRange,
                            Check::PositionJump, Check::SensorTurn, Check::RecordSpacing}) {
    EXPECT_GT(checked.report[check].failed, 0u) << static_cast<int>(check);
  }
}

// Resting sensors whose x, about 20 cm, holds '0' and a digit, in reverse order of their
// stations: a character-header tracker finds a record in each of them.
Bytes restingSensorsThatFrameAsCharacters() {
  const Items items = {ODATA_POS, ODATA_ORI, ODATA_CRLF};
  // The bit pattern of 20.0f. Its low 16 bits are zero, so two characters fit there and raise the
  // value by only about 0.025.
  constexpr std::uint32_t kTwentyish = 0x41A00000;
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame < kFrames; ++frame) {
    for (std::uint32_t station = 1; station <= kSensors; ++station) {
      // Station 1 gets '3', station 2 '2' and station 3 '1'. Read by these characters the sensors
      // run 3, 2, 1, which is what makes the check of their turn fail.
      const std::uint32_t digit = '0' + kSensors + 1 - station;
      const auto x = std::bit_cast<float>(kTwentyish | digit << 8 | std::uint32_t{'0'});
      writer.record(test::withAngles(test::at(station, x, 5, 50), 10, 20, 180));
    }
  }
  return writer.stream();
}

TEST(Plausibility, EachWrongSettingGivesItsWarning) {
  const Items usual = {ODATA_POS, ODATA_ORI, ODATA_CRLF};
  // Each stream is written in its true form here; the cases below pair it with a reading that
  // differs in items, unit, rate or tracker.
  const Bytes quaternions = recording(kOrvanta, {ODATA_POS, ODATA_QTRN}).stream();
  const Bytes cosines = recording(kOrvanta, {ODATA_POS, ODATA_DIRCOS}).stream();
  // These records are 34 bytes long: 12 each for position and angles, 2 for the line end and 8
  // ahead of them. Without the angles 22 remain, the two numbers in the warning for angles left
  // out.
  const Bytes angles = recording(kOrvanta, usual).stream();
  // These records are 22 bytes long. Read as 34 bytes, each one runs into the next, so only every
  // second start is found and the warning reports a spacing of 44.
  const Bytes noAngles = recording(kOrvanta, {ODATA_POS, ODATA_CRLF}).stream();
  // Two and a half metres away: in range as centimetres, beyond it as inches.
  const Bytes distant =
      recording(kOrvanta, usual, [](Sample& s, int) { s.position[0] += 250; }).stream();
  // A sync input that has no value yet reads -1, a NaN as a float.
  const Bytes syncFirst =
      recording(kOrvanta, {ODATA_EXTSYNC, ODATA_POS, ODATA_ORI}, [](Sample& s, int) {
        s.sync = -1;
      }).stream();
  // A check that must fail on most samples, with the exact text of its warning. A case may list
  // several, as the one with the wrong tracker does.
  const struct Expected {
    Check check;
    std::string warning;
  } kQuaternions{Check::UnitQuaternion,
                 "orientation values are not unit quaternions: check the output items and their "
                 "order"};
  const struct {
    const char* name;
    // A reference, so the streams above are not copied and must outlive the table. The temporary
    // stream in the last case lives as long as the table, because brace initialisation binds it
    // directly to this member.
    const Bytes& stream;
    Reading reading;
    std::vector<Expected> expected;
  } cases[] = {
      {"quaternion before position",
       quaternions,
       {kOrvanta, {ODATA_QTRN, ODATA_POS}},
       {kQuaternions}},
      {"direction cosines before position",
       cosines,
       {kOrvanta, {ODATA_DIRCOS, ODATA_POS}},
       {{Check::OrthonormalDirectionCosines,
         "orientation values are not direction cosines (rows of unit length at right angles): "
         "check the output items and their order"}}},
      {"angles left out",
       angles,
       {kOrvanta, {ODATA_POS, ODATA_CRLF}},
       {{Check::RecordSpacing,
         "records lie 34 bytes apart, but the output items describe 22: check the tracker and the "
         "output items"}}},
      {"angles too many",
       noAngles,
       {kOrvanta, usual},
       {{Check::RecordSpacing,
         "records lie 44 bytes apart, but the output items describe 34: check the tracker and the "
         "output items"}}},
      {"degrees read as radians",
       angles,
       {kOrvanta, usual, kRate, true, false},
       {{Check::EulerAngleRange,
         "Euler angles exceed a full turn in radians: check the angle unit, the output items and "
         "their order"}}},
      {"centimetres read as inches",
       distant,
       {kOrvanta, usual},
       {{Check::PositionRange,
         "positions lie more than 4 m from the source: check the distance unit, the output items "
         "and their order"}}},
      {"a frame rate a thousand times too high",
       angles,
       {kOrvanta, usual, kRate * 1000},
       {{Check::PositionJump,
         "positions jump faster than 20 m/s from frame to frame: check the frame rate, the "
         "distance unit and the output items"}}},
      {"sync read as a position",
       syncFirst,
       {kOrvanta, {ODATA_POS, ODATA_ORI, ODATA_EXTSYNC}},
       {{Check::FinitePosition,
         "positions are not finite numbers: check the output items and their order"}}},
      {"binary records read as a character-header tracker's",
       restingSensorsThatFrameAsCharacters(),
       {kWendrix, usual},
       {{Check::SensorTurn, "records do not take the sensors in turn: check the tracker"},
        {Check::RecordSpacing,
         "records lie 34 bytes apart, but the output items describe 29: check the tracker and the "
         "output items"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Checked checked = processed(c.stream, c.reading);
    for (const Expected& expected : c.expected) {
      // Tests the tally as well as the text, which ties the warning to the check that should have
      // raised it.
      EXPECT_TRUE(failsMost(checked.report[expected.check]));
      // The warning is searched for rather than compared with the whole list, because one wrong
      // setting may upset several checks and bring other warnings too.
      EXPECT_NE(std::find(checked.warnings.begin(), checked.warnings.end(), expected.warning),
                checked.warnings.end())
          << testing::PrintToString(checked.warnings);
    }
  }
}

TEST(Plausibility, JudgesOnMostOfEnoughSamples) {
  // Most means strictly more than half: 5 of 10 is not enough, but 6 of 10 and 6 of 11 are. Below
  // kFewestJudgedSamples even a tally that failed throughout gives no verdict. The cases of 10
  // also require that minimum to be 10 or less.
  const struct {
    CheckTally tally;
    bool failsMost;
  } cases[] = {
      {{0, 0}, false},
      {{kFewestJudgedSamples - 1, kFewestJudgedSamples - 1}, false},
      {{kFewestJudgedSamples, kFewestJudgedSamples}, true},
      {{10, 5}, false},
      {{10, 6}, true},
      {{11, 6}, true},
      {{4000, 2000}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failsMost(c.tally), c.failsMost) << c.tally.checked << " " << c.tally.failed;
  }
}

TEST(Plausibility, JumpsAreCheckedOnlyAtAFrameRateAboveZero) {
  const Items items = {ODATA_POS, ODATA_QTRN};
  const Bytes stream = recording(kOrvanta, items).stream();
  // The same stream does get its jumps checked at kRate, so the zero counts below come from the
  // rate alone.
  EXPECT_GE(processed(stream, {kOrvanta, items}).report[Check::PositionJump].checked,
            kFewestJudgedSamples);
  // Infinity is above zero but gives no usable time between frames, so it must switch the check
  // off just as NaN, zero and negative rates do.
  for (const float rate : {0.0f, -kRate, kNaN, std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(processed(stream, {kOrvanta, items, rate}).report[Check::PositionJump].checked, 0u)
        << rate;
  }
}

// An hour's recording is checked in windows, not whole, and the windows reach its end: here
// its second half holds quaternions of zero length.
TEST(Plausibility, LongRecordingsAreCheckedInWindowsSpreadToTheirEnd) {
  // With three sensors this makes 60000 records.
  constexpr int kLongFrames = 20000;
  const Items items = {ODATA_POS, ODATA_QTRN};
  const Bytes stream = recording(
                           kOrvanta, items,
                           [](Sample& s, int frame) {
                             if (frame >= kLongFrames / 2) {
                               // Sets all orientation values to zero, so the quaternion's length
                               // is 0 instead of 1.
                               s.orientation = {};
                             }
                           },
                           kLongFrames)
                           .stream();
  const CheckTally tally = processed(stream, {kOrvanta, items}).report[Check::UnitQuaternion];
  // At most every window is full. The lower bound makes sure that a fair share of the windows'
  // records was judged.
  EXPECT_LE(tally.checked, kSampledWindows * kWindowRecords);
  EXPECT_GE(tally.checked, kSampledWindows * kWindowRecords / 2);
  // The share of failures shows where the windows lie: near 0 if they kept to the start, near 1 if
  // they kept to the end, and about one half only when they spread evenly over both. The cast
  // avoids integer division.
  EXPECT_NEAR(static_cast<double>(tally.failed) / tally.checked, 0.5, 0.05);
}

// With a quaternion and Euler angles in one list the orientation read is the quaternion's
// length from the angles' place on: it reaches past each record, and past the last one bytes
// past the stream read as 0, never as what lies beyond.
TEST(Plausibility, OrientationReadsStopAtTheStreamsEnd) {
  const Items items = {ODATA_POS, ODATA_QTRN, ODATA_ORI};
  // 0.6² + 0.8² = 1, so the values form a unit quaternion although the angles' field holds only
  // three of its four numbers.
  const Bytes stream = recording(kOrvanta, items, [](Sample& s, int) {
                         s.orientation = {0.6f, 0.8f};
                       }).stream();
  const test::Analysing analysing(stream, test::given(kOrvanta, items));
  ASSERT_TRUE(analysing.done());
  Bytes beyond = stream;
  // Four bytes of 0xFF make a NaN as a float, and four is just what the last quaternion lacks, 16
  // bytes against the field's 12. The span below leaves them out, but they are real memory:
  // reading them would spoil the last sample and show up as a failure.
  beyond.insert(beyond.end(), 4, 0xFF);
  const PlausibilityReport report =
      checkPlausibility(std::span(beyond).first(stream.size()), analysing.analysis());
  // All 720 samples must be counted, which proves that the last record was judged and not skipped.
  EXPECT_EQ(report[Check::UnitQuaternion].checked, static_cast<std::uint32_t>(kFrames * kSensors));
  EXPECT_EQ(report[Check::UnitQuaternion].failed, 0u);
}

// Hub records whose (hub + 1) x (station + 1) coincide: the warning names every station that a
// shared number stands for, wherever in the stream they meet.
TEST(Plausibility, HubStationsThatShareASensorNumberAreNamed) {
  // A hub and one station, which the records carry in the slot of its number.
  using Station = std::pair<std::uint32_t, std::uint32_t>;
  // The number is (hub + 1) x (station + 1): hub 1 station 2 gives 2 x 3 = 6, and so does hub 5
  // station 0 with 6 x 1. The expected texts go up by sensor number, then by hub, whatever order
  // the records came in, and name three numbers before counting the rest.
  const std::string shared =
      "stations of different hubs share a sensor number, and their samples merge into one "
      "sensor: ";
  const struct {
    std::vector<Station> records;
    // Empty when no warning is expected.
    std::string warning;
  } cases[] = {
      {{{0, 0}, {0, 1}, {0, 2}, {1, 0}},
       shared + "sensor 2 is hub 0 station 1 and hub 1 station 0"},
      {{{1, 2}, {2, 1}, {5, 0}, {0, 2}, {2, 0}},
       shared + "sensor 3 is hub 0 station 2 and hub 2 station 0; sensor 6 is hub 1 station 2, "
                "hub 2 station 1 and hub 5 station 0"},
      {{{0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 1}, {3, 0}, {1, 2}, {5, 0}},
       shared + "sensor 2 is hub 0 station 1 and hub 1 station 0; sensor 3 is hub 0 station 2 and "
                "hub 2 station 0; sensor 4 is hub 1 station 1 and hub 3 station 0; and 1 more"},
      // Hub 1's stations 1 and 2 give 4 and 6, which no station of hub 0 gives.
      {{{0, 0}, {1, 1}, {1, 2}}, ""},
  };
  const Items items = {ODATA_POS};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    RecordingWriter writer(kHubTracker, items);
    // A long stream whose stations meet only at its very end, past the sampled windows' reach.
    for (int i = 0; i < 20000; ++i) {
      // Hub 0 station 0 gives sensor number 1, which no other pair can give, so this filler adds
      // no clash of its own.
      writer.hubRecord(0, 0, {test::at(0), std::nullopt, std::nullopt});
    }
    for (const auto& [hub, station] : c.records) {
      // One record per pair with the other two slots empty. The station is the index of its slot,
      // so it must be below 3.
      std::array<std::optional<Sample>, 3> slots;
      slots[station] = test::at(station);
      writer.hubRecord(hub, 0, slots);
    }
    const test::Analysing analysing(writer, test::given(kHubTracker, items, kRate));
    ASSERT_TRUE(analysing.done());
    EXPECT_EQ(analysing.analysis().warnings,
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
  }
}

TEST(Plausibility, ProcessingCarriesTheWarningsOnlyWhenItSucceeds) {
  const Bytes stream = recording(kOrvanta, {ODATA_POS, ODATA_QTRN}).stream();
  // The items are in the wrong order on purpose, so that the first run succeeds with exactly one
  // warning.
  test::Loaded loaded(kOrvanta, {ODATA_QTRN, ODATA_POS}, stream);
  C3DStream& converter = loaded.converter;
  ASSERT_TRUE(loaded.process());
  ASSERT_EQ(converter.warnings.size(), 1u);
  EXPECT_EQ(converter.analysis().warnings, converter.warnings);

  // Returning false from the progress callback makes processing fail. The warning of the run
  // before must then be gone and not linger beside a failed result.
  converter.progress = [](double) { return false; };
  EXPECT_FALSE(loaded.process());
  EXPECT_EQ(converter.warnings, std::vector<std::string>{});
  // Cleared so that the next failure comes from the tracker and not from the callback.
  converter.progress = {};

  converter.trackerCode = kHesko;
  EXPECT_FALSE(loaded.process());
  EXPECT_EQ(converter.warnings, std::vector<std::string>{});

  // Back to the right tracker, now with the items in their written order: a run that succeeds on
  // matching settings leaves the list empty.
  converter.trackerCode = kOrvanta;
  converter.outputItems = {ODATA_POS, ODATA_QTRN};
  ASSERT_TRUE(loaded.process());
  EXPECT_EQ(converter.warnings, std::vector<std::string>{});
}

}  // namespace
}  // namespace vantrel
