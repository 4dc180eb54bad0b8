/*
 * Checks how settings are read from a file that wraps a raw stream, on files built by wrapTmot or
 * by hand and then altered in place. The settings length is at 28 and the settings start at 32,
 * followed by a 4-byte payload length and the payload. Byte 32 counts the output lists and byte 33
 * is the tracker code. The lists, 80 bytes each, end where the settings end, but tracker 6 has its
 * list at 52. The last test carries a file on through the analysis.
 */
#include "input/tmot_reader.h"

#include <gtest/gtest.h>

#include "input/processing.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::at;

std::vector<std::uint8_t> tmotFile(TmotSettings settings, std::size_t payload = 0) {
  return wrapTmot(settings, std::vector<std::uint8_t>(payload, 0xAB));
}

void storeWord(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
  // checkedAt throws when the four bytes do not all lie in the file, so a wrong offset fails the
  // test without writing past the buffer.
  storeU32(test::checkedAt(file, at, 4), value);
}

// The stream in the result points into `file`, which must outlive it and keep its size while the
// result is in use.
std::optional<StoredSettings> stored(const std::vector<std::uint8_t>& file) {
  return readStoredSettings(file.data(), file.size());
}

TEST(TmotReader, FramingMustMatchTheFileSize) {
  auto file = tmotFile({.tracker = 0, .items = {ODATA_POS}, .settingsLength = 300}, 1000);
  ASSERT_EQ(file.size(), 1336u);
  const std::optional<StoredSettings> settings = stored(file);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->stream.data(), file.data() + 336);
  EXPECT_EQ(settings->stream.size(), 1000u);

  // Both sizes are worked out before the loop starts, so the file is first 1335 bytes long and
  // then 1337.
  for (std::size_t size : {file.size() - 1, file.size() + 1}) {
    file.resize(size, 0);
    EXPECT_FALSE(stored(file)) << size;
  }
}

TEST(TmotReader, EmptyPayloadIsAcceptedButDoesNotProcess) {
  const auto file = tmotFile({.tracker = 0, .items = {ODATA_POS}});
  const std::optional<StoredSettings> settings = stored(file);
  ASSERT_TRUE(settings);
  EXPECT_TRUE(settings->stream.empty());
  EXPECT_EQ(settings->items, std::vector<OutputItemCode>{ODATA_POS});
  EXPECT_EQ(analyse(settings->stream, storedSettingsOf(*settings)).outcome.kind,
            OutcomeKind::NoCompleteFrame);
}

TEST(TmotReader, RejectsFilesWhoseSettingsLieOutsideTheFile) {
  std::vector<std::vector<std::uint8_t>> files;
  // Shorter than its settings length says, and shorter than the length field itself.
  auto shortFile = tmotFile({.tracker = 0, .items = {ODATA_POS}, .settingsLength = 300});
  shortFile.resize(300);
  files.push_back(shortFile);
  files.push_back(std::vector<std::uint8_t>(31, 0));
  // A settings block too short for the rate selector, for a long and a short selector.
  for (std::uint8_t tracker : {kOrvanta, kHesko}) {
    // The file has 96 bytes and its lengths agree, but the rate selectors lie at 96 and 108,
    // beyond its end.
    std::vector<std::uint8_t> tiny(36 + 60, 0);
    storeWord(tiny, 28, 60);
    tiny[33] = tracker;
    files.push_back(tiny);
  }
  // A first output list that would start before the file.
  auto manyLists = tmotFile({.tracker = 0, .items = {ODATA_POS}, .settingsLength = 120});
  // Three lists take 240 bytes, and 32 + 120 - 240 is below zero.
  manyLists[32] = 3;
  files.push_back(manyLists);
  // No output lists: the list read starts at the payload length and runs past the file's end.
  std::vector<std::uint8_t> openList(36 + 80, 0);
  // The list would start at 32 + 80 = 112, where 4 bytes are left for its 80.
  storeWord(openList, 28, 80);
  files.push_back(openList);
  // A tracker code 6 list running past the end of the file.
  std::vector<std::uint8_t> hub(36 + 80, 0);
  storeWord(hub, 28, 80);
  hub[33] = 6;
  // Fills the settings from 52 on with items and no end entry. The last word stays 0: it is the
  // payload length, which must agree with the file size so that the list alone is at fault.
  for (std::size_t i = 52; i < hub.size() - 4; i += 4) {
    storeWord(hub, i, ODATA_POS);
  }
  files.push_back(hub);

  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_FALSE(stored(files[i])) << i;
  }
}

TEST(TmotReader, HubTrackerTakesItsListAndFixedRate) {
  const auto file = tmotFile({.tracker = 6, .items = {ODATA_POS, ODATA_QTRN}});
  // The end entry lies where other trackers keep their unit flags, which it would mark metric.
  ASSERT_EQ(file[60], 0xFF);
  const std::optional<StoredSettings> settings = stored(file);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->trackerCode, 6);
  EXPECT_EQ(settings->items, (std::vector<OutputItemCode>{ODATA_POS, ODATA_QTRN}));
  EXPECT_EQ(settings->frameRate, 120.0f);
  EXPECT_TRUE(settings->inchUnits);
}

TEST(TmotReader, FrameRateFromTrackerAndSelector) {
  // A selector's meaning depends on the tracker: 3 is 120 Hz for tracker 0 but 60 Hz for tracker
  // 1. Codes 5, 7, 8 and 200 give a rate of 0, and the file is still accepted.
  const struct {
    std::uint8_t tracker;
    std::uint32_t selector;
    float rate;
  } cases[] = {
      {0, 3, 120.0f}, {0, 2, 60.0f}, {0, 0, 240.0f}, {0, 1, 240.0f}, {1, 3, 60.0f},
      {2, 4, 94.0f},  {2, 0, 47.0f}, {3, 4, 75.0f},  {4, 4, 188.0f}, {4, 3, 94.0f},
      {7, 4, 0.0f},   {8, 0, 0.0f},  {5, 2, 0.0f},   {200, 3, 0.0f},
  };
  for (const auto& c : cases) {
    const auto file =
        tmotFile({.tracker = c.tracker, .items = {ODATA_POS}, .rateSelector = c.selector});
    const std::optional<StoredSettings> settings = stored(file);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->frameRate, c.rate) << int{c.tracker} << " " << c.selector;
    EXPECT_EQ(settings->trackerCode, c.tracker);
  }
}

// Reader and writer share the choice of selector, so the file offsets are checked here.
TEST(TmotReader, EachTrackerReadsItsOwnRateSelector) {
  for (const auto& [tracker, rate] :
       {std::pair<std::uint8_t, float>{0, 120.0f}, {2, 94.0f}, {4, 188.0f}}) {
    auto file = tmotFile({.tracker = tracker, .items = {ODATA_POS}});
    // Both places hold a selector, so the rate tells which was read: tracker 0 takes the 3 at 108,
    // trackers 2 and 4 the 4 at 96.
    storeWord(file, 96, 4);
    storeWord(file, 108, 3);
    const std::optional<StoredSettings> settings = stored(file);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->frameRate, rate) << int{tracker};
  }
}

TEST(TmotReader, MetricFlag) {
  // Bit 0x04 alone decides: 0x0C contains it and is metric, 0xFB has all the other bits and means
  // inches.
  for (const auto& [flags, inches] :
       {std::pair{0x04, false}, {0x0C, false}, {0xFB, true}, {0x00, true}}) {
    const auto file =
        tmotFile({.tracker = 1, .items = {ODATA_POS}, .unitFlags = std::uint8_t(flags)});
    const std::optional<StoredSettings> settings = stored(file);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->inchUnits, inches) << flags;
  }
}

TEST(TmotReader, ReadsTheFirstOfSeveralOutputLists) {
  auto file =
      tmotFile({.tracker = 0, .items = {ODATA_QTRN}, .listCount = 2, .settingsLength = 400});
  const std::optional<StoredSettings> settings = stored(file);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->items, std::vector<OutputItemCode>{ODATA_QTRN});
  // Two lists take the last 160 bytes of the settings, so the first starts at 32 + 400 - 160 =
  // 272.
  EXPECT_EQ(file[272], ODATA_QTRN);
}

TEST(TmotReader, EndEntriesAndFullLists) {
  // A low byte of 0xFF ends the list, so 0xFFFFFFFF does and 0xFF00 is an item. The 7 after the
  // end is ignored.
  const std::vector<std::uint32_t> ending = {2, 0xFF, 7};
  const std::vector<std::uint32_t> allOnes = {2, 0xFFFFFFFF, 7};
  const std::vector<std::uint32_t> notEnding = {2, 0xFF00, 0xFF};
  // Twenty entries fill the 80 bytes, so this list has no end entry and must stop at its full
  // size.
  const std::vector<OutputItemCode> twenty(20, ODATA_POS);
  auto withEntries = [](const std::vector<std::uint32_t>& entries) {
    auto file = tmotFile({.tracker = 0, .items = {}, .settingsLength = 200});
    for (std::size_t i = 0; i < entries.size(); ++i) {
      storeWord(file, 32 + 200 - 80 + 4 * i, entries[i]);
    }
    return file;
  };
  const struct {
    std::vector<std::uint8_t> file;
    std::vector<OutputItemCode> items;
  } cases[] = {
      {withEntries(ending), {2}},
      {withEntries(allOnes), {2}},
      {withEntries(notEnding), {2, 0xFF00}},
      {tmotFile({.tracker = 0, .items = twenty}), twenty},
  };
  for (const auto& c : cases) {
    const std::optional<StoredSettings> settings = stored(c.file);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->items, c.items);
  }
}

TEST(TmotReader, ProcessesItsOwnRecording) {
  RecordingWriter writer(kOrvanta, {ODATA_POS, ODATA_ORI, ODATA_CRLF});
  for (int i = 0; i < 4; ++i) {
    writer.record(at(1)).record(at(2));
  }
  // Flag 4 means metric and selector 3 means 120 Hz for tracker 0; both must reach the analysis.
  const auto file = wrapTmot({.tracker = 0,
                              .items = {ODATA_POS, ODATA_ORI, ODATA_CRLF},
                              .unitFlags = 4,
                              .rateSelector = 3},
                             writer.stream());
  const std::optional<StoredSettings> settings = stored(file);
  ASSERT_TRUE(settings);
  const Analysed analysed = analyse(settings->stream, storedSettingsOf(*settings));
  ASSERT_TRUE(analysed.outcome.done());
  EXPECT_EQ(analysed.analysis.sensorNumbers.size(), 2u);
  EXPECT_EQ(analysed.analysis.frameCount, 4);
  EXPECT_EQ(analysed.analysis.frameRate, 120.0f);
  EXPECT_FALSE(analysed.analysis.inchUnits);
}

}  // namespace
}  // namespace vantrel
