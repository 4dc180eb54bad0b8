// A recording's points read into an array, as the Python module reads them.
#include "app/convert/point_reading.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/fake_files.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::at;
using test::MemoryFileSystem;

std::vector<std::uint8_t> recording() {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_QTRN};
  RecordingWriter writer(kOrvanta, items);
  for (int frame = 0; frame < 4; ++frame) {
    writer.record(test::unturned(at(1, static_cast<float>(frame), 2, 3)))
        .record(test::unturned(at(2, 4, 5, 6)));
  }
  return wrapTmot({.tracker = 0, .items = items, .rateSelector = 3}, writer.stream());
}

TEST(PointReading, FillsEveryFramesPointsInTheUnitAsked) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = recording();
  PointReading reading;
  ASSERT_EQ(reading.open({}, "walk.tmot", files), std::nullopt);
  const Analysis& analysis = reading.analysis();
  ASSERT_EQ(analysis.frameCount, 4);
  ASSERT_EQ(analysis.pointCount(), 8);
  std::vector<float> points(4 * 8 * 3, -1.0f);
  ASSERT_EQ(reading.fill(points.data(), 10.0), std::nullopt);
  // Frame 3: sensor 1's origin, then its X tip one unit along x, then sensor 2's origin.
  const std::size_t frame3 = 3 * 8 * 3;
  EXPECT_EQ(std::vector<float>(points.begin() + frame3, points.begin() + frame3 + 6),
            (std::vector<float>{30, 20, 30, 40, 20, 30}));
  EXPECT_EQ(points[frame3 + 4 * 3], 40.0f);
}

// A file that shrinks while it is read gives zeros where its points were: the points must not
// be handed on as if they were the recording's.
TEST(PointReading, AFileThatChangesWhileItIsReadFailsTheRead) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = recording();
  PointReading reading;
  ASSERT_EQ(reading.open({}, "walk.tmot", files), std::nullopt);
  files.changing.insert("walk.tmot");
  std::vector<float> points(4 * 8 * 3);
  EXPECT_EQ(reading.fill(points.data(), 1.0),
            "cannot read 'walk.tmot': " + std::string(test::kChanged));
}

TEST(PointReading, AStoppedReadSaysSo) {
  MemoryFileSystem files;
  files.files["walk.tmot"] = recording();
  PointReading reading;
  ASSERT_EQ(reading.open({}, "walk.tmot", files), std::nullopt);
  std::vector<float> points(4 * 8 * 3);
  EXPECT_EQ(reading.fill(points.data(), 1.0, [](double) { return false; }),
            "stopped while reading 'walk.tmot'");
  EXPECT_EQ(reading.open({}, "walk.tmot", files, [](double) { return false; }),
            "stopped while reading 'walk.tmot'");
}

}  // namespace
}  // namespace vantrel
