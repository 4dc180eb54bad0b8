#include "input/detection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "input/processing.h"
#include "input/tmot_reader.h"
#include "recording_writer/detection_corpus.h"
#include "recording_writer/recording_writer.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

// A .tmot recording's stream analysed under the settings it stores, as a front end opens it.
test::Analysing openedStored(const std::vector<std::uint8_t>& file) {
  const std::optional<StoredSettings> stored = readStoredSettings(file.data(), file.size());
  EXPECT_TRUE(stored);
  if (!stored) {
    return {std::vector<std::uint8_t>{}, Settings{}};
  }
  return {std::vector<std::uint8_t>(stored->stream.begin(), stored->stream.end()),
          storedSettingsOf(*stored)};
}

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

// The sample's positions in inches read as well as Euler angles, and its angles as positions in
// centimetres: the two readings are offered, the usual one first, and neither is chosen.
TEST(Detection, TheSampleStreamAndTheEvidence) {
  std::ifstream file(std::string(VANTREL_SAMPLES_DIR) + "/reach.bin", std::ios::binary);
  const std::vector<std::uint8_t> reach((std::istreambuf_iterator<char>(file)), {});
  const Detection detection = detectSettings(reach);
  EXPECT_FALSE(detection.clear);
  ASSERT_GE(detection.proposals.size(), 2u);
  const SettingsProposal& best = detection.proposals.front();
  EXPECT_EQ(proposalText(best), "Orvanta, ODATA_POS ODATA_ORI ODATA_CRLF");
  EXPECT_TRUE(best.anglesInDegrees && best.inchUnits);
  EXPECT_EQ(best.rate, 240.0f);
  EXPECT_TRUE(best.evidence.starts_with(
      "records of 34 bytes, signature and stations of Orvanta; positions, Euler angles, line "
      "ends; 100% of"))
      << best.evidence;
  const SettingsProposal& swapped = detection.proposals[1];
  EXPECT_EQ(proposalText(swapped), "Orvanta, ODATA_ORI ODATA_POS ODATA_CRLF");
  EXPECT_FALSE(swapped.inchUnits);
  EXPECT_TRUE(swapped.centimetresForReach);
  EXPECT_EQ(detection.unknowns.front(),
            "the rate is not in the data: Orvanta's usual 240 Hz is assumed");

  // Given centimetres, the same data fit the two readings in centimetres.
  const Detection metric = detectSettings(
      reach, {.inchUnits = false, .anglesInDegrees = std::nullopt, .rate = std::nullopt});
  ASSERT_GE(metric.proposals.size(), 2u);
  EXPECT_FALSE(metric.proposals[0].inchUnits || metric.proposals[1].inchUnits);
  EXPECT_EQ(std::count_if(metric.unknowns.begin(), metric.unknowns.end(),
                          [](const std::string& u) { return u.find("distance") != u.npos; }),
            0);
}

// A .tmot recording keeps its stored settings; the data only warn where they clearly read
// otherwise: here positions stored as Euler angles beside a quaternion, with which they do not
// turn.
TEST(Detection, StoredSettingsHoldAndClearlyOtherDataWarn) {
  const std::vector<OutputItemCode> written = {ODATA_POS, ODATA_QTRN, ODATA_CRLF};
  RecordingWriter writer(kOrvanta, written);
  for (int frame = 0; frame < 40; ++frame) {
    for (std::uint32_t station = 1; station <= 2; ++station) {
      const auto f = static_cast<float>(frame);
      writer.record(test::turned(test::at(station, 10.0f * static_cast<float>(station), f, 50.0f),
                                 0.3 + 0.05 * frame, 0.2, -0.4 + 0.03 * frame));
    }
  }
  const std::vector<OutputItemCode> stored = {ODATA_ORI, ODATA_QTRN, ODATA_CRLF};
  const std::vector<std::uint8_t> file =
      wrapTmot({.tracker = kOrvanta, .items = stored, .rateSelector = 3}, writer.stream());
  const test::Analysing opened = openedStored(file);
  ASSERT_TRUE(opened.done());
  EXPECT_EQ(opened.analysis().items, stored);
  EXPECT_TRUE(opened.analysis().warnings.empty());
  EXPECT_EQ(otherReading(opened.stream, opened.analysis()),
            "the data read better as Orvanta, ODATA_POS ODATA_QTRN ODATA_CRLF: check the stored "
            "settings");

  std::ifstream walk(std::string(VANTREL_SAMPLES_DIR) + "/walk.tmot", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(walk)), {});
  const test::Analysing sample = openedStored(bytes);
  ASSERT_TRUE(sample.done());
  EXPECT_TRUE(sample.analysis().warnings.empty());
  EXPECT_EQ(otherReading(sample.stream, sample.analysis()), std::nullopt);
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
