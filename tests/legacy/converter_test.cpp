/*
 * Follows the state of a C3DStream through loading, processing, building and processing again. The
 * settings, such as tracker, item list, rate and units, are kept apart from the results, such as
 * counts, layout and built bytes. A load resets both, except for a forced angle unit, while a new
 * or failed run clears the earlier results. The tests therefore fill a converter with results
 * first, so that an empty one afterwards proves the clearing.
 */
#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::at;
using test::expectNoResults;
using test::Loaded;
using test::stations;
using test::withAngles;

const std::vector<OutputItemCode> kPos = {ODATA_POS};
const std::vector<OutputItemCode> kPosOri = {ODATA_POS, ODATA_ORI, ODATA_CRLF};

TEST(Converter, StartsEmpty) {
  C3DStream converter;
  EXPECT_EQ(converter.trackerCode, kUnknownTracker);
  EXPECT_EQ(converter.frameRate, 0.0f);
  EXPECT_TRUE(converter.anglesInDegrees);
  EXPECT_TRUE(converter.inchUnits);
  EXPECT_EQ(converter.streamBytes, nullptr);
  EXPECT_EQ(converter.streamLength, 0u);
  EXPECT_TRUE(converter.outputItems.empty());
  expectNoResults(converter);
}

// A converter after processing and a build, holding every kind of result.
struct Built : Loaded {
  // Both unit flags go in as false, the opposite of a new converter, so that a later true shows a
  // reset or a newly passed flag. The stylus value is set on the first record of station 1 only,
  // and the last check makes sure that there are events to clear.
  Built()
      : Loaded(RecordingWriter(kOrvanta, {ODATA_POS, ODATA_STYLUS})
                   .record(test::withStylus(at(1), 1))
                   .record(at(2))
                   .record(at(1)),
               kOrvanta, {ODATA_POS, ODATA_STYLUS}) {
    EXPECT_TRUE(process(60.0f, false, false));
    EXPECT_TRUE(converter.buildC3D());
    EXPECT_GT(converter.eventCount, 0);
  }
};

TEST(Converter, LoadStreamDiscardsEverything) {
  Built built;
  C3DStream& c = built.converter;
  c.loadStream(nullptr, 0);
  EXPECT_EQ(c.streamBytes, nullptr);
  EXPECT_EQ(c.streamLength, 0u);
  EXPECT_EQ(c.trackerCode, kUnknownTracker);
  EXPECT_TRUE(c.outputItems.empty());
  EXPECT_EQ(c.frameRate, 0.0f);
  EXPECT_TRUE(c.anglesInDegrees);
  EXPECT_TRUE(c.inchUnits);
  expectNoResults(c);
}

// The results go although stream, tracker and items stay, so the recording can be processed again
// without another load.
TEST(Converter, BeginProcessingKeepsTheSettingsAndTakesTheCallersFlags) {
  Built built;
  C3DStream& c = built.converter;
  const std::uint8_t* stream = c.streamBytes;
  c.beginProcessing(true, true, 60.0f);
  EXPECT_EQ(c.streamBytes, stream);
  EXPECT_EQ(c.streamLength, built.bytes.size());
  EXPECT_EQ(c.trackerCode, 0);
  EXPECT_EQ(c.outputItems, (std::vector<OutputItemCode>{ODATA_POS, ODATA_STYLUS}));
  EXPECT_EQ(c.frameRate, 60.0f);
  EXPECT_TRUE(c.anglesInDegrees);
  EXPECT_TRUE(c.inchUnits);
  expectNoResults(c);
}

TEST(Decoding, AForcedAngleUnitOverridesTheFlagAndTheFirstSamples) {
  RecordingWriter writer(kOrvanta, kPosOri);
  // 90 is far beyond a half turn in radians, so the sample itself speaks for degrees, and a forced
  // false has to win against it.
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
  // The loop ended with true forced, and that value must outlive the load.
  EXPECT_EQ(degreesSeen.converter.forcedAnglesInDegrees, std::optional<bool>(true));
}

TEST(Processing, FailsOnListsItCannotUseAndClearsEverything) {
  for (const auto& items : {std::vector<OutputItemCode>{ODATA_POS, ODATA_WX_RPOS},
                            std::vector<OutputItemCode>{ODATA_CRLF}}) {
    Loaded loaded(stations({1, 2, 1, 2}), kOrvanta, kPos);
    // A good run comes first, so the zeros below come from the failed run and not from a fresh
    // converter.
    ASSERT_TRUE(loaded.process());
    loaded.converter.outputItems = items;
    EXPECT_FALSE(loaded.process());
    EXPECT_EQ(loaded.converter.frameCount, 0);
    EXPECT_EQ(loaded.converter.sensorCount, 0);
    EXPECT_EQ(loaded.converter.eventCount, 0);
    EXPECT_EQ(loaded.converter.recordLayout.recordSize, 0);
  }
}

TEST(Processing, ASecondRunDiscardsTheBuiltFile) {
  // One second run that succeeds and one with a tracker code that processing refuses. Both must
  // drop the built file, so a caller has to build again after each run. The six records, 1 and 2
  // in turn, make three frames when the run succeeds and none when it fails.
  for (TrackerCode second : {kOrvanta, TrackerCode{5}}) {
    Loaded loaded(stations({1, 2, 1, 2, 1, 2}), kOrvanta, kPos);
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

}  // namespace
}  // namespace vantrel
