#include "input/detection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "conversion/tmot_settings.h"
#include "recording_writer/detection_corpus.h"
#include "recording_writer/recording_writer.h"

namespace vantrel {
namespace {

// A sample of the corpus that the benchmark measures whole: every tracker and item list, a few
// motions each. A clear proposal is never wrong, and the right settings are always among the
// first three; what cannot be told apart is a record of one item of three values, positions
// or angles alike, a button of a single sensor, which may as well be the sync input, and angles
// within half a turn, which are radians or a few degrees alike.
TEST(Detection, TellsTheSettingsOfEveryTrackerAndItemList) {
  const std::vector<CorpusRecording> corpus = detectionCorpus(3, 300);
  const std::vector<DetectionTally> tallies = measureDetection(corpus);
  ASSERT_EQ(tallies.size(), static_cast<std::size_t>(kTrackerCount - 1));
  for (const DetectionTally& t : tallies) {
    SCOPED_TRACE(detectionTable(tallies));
    EXPECT_EQ(t.confidentWrong, 0) << trackerOf(t.tracker).name;
    EXPECT_EQ(t.firstRight, t.toldApart) << trackerOf(t.tracker).name;
    EXPECT_EQ(t.amongThree, t.recordings) << trackerOf(t.tracker).name;
  }
}

TEST(Detection, TheSampleStreamAndTheEvidence) {
  std::ifstream file(std::string(VANTREL_SAMPLES_DIR) + "/reach.bin", std::ios::binary);
  const std::vector<std::uint8_t> reach((std::istreambuf_iterator<char>(file)), {});
  const Detection detection = detectSettings(reach);
  ASSERT_TRUE(detection.clear);
  const SettingsProposal& best = detection.proposals.front();
  EXPECT_EQ(proposalText(best), "Orvanta, ODATA_POS ODATA_ORI ODATA_CRLF");
  EXPECT_TRUE(best.anglesInDegrees);
  EXPECT_EQ(best.rate, 240.0f);
  EXPECT_TRUE(best.evidence.starts_with(
      "records of 34 bytes, signature and stations of Orvanta; positions, Euler angles, line "
      "ends; 100% of"))
      << best.evidence;
  EXPECT_EQ(detection.unknowns.front(),
            "the rate is not in the data: Orvanta's usual 240 Hz is assumed");
}

// A .tmot recording keeps its stored settings; the data only warn where they clearly read
// otherwise: here a flag that every sensor of a frame shares, stored as a stylus button.
TEST(Detection, StoredSettingsHoldAndClearlyOtherDataWarn) {
  const std::vector<OutputItemCode> stored = {ODATA_POS, ODATA_ORI, ODATA_STYLUS, ODATA_CRLF};
  RecordingWriter writer(kOrvanta, stored);
  for (int frame = 0; frame < 40; ++frame) {
    for (std::uint32_t station = 1; station <= 2; ++station) {
      Sample sample;
      sample.station = station;
      const auto f = static_cast<float>(frame);
      sample.position = {10.0f * static_cast<float>(station), f, 50.0f};
      sample.orientation = {90.0f, 2.0f * f, 170.0f};
      sample.stylus = frame / 10 % 2;
      writer.record(sample);
    }
  }
  const std::vector<std::uint8_t> file =
      wrapTmot({.tracker = kOrvanta, .items = stored, .rateSelector = 3}, writer.stream());
  C3DStream converter;
  ASSERT_TRUE(openWithStoredSettings(converter, file.data(), file.size()));
  EXPECT_EQ(converter.outputItems, stored);
  EXPECT_EQ(converter.warnings,
            (std::vector<std::string>{"the data read better as Orvanta, ODATA_POS ODATA_ORI "
                                      "ODATA_EXTSYNC ODATA_CRLF: check the stored settings"}));

  std::ifstream walk(std::string(VANTREL_SAMPLES_DIR) + "/walk.tmot", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(walk)), {});
  ASSERT_TRUE(openWithStoredSettings(converter, bytes.data(), bytes.size()));
  EXPECT_TRUE(converter.warnings.empty());
}

// Bytes that hold no records give no proposal, however long.
TEST(Detection, NoRecordsNoProposal) {
  std::mt19937 bits(2026);
  for (const std::size_t length :
       {std::size_t{0}, std::size_t{3}, std::size_t{5000}, std::size_t{3} << 20}) {
    std::vector<std::uint8_t> noise(length);
    for (std::uint8_t& byte : noise) {
      byte = static_cast<std::uint8_t>(bits());
    }
    const Detection detection = detectSettings(noise);
    EXPECT_FALSE(detection.clear) << length;
    for (const SettingsProposal& proposal : detection.proposals) {
      EXPECT_LT(proposal.score, 0.8) << length << ": " << proposal.evidence;
    }
  }
}

}  // namespace
}  // namespace vantrel
