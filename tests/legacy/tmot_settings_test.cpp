/*
 * Wraps streams in TMOT files with chosen settings and checks what the converter holds after
 * reading them. Reading the settings alone loads the stream and its settings without looking for
 * records; opening also processes the stream under them. The two differ on failure: a file whose
 * settings cannot be read changes nothing, while a failed processing leaves the new settings
 * loaded. The converter points into the file's bytes instead of copying them, so those must
 * outlive it.
 */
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
  // Compares the address of the stream, not its contents, so loading an equal copy would count as
  // a change too.
  bool stillPrevious() const {
    return converter.streamBytes == previous.data() && converter.streamLength == 10 &&
           converter.trackerCode == kTallowmir &&
           converter.outputItems == std::vector<OutputItemCode>{ODATA_ORI} &&
           converter.frameRate == 33.0f;
  }
};

TEST(TmotSettings, LoadTheStoredSettingsOrLeaveTheConverterAlone) {
  // The 96 bytes are no real records, which is enough here because reading the settings does not
  // process them. Rate and units are left at wrapTmot's defaults, which read back as 120 Hz,
  // inches and degrees.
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
  // One byte short, the stream would have 95 bytes instead of 96, and the whole file is refused.
  EXPECT_FALSE(readTmotSettings(state.converter, file.data(), file.size() - 1));
  EXPECT_TRUE(state.stillPrevious());
}

TEST(TmotSettings, OpeningProcessesUnderTheStoredSettings) {
  RecordingWriter writer(kOrvanta, {ODATA_POS, ODATA_ORI, ODATA_CRLF});
  // Eight records in turn from sensors 1 and 2 make four frames of two sensors.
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
  // With an empty stream the loaded pointer is the end of the file's bytes: valid to compare, not
  // to read.
  EXPECT_EQ(opened.streamBytes, empty.data() + empty.size());
  EXPECT_EQ(opened.outputItems, std::vector<OutputItemCode>{ODATA_POS});
}

// The converter carries the warning the front ends give when the data read better under other
// settings than the stored ones.
TEST(TmotSettings, OpeningWarnsWhenTheDataReadBetterOtherwise) {
  const std::vector<OutputItemCode> written = {ODATA_POS, ODATA_QTRN, ODATA_CRLF};
  RecordingWriter writer(kOrvanta, written);
  for (int frame = 0; frame < 40; ++frame) {
    for (std::uint32_t station = 1; station <= 2; ++station) {
      const auto f = static_cast<float>(frame);
      writer.record(test::turned(at(station, 10.0f * static_cast<float>(station), f, 50.0f),
                                 0.3 + 0.05 * frame, 0.2, -0.4 + 0.03 * frame));
    }
  }
  // Only the first item differs from the written list, so the positions, such as 10, 39, 50 for
  // station 1 in the last frame, are read as angles beside quaternions that do not match them.
  const std::vector<OutputItemCode> stored = {ODATA_ORI, ODATA_QTRN, ODATA_CRLF};
  const auto file =
      wrapTmot({.tracker = kOrvanta, .items = stored, .rateSelector = 3}, writer.stream());
  C3DStream converter;
  ASSERT_TRUE(openWithStoredSettings(converter, file.data(), file.size()));
  // The better reading is only reported: opening still succeeds and the stored items stay in
  // force.
  EXPECT_EQ(converter.outputItems, stored);
  EXPECT_EQ(converter.warnings,
            (std::vector<std::string>{"the data read better as Orvanta, ODATA_POS ODATA_QTRN "
                                      "ODATA_CRLF: check the stored settings"}));
}

}  // namespace
}  // namespace vantrel
