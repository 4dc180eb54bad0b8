// Digests of whole written files, taken from the straightforward byte-by-byte writers, so that
// faster writers are held to exactly the same bytes.
#include <gtest/gtest.h>

#include "c3d/c3d_file.h"
#include "conversion/legacy/archive.h"
#include "conversion/saving.h"
#include "input/frame_source.h"
#include "input/processing.h"
#include "tests/fake_files.h"
#include "tests/memory_file.h"
#include "tests/test_support.h"
#include "tests/varied_recordings.h"

namespace vantrel {
namespace {

using test::frames;
using test::hubFrames;
using test::Loaded;
using test::noInput;

// FNV-1a, 64 bits.
std::uint64_t digest(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::uint8_t b : bytes) {
    hash = (hash ^ b) * 0x100000001b3ull;
  }
  return hash;
}

struct Golden {
  const char* name;
  TrackerCode tracker;
  std::vector<OutputItemCode> items;
  int sensors;
  int frames;
  float angleAmplitude;
  std::uint64_t digest;
};

RecordingWriter recordingOf(const Golden& c) {
  return c.tracker == kHubTracker
             ? hubFrames(c.items, c.frames)
             : frames(c.tracker, c.items, c.sensors, c.frames, c.angleAmplitude);
}

// The cases with stylus or sync events carry the EVENT parameter group after the other groups;
// the rest have the bytes they always had.
const Golden kCases[] = {
    {"euler, deg",
     kOrvanta,
     {ODATA_POS, ODATA_ORI, ODATA_STYLUS},
     3,
     40,
     180,
     0x109da3a1b922fa86ull},
    {"euler, rad", kOrvanta, {ODATA_POS, ODATA_ORI_EP}, 2, 30, 3, 0xb605bb64afce9330ull},
    {"quaternion",
     kOrvanta,
     {ODATA_POS, ODATA_QTRN, ODATA_EXTSYNC},
     4,
     30,
     1,
     0xa3353f8a698ed879ull},
    {"dircos",
     kOrvanta,
     {ODATA_POS, ODATA_DIRCOS, ODATA_FRAMECOUNT},
     16,
     20,
     1,
     0x649b7a4a3a1efbd5ull},
    {"two kinds", kOrvanta, {ODATA_POS, ODATA_QTRN, ODATA_ORI}, 2, 10, 2, 0x5fd79272c96aa13eull},
    {"no position", kTallowmir, {ODATA_QTRN}, 4, 12, 1, 0xadcc30891b9b34a7ull},
    {"characters",
     kWendrix,
     {ODATA_POS, ODATA_ORI, ODATA_WX_STYLUS},
     4,
     25,
     120,
     0xa1db81e30ca72927ull},
    {"hub, euler", kHubTracker, {}, 0, 20, 0, 0xc15084dc1d2021b4ull},
    {"hub, quaternion", kHubTracker, {ODATA_POS, ODATA_QTRN}, 0, 20, 0, 0x97f77dd1eed454ffull},
    {"long", kOrvanta, {ODATA_POS}, 1, 70000, 0, 0x34d91ee0e128f11cull},
};

// The analysis of the case's recording as the user's settings make it.
Analysed analysedCase(const Golden& c, const std::vector<std::uint8_t>& stream) {
  return analyse(stream, test::given(c.tracker, c.items, 240.0f));
}

TEST(OutputDigest, WrittenFilesKeepTheirBytes) {
  for (const Golden& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> stream = recordingOf(c).stream();
    const Analysed analysed = analysedCase(c, stream);
    ASSERT_TRUE(analysed.outcome.done());
    const std::vector<std::uint8_t> written = test::writtenC3D(stream, analysed.analysis);
    EXPECT_EQ(digest(written), c.digest) << std::hex << digest(written);
  }
}

// The documented converter builds and saves the bytes every front end writes.
TEST(OutputDigest, TheConverterBuildsAndSavesTheWrittenBytes) {
  for (const Golden& c : kCases) {
    SCOPED_TRACE(c.name);
    Loaded loaded(recordingOf(c), c.tracker, c.items);
    ASSERT_TRUE(loaded.process(240.0f));
    ASSERT_TRUE(loaded.converter.buildC3D());
    const std::vector<std::uint8_t>& built = loaded.converter.outputBytes;
    EXPECT_EQ(digest(built), c.digest) << std::hex << digest(built);
    test::MemoryFileSystem files;
    ASSERT_TRUE(saveC3D(loaded.converter, files, "out.c3d", noInput));
    EXPECT_EQ(files.files["out.c3d"], built);
  }
}

// vantrel-convert writes the file while it is built, from pieces handed over on the way, and
// the file is the one written whole.
TEST(OutputDigest, AFileHandedOverWhileBuiltKeepsItsBytes) {
  const Golden c{"handed over", kOrvanta, {ODATA_POS, ODATA_QTRN, ODATA_STYLUS}, 16, 9000, 1, 0};
  const std::vector<std::uint8_t> stream = recordingOf(c).stream();
  const Analysed analysed = analysedCase(c, stream);
  ASSERT_TRUE(analysed.outcome.done());
  const Analysis& analysis = analysed.analysis;
  const std::vector<std::uint8_t> expected = test::writtenC3D(stream, analysis);
  ASSERT_GT(expected.size(), 2 * kHandOverBytes);

  std::vector<std::uint8_t> piece;
  std::vector<std::uint8_t> handedOver;
  std::vector<std::size_t> sizes;
  C3DFileWriter file(analysis, piece, [&](std::span<const std::uint8_t> bytes) {
    handedOver.insert(handedOver.end(), bytes.begin(), bytes.end());
    sizes.push_back(bytes.size());
  });
  ASSERT_TRUE(
      FrameSource(stream, analysis).walk([&](const SensorFrame& frame) { file.add(frame); }));
  file.finish();
  ASSERT_EQ(sizes.size(), expected.size() / kHandOverBytes + 1);
  for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
    EXPECT_GE(sizes[i], kHandOverBytes) << i;
  }
  // The whole file was never held at once.
  EXPECT_LT(piece.capacity(), 2 * kHandOverBytes);
  EXPECT_TRUE(handedOver == expected);
}

}  // namespace
}  // namespace vantrel
