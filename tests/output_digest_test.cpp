// Digests of whole built files, taken from the straightforward byte-by-byte writers, so that
// faster writers are held to exactly the same bytes.
#include <gtest/gtest.h>

#include "c3d/c3d_file.h"
#include "conversion/legacy/archive.h"
#include "conversion/saving.h"
#include "input/frame_source.h"
#include "tests/fake_files.h"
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

TEST(OutputDigest, BuiltAndSavedFilesKeepTheirBytes) {
  const Golden cases[] = {
      {"euler, deg",
       kOrvanta,
       {ODATA_POS, ODATA_ORI, ODATA_STYLUS},
       3,
       40,
       180,
       0x1d5584142528c062ull},
      {"euler, rad", kOrvanta, {ODATA_POS, ODATA_ORI_EP}, 2, 30, 3, 0xb605bb64afce9330ull},
      {"quaternion",
       kOrvanta,
       {ODATA_POS, ODATA_QTRN, ODATA_EXTSYNC},
       4,
       30,
       1,
       0x7cbcba4544c51976ull},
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
       0x34941fd05be0a78dull},
      {"hub, euler", kHubTracker, {}, 0, 20, 0, 0xfc1b5da6c6b84939ull},
      {"hub, quaternion", kHubTracker, {ODATA_POS, ODATA_QTRN}, 0, 20, 0, 0x4e4f1b73a96eeeaaull},
      {"long", kOrvanta, {ODATA_POS}, 1, 70000, 0, 0x34d91ee0e128f11cull},
  };
  for (const Golden& c : cases) {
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
// the file is the one the converter builds whole.
TEST(OutputDigest, AFileHandedOverWhileBuiltKeepsItsBytes) {
  const Golden c{"handed over", kOrvanta, {ODATA_POS, ODATA_QTRN, ODATA_STYLUS}, 16, 9000, 1, 0};
  Loaded loaded(recordingOf(c), c.tracker, c.items);
  ASSERT_TRUE(loaded.process(240.0f));
  ASSERT_TRUE(loaded.converter.buildC3D());
  const std::vector<std::uint8_t>& expected = loaded.converter.outputBytes;
  ASSERT_GT(expected.size(), 2 * kHandOverBytes);

  const Analysis analysis = loaded.converter.analysis();
  std::vector<std::uint8_t> piece;
  std::vector<std::uint8_t> handedOver;
  std::vector<std::size_t> sizes;
  C3DFileWriter file(analysis, piece, [&](std::span<const std::uint8_t> bytes) {
    handedOver.insert(handedOver.end(), bytes.begin(), bytes.end());
    sizes.push_back(bytes.size());
  });
  ASSERT_TRUE(FrameSource(loaded.converter.stream(), analysis).walk([&](const SensorFrame& frame) {
    file.add(frame);
  }));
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
