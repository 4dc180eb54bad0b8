/*
 * Checks the catalogue's lookups both ways, from a code to its table row and from a row back to
 * its name and code, and that the names leave room for their terminating zero.
 */
#include "input/catalogue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vantrel {
namespace {

TEST(Catalogue, LookupByCode) {
  EXPECT_EQ(outputItemRow(ODATA_WX_STYLUS), 13);
  EXPECT_EQ(outputItemRow(ODATA_SPACE), 0);
  // 13 is a row but no code, so a lookup that mixed up the two would show here.
  for (OutputItemCode missing : {11, 13, 200, -1}) {
    EXPECT_EQ(outputItemRow(missing), -1) << missing;
  }
  EXPECT_EQ(trackerRow(kHubTracker), 5);
  EXPECT_EQ(trackerRow(kUnknownTracker), 8);
  // No tracker has code 5, so from code 6 on a row is one below its code.
  EXPECT_EQ(trackerRow(TrackerCode{5}), -1);
}

TEST(Catalogue, RowsInOrderWithRoomInTheirFields) {
  const char* trackers[] = {"Orvanta", "Dunmere", "Hesko",    "Tallowmir", "Dunmere W",
                            "Q2",      "Wendrix", "Wendrix3", "Unknown"};
  const std::int32_t codes[] = {0, 1, 2, 3, 4, 6, 7, 8, 9};
  for (int row = 0; row < kTrackerCount; ++row) {
    EXPECT_EQ(trackerName(row), trackers[row]);
    EXPECT_EQ(trackerCode(row), codes[row]);
    EXPECT_LT(std::strlen(trackers[row]), sizeof kTrackers[row].name);
  }
  for (int row = 0; row < kOutputItemCount; ++row) {
    EXPECT_EQ(outputItemRow(outputItemCode(row)), row);
    EXPECT_EQ(kOutputItems[row].name[sizeof kOutputItems[row].name - 1], '\0');
  }
  EXPECT_EQ(outputItemName(9), "ODATA_FRAMECOUNT");
  EXPECT_EQ(outputItemName(15), "ODATA_WX_RPOS_EP");
}

}  // namespace
}  // namespace vantrel
