// The progress hook of the long steps: shares reported in order, and a stop that leaves the
// converter as the step found it.
#include <gtest/gtest.h>

#include "conversion/legacy/archive.h"
#include "conversion/saving.h"
#include "tests/fake_files.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::at;
using test::expectNoResults;
using test::Loaded;
using test::MemoryFileSystem;
using test::noInput;

const std::vector<OutputItemCode> kItems = {ODATA_POS, ODATA_QTRN};

// A little over three strides of stream, so that every walk reports a few times, and a built
// file of several runs.
const std::vector<std::uint8_t>& longStream() {
  static const std::vector<std::uint8_t> stream = [] {
    RecordingWriter writer(kOrvanta, kItems);
    for (std::uint32_t i = 0; writer.stream().size() < 3 * kProgressStride + 100; ++i) {
      writer.record(at(1 + i % 4, static_cast<float>(i)));
    }
    return writer.stream();
  }();
  return stream;
}

struct LongRecording : Loaded {
  LongRecording() : Loaded(kOrvanta, kItems, longStream()) {}
};

// Keeps every share it is given, and stops the step at call `stopAt` (counted from 1).
struct Follower {
  std::vector<double> shares;
  std::size_t stopAt = SIZE_MAX;

  explicit Follower(C3DStream& converter, std::size_t stop = SIZE_MAX) : stopAt(stop) {
    converter.progress = [this](double done) {
      shares.push_back(done);
      return shares.size() < stopAt;
    };
  }
};

// What processing and building give without any hook.
struct Reference : LongRecording {
  Reference() {
    EXPECT_TRUE(process());
    EXPECT_TRUE(converter.buildC3D());
  }
};

const Reference& reference() {
  static const Reference built;
  return built;
}

void expectRisingFromZero(const std::vector<double>& shares, std::size_t atLeast) {
  ASSERT_GE(shares.size(), atLeast);
  EXPECT_EQ(shares.front(), 0.0);
  for (std::size_t i = 1; i < shares.size(); ++i) {
    EXPECT_GE(shares[i], shares[i - 1]) << i;
  }
}

TEST(Progress, EveryLongStepReportsRisingSharesAndChangesNothing) {
  LongRecording r;
  Follower follower(r.converter);
  ASSERT_TRUE(r.process());
  // Two walks of four reports each.
  expectRisingFromZero(follower.shares, 8);
  EXPECT_GT(follower.shares.back(), 0.9);
  EXPECT_LT(follower.shares.back(), 1.0);
  EXPECT_EQ(r.converter.frameCount, reference().converter.frameCount);

  follower.shares.clear();
  ASSERT_TRUE(r.converter.buildC3D());
  expectRisingFromZero(follower.shares, 4);
  EXPECT_GT(follower.shares.back(), 0.9);
  EXPECT_EQ(r.converter.outputBytes, reference().converter.outputBytes);

  follower.shares.clear();
  MemoryFileSystem files;
  ASSERT_TRUE(saveC3D(r.converter, files, "out.c3d", noInput));
  const std::size_t runs = (r.converter.outputBytes.size() + kProgressStride - 1) / kProgressStride;
  // One report before each run, and the whole at the end.
  expectRisingFromZero(follower.shares, runs + 1);
  EXPECT_EQ(follower.shares.size(), runs + 1);
  EXPECT_EQ(follower.shares.back(), 1.0);
  EXPECT_EQ(files.files["out.c3d"], reference().converter.outputBytes);
}

TEST(Progress, StoppedProcessingKeepsTheSettingsAndNoResults) {
  // At the first report, within the discovery walk and within the counting walk.
  for (std::size_t stopAt : {1u, 3u, 6u}) {
    SCOPED_TRACE(stopAt);
    LongRecording r;
    const Follower follower(r.converter, stopAt);
    EXPECT_EQ(r.converter.tryProcess(false, false, 60.0f).kind, OutcomeKind::Stopped);
    EXPECT_EQ(follower.shares.size(), stopAt);
    const C3DStream& c = r.converter;
    EXPECT_EQ(c.trackerCode, kOrvanta);
    EXPECT_EQ(c.outputItems, kItems);
    EXPECT_EQ(c.streamBytes, r.bytes.data());
    EXPECT_EQ(c.frameRate, 60.0f);
    EXPECT_FALSE(c.anglesInDegrees);
    EXPECT_FALSE(c.inchUnits);
    expectNoResults(c);

    r.converter.progress = nullptr;
    EXPECT_TRUE(r.process());
    EXPECT_EQ(r.converter.frameCount, reference().converter.frameCount);
  }
}

TEST(Progress, StoppedBuildLeavesTheConverterAsProcessingLeftIt) {
  // While the sensors are primed, and half way through the point data.
  for (std::size_t stopAt : {1u, 4u}) {
    SCOPED_TRACE(stopAt);
    LongRecording r;
    ASSERT_TRUE(r.process());
    const Follower follower(r.converter, stopAt);
    EXPECT_EQ(r.converter.tryBuild().kind, OutcomeKind::Stopped);
    EXPECT_EQ(r.converter.in_avail(), 0);
    const C3DStream& c = r.converter;
    EXPECT_EQ(c.outputBytes.capacity(), 0u);
    EXPECT_EQ(c.headerSize, 0);
    EXPECT_EQ(c.parameterSize, 0);
    EXPECT_EQ(c.dataStartWordPos, 0);
    EXPECT_EQ(c.dataStartValuePos, 0);
    EXPECT_EQ(c.currentPositions, std::vector<const std::uint8_t*>(4, nullptr));
    EXPECT_EQ(c.currentOrientations, std::vector<const std::uint8_t*>(4, nullptr));
    EXPECT_EQ(c.frameCount, reference().converter.frameCount);

    r.converter.progress = nullptr;
    ASSERT_TRUE(r.converter.buildC3D());
    EXPECT_EQ(r.converter.outputBytes, reference().converter.outputBytes);
  }
}

TEST(Progress, StoppedSaveLeavesNoFileAndKeepsTheBytes) {
  LongRecording r;
  ASSERT_TRUE(r.process());
  ASSERT_TRUE(r.converter.buildC3D());
  const auto built = r.converter.in_avail();
  const std::size_t runs = (r.converter.outputBytes.size() + kProgressStride - 1) / kProgressStride;
  ASSERT_GE(runs, 3u);
  // Before the first run, between two, and once every byte is written but the file not yet
  // closed.
  for (std::size_t stopAt : {std::size_t{1}, std::size_t{3}, runs + 1}) {
    SCOPED_TRACE(stopAt);
    MemoryFileSystem files;
    files.files["out.c3d"] = {1, 2, 3};
    const Follower follower(r.converter, stopAt);
    EXPECT_EQ(saveC3D(r.converter, files, "out.c3d", noInput).kind, OutcomeKind::Stopped);
    EXPECT_EQ(files.files["out.c3d"], (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(r.converter.in_avail(), built);
  }
}

}  // namespace
}  // namespace vantrel
