#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::at;
using test::expectNoResults;
using test::Loaded;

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

}  // namespace
}  // namespace vantrel
