/*
 * Checks how a tracker code and an output item list become the byte offsets and size of a record,
 * and how the start of a record is recognised in a stream. The layout tests load a converter, call
 * buildRecordLayout and then read the converter's recordLayout. The record start tests put the
 * same bytes to RecordStartTest, which is given a position, and to isRecordStart, which keeps its
 * position in the layout's scanOffset.
 */
#include "input/record_layout.h"

#include <gtest/gtest.h>

#include "conversion/legacy/c3d_stream.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

// What one row expects, in the order the rows are filled. An offset of 0 means that the list has
// no such item.
struct Expected {
  std::int32_t position, orientation, stylus, sync, station, recordSize;
  bool euler, quaternion, cosines;
};

// Offsets add up from the header in list order. For kOrvanta the header takes 8 bytes, so the
// position is at 8, the orientation at 8 + 12 = 20, and the two bytes of ODATA_CRLF end the record
// at 34. kWendrix has a header of 3 bytes, which moves the same items to 3 and 15 and the end to
// 29.
TEST(RecordLayout, BinaryAndCharacterHeaderRecords) {
  const struct {
    TrackerCode tracker;
    std::vector<OutputItemCode> items;
    Expected expected;
  } cases[] = {
      {kOrvanta, {ODATA_POS, ODATA_ORI, ODATA_CRLF}, {8, 20, 0, 0, 2, 34, true, false, false}},
      {kWendrix, {ODATA_POS, ODATA_ORI, ODATA_CRLF}, {3, 15, 0, 0, 1, 29, true, false, false}},
      {kTallowmir, {ODATA_ORI}, {0, 8, 0, 0, 2, 20, true, false, false}},
      {kDunmere,
       {ODATA_POS, ODATA_QTRN, ODATA_STYLUS, ODATA_EXTSYNC, ODATA_CRLF},
       {8, 20, 36, 40, 2, 46, false, true, false}},
      {kHesko, {ODATA_POS, ODATA_DIRCOS}, {8, 20, 0, 0, 2, 56, false, false, true}},
      {kWendrix3, {ODATA_POS, ODATA_WX_STYLUS}, {3, 0, 15, 0, 1, 17, false, false, false}},
      {TrackerCode{5},
       {ODATA_SPACE, ODATA_POS_EP, ODATA_ORI_EP, ODATA_TIMESTAMP, ODATA_FRAMECOUNT, ODATA_DIGIO},
       {9, 21, 0, 0, 2, 45, true, false, false}},
      // A later item of the same kind wins the offset; both orientation flags stay set.
      {kOrvanta,
       {ODATA_POS, ODATA_POS, ODATA_DIRCOS, ODATA_ORI},
       {20, 68, 0, 0, 2, 80, true, false, true}},
  };
  for (const auto& c : cases) {
    test::Loaded loaded(c.tracker, c.items, {});
    ASSERT_TRUE(loaded.converter.buildRecordLayout()) << c.tracker;
    const RecordLayout& layout = loaded.converter.recordLayout;
    const Expected& e = c.expected;
    EXPECT_EQ(layout.trackerCode, c.tracker);
    EXPECT_EQ(layout.positionOffset[0], e.position) << c.tracker;
    EXPECT_EQ(layout.orientationOffset[0], e.orientation) << c.tracker;
    EXPECT_EQ(layout.stylusOffset, e.stylus) << c.tracker;
    EXPECT_EQ(layout.syncOffset, e.sync) << c.tracker;
    EXPECT_EQ(layout.stationOffset[0], e.station) << c.tracker;
    EXPECT_EQ(layout.recordSize, e.recordSize) << c.tracker;
    EXPECT_EQ(layout.hasEuler, e.euler) << c.tracker;
    EXPECT_EQ(layout.hasQuaternion, e.quaternion) << c.tracker;
    EXPECT_EQ(layout.hasDirectionCosines, e.cosines) << c.tracker;
    // Building a layout leaves the walk at the first byte of the stream.
    EXPECT_EQ(layout.scanOffset, 0u);
  }
}

// The first three lists do hold a position, so it is their second item that gets them refused.
// After a refusal recordSize must be 0 as well, not the size of the items laid out so far.
TEST(RecordLayout, RejectsListsItCannotLayOut) {
  const std::vector<std::vector<OutputItemCode>> lists = {
      {ODATA_POS, ODATA_WX_RPOS},
      {ODATA_POS, ODATA_WX_RPOS_EP},
      {ODATA_POS, 11},
      // Nothing to write as a point.
      {},
      {ODATA_STYLUS, ODATA_CRLF},
  };
  for (const auto& items : lists) {
    test::Loaded loaded(kOrvanta, items, {});
    EXPECT_FALSE(loaded.converter.buildRecordLayout());
    EXPECT_EQ(loaded.converter.recordLayout.recordSize, 0);
  }
}

// The item list never moves an offset here; it only chooses between quaternion and Euler angles.
// The quaternion needs a position in the list too, so ODATA_QTRN alone gives Euler. An empty list
// and the code 99 are accepted, though other trackers refuse an empty list.
TEST(RecordLayout, HubTrackerHasAFixedRecord) {
  const struct {
    std::vector<OutputItemCode> items;
    bool quaternion;
  } cases[] = {
      {{}, false},
      {{ODATA_POS, ODATA_QTRN}, true},
      {{ODATA_QTRN}, false},
      {{ODATA_POS, ODATA_QTRN, 99}, true},
  };
  for (const auto& c : cases) {
    test::Loaded loaded(kHubTracker, c.items, {});
    ASSERT_TRUE(loaded.converter.buildRecordLayout());
    const RecordLayout& layout = loaded.converter.recordLayout;
    EXPECT_EQ(layout.recordSize, 112);
    EXPECT_EQ(layout.stylusOffset, 12);
    EXPECT_EQ(layout.stationMaskOffset, 8);
    EXPECT_EQ(layout.syncOffset, 0);
    // Each slot of 32 bytes holds a station word, 12 bytes of position and 16 bytes for the
    // orientation. Slot 1 has them at 48, 52 and 64, and slot 2 begins at 80.
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(layout.stationOffset[k], 16 + 32 * k);
      EXPECT_EQ(layout.positionOffset[k], 20 + 32 * k);
      EXPECT_EQ(layout.orientationOffset[k], 32 + 32 * k);
    }
    EXPECT_EQ(layout.hasQuaternion, c.quaternion);
    EXPECT_EQ(layout.hasEuler, !c.quaternion);
  }
}

// A hub record that is zero except for the hub word, the slot mask and the station words of the
// three slots.
std::vector<std::uint8_t> hubBytes(std::uint32_t hub, std::uint32_t mask, std::uint32_t w0,
                                   std::uint32_t w1, std::uint32_t w2) {
  std::vector<std::uint8_t> bytes(112, 0);
  // Only the first pair spells out its type. The list takes its element type from that pair, which
  // lets the others be bare braces.
  for (auto [at, value] :
       {std::pair<std::size_t, std::uint32_t>{0, hub}, {8, mask}, {16, w0}, {48, w1}, {80, w2}}) {
    storeU32(&bytes[at], value);
  }
  return bytes;
}

// Where there are signature letters, the third byte is the station, from 1 to the tracker's last:
// 16 passes for kOrvanta and 17 does not. The kWendrix kinds want '0' and a digit up to '4'. A hub
// record wants a hub of at most 10, a mask from 1 to 7, and in each slot a station word that is 0
// or the slot's own number, even for a slot outside the mask.
TEST(RecordLayout, RecordStartTest) {
  const struct {
    TrackerCode tracker;
    std::vector<std::uint8_t> bytes;
    bool start;
  } cases[] = {
      {kOrvanta, {'Q', 'V', 16}, true},
      {kOrvanta, {'Q', 'V', 17}, false},
      {kOrvanta, {'Q', 'V', 0}, false},
      {kOrvanta, {'Q', 'V'}, false},
      {kDunmere, {'D', 'Q', 2}, true},
      {kDunmere, {'D', 'Q', 3}, false},
      {kHesko, {'H', 'J', 12}, true},
      {kTallowmir, {'T', 'J', 4}, true},
      {kDunmereW, {'Z', 'Q', 1}, true},
      {kDunmereW, {'Q', 'V', 1}, false},
      {kWendrix, {'0', '1'}, true},
      {kWendrix3, {'0', '4'}, true},
      {kWendrix, {'0', '5'}, false},
      {kWendrix, {'1', '1'}, false},
      {kWendrix, {'0'}, false},
      {TrackerCode{5}, {'Q', 'V', 1}, false},
      {kUnknownTracker, {'0', '1', 1}, false},
      {kHubTracker, hubBytes(10, 7, 0, 1, 2), true},
      {kHubTracker, hubBytes(0, 1, 0, 0, 0), true},
      {kHubTracker, hubBytes(11, 1, 0, 0, 0), false},
      {kHubTracker, hubBytes(0, 0, 0, 0, 0), false},
      {kHubTracker, hubBytes(0, 8, 0, 0, 0), false},
      {kHubTracker, hubBytes(0, 1, 1, 0, 0), false},
      {kHubTracker, hubBytes(0, 1, 0, 2, 0), false},
      {kHubTracker, hubBytes(0, 1, 0, 0, 1), false},
      // The test reads 84 bytes of a hub record: a shorter stream holds no record.
      {kHubTracker,
       [] {
         // The third station word takes bytes 80 to 83, so 83 bytes cut off its last one.
         auto bytes = hubBytes(0, 1, 0, 0, 0);
         bytes.resize(83);
         return bytes;
       }(),
       false},
  };
  // The walks test each position with RecordStartTest; isRecordStart must agree with them.
  for (const auto& c : cases) {
    const auto length = static_cast<std::uint32_t>(c.bytes.size());
    EXPECT_EQ(RecordStartTest(c.tracker).startsAt(c.bytes.data(), length, 0), c.start)
        << c.tracker << " " << length;
    test::Loaded loaded(c.tracker, {ODATA_POS}, c.bytes);
    RecordLayout layout{};
    layout.trackerCode = c.tracker;
    EXPECT_EQ(isRecordStart(loaded.converter, layout), c.start) << c.tracker << " " << length;
    // A miss moves the walk on by one byte, so the next call tries the next position; a hit leaves
    // it on the record.
    EXPECT_EQ(layout.scanOffset, c.start ? 0u : 1u);
  }
}

// The first call sees 'Q', 'Q' at 0 and steps on; the second finds 'Q', 'V', 1 at position 1 and
// stays there.
TEST(RecordLayout, RecordStartIsTestedAtTheWalkPosition) {
  const std::vector<std::uint8_t> bytes = {'Q', 'Q', 'V', 1};
  test::Loaded loaded(kOrvanta, {ODATA_POS}, bytes);
  RecordLayout layout{};
  layout.trackerCode = kOrvanta;
  EXPECT_FALSE(isRecordStart(loaded.converter, layout));
  EXPECT_TRUE(isRecordStart(loaded.converter, layout));
  EXPECT_EQ(layout.scanOffset, 1u);

  const RecordStartTest test(kOrvanta);
  EXPECT_TRUE(test.startsAt(bytes.data(), 4, 1));
  // A record that would run past the stream's end is never read.
  EXPECT_FALSE(test.startsAt(bytes.data(), 3, 1));
  // A position beyond the length must be refused too: in unsigned arithmetic 4 - 5 would wrap to a
  // huge number of remaining bytes.
  EXPECT_FALSE(test.startsAt(bytes.data(), 4, 5));
}

}  // namespace
}  // namespace vantrel
