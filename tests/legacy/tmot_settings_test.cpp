#include "conversion/legacy/tmot_settings.h"

#include <gtest/gtest.h>

#include "recording_writer/recording_writer.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::at;

// A converter in a recognisable state, to see that a rejected file leaves it alone.
struct Untouched {
  std::vector<std::uint8_t> previous = std::vector<std::uint8_t>(10, 1);
  C3DStream converter;
  Untouched() {
    converter.loadStream(previous.data(), 10);
    converter.trackerCode = kTallowmir;
    converter.outputItems = {ODATA_ORI};
    converter.frameRate = 33.0f;
  }
  bool stillPrevious() const {
    return converter.streamBytes == previous.data() && converter.streamLength == 10 &&
           converter.trackerCode == kTallowmir &&
           converter.outputItems == std::vector<OutputItemCode>{ODATA_ORI} &&
           converter.frameRate == 33.0f;
  }
};

TEST(TmotSettings, LoadTheStoredSettingsOrLeaveTheConverterAlone) {
  const auto file = wrapTmot({.tracker = kHubTracker, .items = {ODATA_POS, ODATA_QTRN}},
                             std::vector<std::uint8_t>(96, 0xAB));
  C3DStream converter;
  ASSERT_TRUE(readTmotSettings(converter, file.data(), file.size()));
  EXPECT_EQ(converter.streamBytes, file.data() + file.size() - 96);
  EXPECT_EQ(converter.streamLength, 96u);
  EXPECT_EQ(converter.trackerCode, kHubTracker);
  EXPECT_EQ(converter.outputItems, (std::vector<OutputItemCode>{ODATA_POS, ODATA_QTRN}));
  EXPECT_EQ(converter.frameRate, 120.0f);
  EXPECT_TRUE(converter.inchUnits);
  EXPECT_TRUE(converter.anglesInDegrees);

  Untouched state;
  EXPECT_FALSE(readTmotSettings(state.converter, file.data(), file.size() - 1));
  EXPECT_TRUE(state.stillPrevious());
}

TEST(TmotSettings, OpeningProcessesUnderTheStoredSettings) {
  RecordingWriter writer(kOrvanta, {ODATA_POS, ODATA_ORI, ODATA_CRLF});
  for (int i = 0; i < 4; ++i) {
    writer.record(at(1)).record(at(2));
  }
  const auto file = wrapTmot({.tracker = kOrvanta,
                              .items = {ODATA_POS, ODATA_ORI, ODATA_CRLF},
                              .unitFlags = tmot::kMetricFlag,
                              .rateSelector = 3},
                             writer.stream());
  C3DStream converter;
  ASSERT_TRUE(openWithStoredSettings(converter, file.data(), file.size()));
  EXPECT_EQ(converter.sensorCount, 2);
  EXPECT_EQ(converter.frameCount, 4);
  EXPECT_EQ(converter.frameRate, 120.0f);
  EXPECT_FALSE(converter.inchUnits);

  // Without records opening fails, and the settings it read stay loaded.
  const auto empty = wrapTmot({.tracker = kOrvanta, .items = {ODATA_POS}}, {});
  C3DStream opened;
  EXPECT_FALSE(openWithStoredSettings(opened, empty.data(), empty.size()));
  EXPECT_EQ(opened.streamBytes, empty.data() + empty.size());
  EXPECT_EQ(opened.outputItems, std::vector<OutputItemCode>{ODATA_POS});
}

}  // namespace
}  // namespace vantrel
