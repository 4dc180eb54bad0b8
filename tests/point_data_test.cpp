#include <gtest/gtest.h>

#include "tests/c3d_reader.h"
#include "tests/memory_file.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::Analysing;
using test::at;
using test::C3DFile;
using test::given;
using test::Loaded;
using Bytes = std::vector<std::uint8_t>;
using Point = std::vector<float>;

Sample oriented(std::vector<float> values, float x = 1, float y = 2, float z = 3) {
  Sample sample = at(1, x, y, z);
  std::copy(values.begin(), values.end(), sample.orientation.begin());
  return sample;
}

// The C3D file written from the analysis; empty, and a failure, when none was written.
Bytes fileBytes(const Analysing& analysing) {
  EXPECT_TRUE(analysing.done());
  Bytes file = test::writtenC3D(analysing.stream, analysing.analysis());
  EXPECT_FALSE(file.empty());
  return file;
}

// The four points of one sensor in a one-record recording.
std::vector<Point> axes(const std::vector<OutputItemCode>& items, const Sample& sample) {
  const Bytes written = fileBytes(
      Analysing(RecordingWriter(kOrvanta, items).record(sample), given(kOrvanta, items, 60.0f)));
  const C3DFile file(written);
  std::vector<Point> points;
  for (std::size_t p = 0; p < file.headerWord(2); ++p) {
    points.push_back(file.point(0, p));
  }
  return points;
}

void expectNear(const std::vector<Point>& actual, const std::vector<Point>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t p = 0; p < expected.size(); ++p) {
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(actual[p][i], expected[p][i], 1e-5) << "point " << p << " value " << i;
    }
  }
}

TEST(PointData, AxisTipsFromEachOrientationKind) {
  const struct {
    std::vector<OutputItemCode> items;
    Sample sample;
    std::vector<Point> points;
  } cases[] = {
      {{ODATA_POS, ODATA_ORI},
       oriented({0, 0, 0}),
       {{1, 2, 3, 256}, {2, 2, 3, 256}, {1, 3, 3, 256}, {1, 2, 4, 256}}},
      // 90 is above pi, so the angles are degrees.
      {{ODATA_POS, ODATA_ORI},
       oriented({90, 0, 0}),
       {{1, 2, 3, 256}, {1, 3, 3, 256}, {0, 2, 3, 256}, {1, 2, 4, 256}}},
      {{ODATA_POS, ODATA_QTRN},
       oriented({1, 0, 0, 0}),
       {{1, 2, 3, 256}, {2, 2, 3, 256}, {1, 3, 3, 256}, {1, 2, 4, 256}}},
      {{ODATA_POS, ODATA_QTRN},
       oriented({0, 0, 0, 1}),
       {{1, 2, 3, 256}, {0, 2, 3, 256}, {1, 1, 3, 256}, {1, 2, 4, 256}}},
      {{ODATA_POS, ODATA_DIRCOS},
       oriented({1, 2, 3, 4, 5, 6, 7, 8, 9}),
       {{1, 2, 3, 256}, {2, 6, 10, 256}, {3, 7, 11, 256}, {4, 8, 12, 256}}},
      // Without a position the origin is 0, 0, 0 and the tips are the matrix columns.
      {{ODATA_ORI},
       oriented({0, 0, 0}),
       {{0, 0, 0, 256}, {1, 0, 0, 256}, {0, 1, 0, 256}, {0, 0, 1, 256}}},
      {{ODATA_POS}, at(1, 4, 5, 6), {{4, 5, 6, 256}}},
      // Quaternion before Euler angles, read where the later item lies: w, x, y from the
      // Euler field and z from past the end of the stream, which reads 0.
      {{ODATA_POS, ODATA_QTRN, ODATA_ORI},
       oriented({0.5f, 0.5f, 0.5f, 0.5f}),
       {{1, 2, 3, 256}, {1.5f, 2.5f, 2.5f, 256}, {1.5f, 2.5f, 3.5f, 256}, {1.5f, 1.5f, 3, 256}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items.size());
    expectNear(axes(c.items, c.sample), c.points);
  }
}

TEST(PointData, OrientationReadPastTheLastRecordReadsZero) {
  // Direction cosines are read at the Euler field, 12 bytes long: the last 24 bytes of the
  // matrix lie past the stream.
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_DIRCOS, ODATA_ORI};
  Sample sample = oriented({1, 0, 0, 0, 1, 0, 0, 0, 1});
  expectNear(axes(items, sample), {{1, 2, 3, 256}, {2, 2, 3, 256}, {1, 2, 3, 256}, {1, 2, 3, 256}});
}

// Frames of sensors given by station number; 0 ends a frame early (the rest is missing).
RecordingWriter recording(const std::vector<std::vector<std::uint32_t>>& frames,
                          const std::vector<OutputItemCode>& items) {
  RecordingWriter writer(kOrvanta, items);
  for (std::size_t f = 0; f < frames.size(); ++f) {
    for (std::uint32_t station : frames[f]) {
      writer.record(at(station, static_cast<float>(station), static_cast<float>(f), 0));
    }
  }
  return writer;
}

// The analysis of such a recording of positions alone.
Analysing positions(const std::vector<std::vector<std::uint32_t>>& frames) {
  return Analysing(recording(frames, {ODATA_POS}), given(kOrvanta, {ODATA_POS}));
}

TEST(PointData, MissingSensorsAreHeldFromTheirLastSample) {
  const Bytes written =
      fileBytes(positions({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 3}, {1, 2, 3}}));
  const C3DFile file(written);
  EXPECT_EQ(file.point(4, 0), (Point{1, 4, 0, 256}));
  EXPECT_EQ(file.point(4, 1), (Point{2, 3, 0, 255}));
  EXPECT_EQ(file.point(4, 2), (Point{3, 4, 0, 1024}));
  EXPECT_EQ(file.point(5, 1), (Point{2, 5, 0, 512}));
}

TEST(PointData, SensorMissingAtTheStartIsPrimedFromItsFirstRecord) {
  const Bytes written = fileBytes(positions({{2}, {1, 2}, {1, 2}}));
  const C3DFile file(written);
  EXPECT_EQ(file.point(0, 0), (Point{1, 1, 0, 255}));
  EXPECT_EQ(file.point(0, 1), (Point{2, 0, 0, 512}));
}

TEST(PointData, ResidualMasksStopAtTheEighthSensor) {
  const Bytes written = fileBytes(positions({{1, 2, 3, 4, 5, 6, 7, 8, 9}}));
  const C3DFile file(written);
  const float expected[] = {256, 512, 1024, 2048, 4096, 8192, 16384, 0, 0};
  for (std::size_t s = 0; s < std::size(expected); ++s) {
    EXPECT_EQ(file.point(0, s)[3], expected[s]) << s;
  }
}

TEST(PointData, UnfinishedFrameFollowsTheLastCompleteOne) {
  const Analysing analysing = positions({{1, 2, 3}, {1, 2}});
  ASSERT_TRUE(analysing.done());
  ASSERT_EQ(analysing.analysis().frameCount, 1);
  const Bytes written = fileBytes(analysing);
  const C3DFile file(written);
  EXPECT_EQ(file.point(1, 0), (Point{1, 1, 0, 256}));
  EXPECT_EQ(file.point(1, 1), (Point{2, 1, 0, 512}));
  const auto pointsEnd = static_cast<std::ptrdiff_t>(file.dataStart() + 5 * 16);
  EXPECT_EQ(std::vector<std::uint8_t>(file.bytes.begin() + pointsEnd, file.bytes.end()),
            std::vector<std::uint8_t>(512 - 5 * 16, 0));
}

TEST(PointData, DataEndingOnABlockBoundaryGetsNoPadding) {
  // 32 frames of one position-only sensor fill exactly one block.
  std::vector<std::vector<std::uint32_t>> frames(32, {1});
  EXPECT_EQ(fileBytes(positions(frames)).size(), 512u + 1024u + 512u);
}

TEST(PointData, ExportAfterAChangedTrackerChoiceUsesTheLastProcessing) {
  const std::vector<OutputItemCode> items = {ODATA_POS, ODATA_ORI, ODATA_CRLF};
  Loaded loaded(recording({{1, 2}, {1, 2}, {2}}, items), kOrvanta, items);
  ASSERT_TRUE(loaded.process());
  ASSERT_TRUE(loaded.converter.buildC3D());
  const std::vector<std::uint8_t> processed = loaded.converter.outputBytes;
  for (TrackerCode chosen : {kWendrix, kHubTracker, kUnknownTracker, kDunmere}) {
    loaded.converter.trackerCode = chosen;
    loaded.converter.outputItems = {ODATA_QTRN};
    loaded.converter.outputBytes.clear();
    loaded.converter.rewindReadRange();
    ASSERT_TRUE(loaded.converter.buildC3D());
    EXPECT_EQ(loaded.converter.outputBytes, processed) << chosen;
  }
}

}  // namespace
}  // namespace vantrel
