// The frames of a processed recording as its frame source hands them out.
#include "input/frame_source.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::Analysing;
using test::at;
using test::given;

// One sample as the sink got it, cut down to what the tests compare. Sensors count from 0 here
// while stations count from 1, so station 2 shows up as sensor 1.
struct Seen {
  std::int32_t frame;
  std::int16_t sensor;
  // False where the sensor had no record in the frame and x repeats its earlier sample.
  bool fresh;
  float x;
  // Lets whole vectors be compared at once. The floats are compared exactly, which holds because
  // the tests use small whole numbers.
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> framesOf(const Analysing& analysing) {
  std::vector<Seen> seen;
  // This sink returns nothing, so it cannot stop the walk, and true means that the walk came to
  // its end.
  EXPECT_TRUE(FrameSource(analysing.stream, analysing.analysis()).walk([&](const SensorFrame& f) {
    seen.push_back({f.frame, f.sensor, f.fresh, f.origin[0]});
  }));
  return seen;
}

// Sensor 2 misses frame 1 and keeps its sample of frame 0 there; the stream ends in a frame
// that only sensor 1 began, which comes last, numbered as the frame count.
TEST(FrameSource, EverySensorOfEveryFrameInOrderHeldWhereItHasNoRecord) {
  RecordingWriter writer(kOrvanta, {ODATA_POS});
  for (const auto& [station, x] : std::initializer_list<std::pair<std::uint32_t, float>>{
           {1, 10}, {2, 20}, {1, 11}, {1, 12}, {2, 22}, {1, 13}}) {
    writer.record(at(station, x));
  }
  const Analysing analysing(writer, given(kOrvanta, {ODATA_POS}));
  ASSERT_TRUE(analysing.done());
  // The last record, x = 13, starts a fourth frame that station 2 never joins. The count leaves
  // that frame out, yet the walk still hands out its one sample as frame 3.
  ASSERT_EQ(analysing.analysis().frameCount, 3);
  EXPECT_EQ(framesOf(analysing), (std::vector<Seen>{{0, 0, true, 10},
                                                    {0, 1, true, 20},
                                                    {1, 0, true, 11},
                                                    {1, 1, false, 20},
                                                    {2, 0, true, 12},
                                                    {2, 1, true, 22},
                                                    {3, 0, true, 13}}));
}

// The walk of the origins of the first sensors numbers the frames as the whole walk does.
TEST(FrameSource, TheOriginsOfTheFirstSensorsComeInTheirFrames) {
  // Station 3 sets the frame borders even when its samples are not asked for. After 11 comes 31,
  // so the 22 of station 2 can only belong to a new frame, 2, in which sensor 0 is held at 11.
  // Numbered from the first two stations alone, 22 would fall into frame 1.
  RecordingWriter writer(kOrvanta, {ODATA_POS, ODATA_QTRN});
  for (const auto& [station, x] : std::initializer_list<std::pair<std::uint32_t, float>>{
           {1, 10}, {2, 20}, {3, 30}, {1, 11}, {3, 31}, {2, 22}, {3, 32}}) {
    writer.record(test::unturned(at(station, x)));
  }
  const Analysing analysing(writer, given(kOrvanta, {ODATA_POS, ODATA_QTRN}));
  ASSERT_TRUE(analysing.done());
  // One limit below the three sensors of the recording and one above it; the larger one simply
  // gives all three.
  for (const std::size_t sensors : {std::size_t{2}, std::size_t{9}}) {
    std::vector<Seen> seen;
    EXPECT_TRUE(FrameSource(analysing.stream, analysing.analysis())
                    .walkOrigins(
                        [&](const SensorFrame& f) {
                          // The first tip coordinate is expected to be zero for each sample,
                          // although the origins lie at 10 and above.
                          EXPECT_EQ(f.tips[0][0], 0.0f);
                          seen.push_back({f.frame, f.sensor, f.fresh, f.origin[0]});
                        },
                        sensors));
    std::vector<Seen> expected = {{0, 0, true, 10},  {0, 1, true, 20},  {1, 0, true, 11},
                                  {1, 1, false, 20}, {2, 0, false, 11}, {2, 1, true, 22}};
    if (sensors > 2) {
      expected = {{0, 0, true, 10},  {0, 1, true, 20},  {0, 2, true, 30},
                  {1, 0, true, 11},  {1, 1, false, 20}, {1, 2, true, 31},
                  {2, 0, false, 11}, {2, 1, true, 22},  {2, 2, true, 32}};
    }
    EXPECT_EQ(seen, expected) << sensors;
  }
}

// A sink may return a bool, and false ends the walk. The tenth call raises taken to 10, which is
// no longer below 10, so the walk returns false with 990 of the 1000 one-sensor frames not handed
// out.
TEST(FrameSource, ASinkThatSaysStopEndsTheWalk) {
  RecordingWriter writer(kOrvanta, {ODATA_POS});
  for (int frame = 0; frame < 1000; ++frame) {
    writer.record(at(1, static_cast<float>(frame)));
  }
  const Analysing analysing(writer, given(kOrvanta, {ODATA_POS}));
  ASSERT_TRUE(analysing.done());
  int taken = 0;
  EXPECT_FALSE(FrameSource(analysing.stream, analysing.analysis()).walk([&](const SensorFrame&) {
    return ++taken < 10;
  }));
  EXPECT_EQ(taken, 10);
}

}  // namespace
}  // namespace vantrel
