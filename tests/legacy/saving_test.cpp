/*
 * Saves built recordings into an in-memory file system and compares the resulting files and the
 * sizes of the single writes. The converter is read as a stream buffer: in_avail() counts the
 * bytes still to be saved, a finished save uses them up and a failed one leaves them for the next
 * try. The two writers underneath are also driven alone, one for how it groups writes, the other
 * for order and for reporting a failure. Contents are compared only after close(), since bytes may
 * still be waiting until then.
 */
#include "conversion/saving.h"

#include <gtest/gtest.h>

#include "conversion/legacy/archive.h"
#include "files/write_behind.h"
#include "tests/fake_files.h"
#include "tests/test_support.h"

namespace vantrel {
namespace {

using test::at;
using test::Loaded;
using test::MemoryFileSystem;
using test::noInput;

// A built recording a little longer than four buffers of the archive: every record gives one
// 64-byte point group.
struct Built : Loaded {
  // The base is initialised from writer(), which has to be static because no Built exists yet at
  // that point. The checks are EXPECT because ASSERT returns from the function, which a
  // constructor does not allow.
  Built() : Loaded(writer(), kOrvanta, {ODATA_POS, ODATA_QTRN}) {
    EXPECT_TRUE(process());
    EXPECT_TRUE(converter.buildC3D());
  }
  static RecordingWriter writer() {
    RecordingWriter w(kOrvanta, {ODATA_POS, ODATA_QTRN});
    // At 64 bytes a record the points alone fill four buffers, and the sensors take turns as 1, 2,
    // 3. The point groups must stay 64 bytes long for the size check in the first test to hold.
    for (std::size_t i = 0; i < 4 * BufferedWriter::kBufferSize / 64; ++i) {
      w.record(at(static_cast<std::uint32_t>(1 + i % 3), static_cast<float>(i)));
    }
    return w;
  }
};

TEST(Saving, WritesTheWholeFileInOneWrite) {
  Built built;
  const std::vector<std::uint8_t> expected = built.converter.outputBytes;
  ASSERT_GT(expected.size(), 3 * BufferedWriter::kBufferSize);
  MemoryFileSystem files;
  ASSERT_TRUE(saveC3D(built.converter, files, "out.c3d", noInput));
  EXPECT_EQ(files.files["out.c3d"], expected);
  EXPECT_EQ(expected.size() % 512, 0u);
  EXPECT_EQ(built.converter.in_avail(), 0);
  EXPECT_EQ(files.writeSizes, std::vector<std::size_t>{expected.size()});
}

// Each case lists the sizes handed to the writer and the sizes that must reach the file. For 10,
// 5000, 3 the first kBuffer - 10 bytes of the long run fill the buffer, which goes out whole; the
// remaining 5010 - kBuffer wait and leave together with the last 3.
TEST(BufferedWriter, GathersSmallWritesAndPassesLongRunsStraightOn) {
  constexpr std::size_t kBuffer = BufferedWriter::kBufferSize;
  const struct {
    std::vector<std::size_t> writes;
    std::vector<std::size_t> fileWrites;
  } cases[] = {
      {{10, 20, 30}, {60}},
      {{kBuffer}, {kBuffer}},
      {{3 * kBuffer + 5}, {3 * kBuffer + 5}},
      {{10, kBuffer - 10, 7}, {kBuffer, 7}},
      // Waiting bytes are topped up and written first, so the order holds.
      {{10, 5000, 3}, {kBuffer, 5000 + 10 - kBuffer + 3}},
      {{10, 2 * kBuffer, 1}, {kBuffer, 2 * kBuffer + 10 - kBuffer, 1}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    MemoryFileSystem files;
    auto file = files.createForWriting("x", noInput);
    BufferedWriter archive(**file);
    std::vector<std::uint8_t> written;
    for (std::size_t size : c.writes) {
      std::vector<std::uint8_t> bytes(size);
      for (std::uint8_t& b : bytes) {
        // The value follows from the position in the whole sequence, and as 7 is odd it repeats
        // only after 256 bytes, so runs written in the wrong order show up.
        b = static_cast<std::uint8_t>(written.size() * 7 + 1);
        written.push_back(b);
      }
      archive.write(bytes);
    }
    // The 60 bytes of the first case never fill the buffer, so it is close() that passes them on.
    EXPECT_TRUE(archive.close());
    EXPECT_EQ(files.files["x"], written);
    EXPECT_EQ(files.writeSizes, c.fileWrites);
  }
}

TEST(Saving, FailedWriteKeepsTheOldFileAndTheNextSaveWritesEverything) {
  Built built;
  const std::vector<std::uint8_t> expected = built.converter.outputBytes;
  MemoryFileSystem files;
  files.files["out.c3d"] = {1, 2, 3};
  // Less than the built file holds, so the save fails after the file has been created, not before.
  files.writeLimit = 5000;
  const Outcome failure = saveC3D(built.converter, files, "out.c3d", noInput);
  EXPECT_EQ(failure.kind, OutcomeKind::FileFailure);
  EXPECT_EQ(failure.reason, test::kNoSpace);
  EXPECT_EQ(files.files["out.c3d"], (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(built.converter.in_avail(), static_cast<std::streamsize>(expected.size()));

  files.writeLimit = SIZE_MAX;
  // The same converter is saved again without rebuilding, which works only if the failed save left
  // the read position at the start.
  ASSERT_TRUE(saveC3D(built.converter, files, "out.c3d", noInput));
  EXPECT_EQ(files.files["out.c3d"], expected);
}

TEST(Saving, FileThatCannotBeCreatedKeepsTheBytesReadable) {
  Built built;
  MemoryFileSystem files;
  files.createFailure = "Permission denied";
  const std::streamsize pending = built.converter.in_avail();
  const Outcome failure = saveC3D(built.converter, files, "out.c3d", noInput);
  EXPECT_EQ(failure.kind, OutcomeKind::FileFailure);
  EXPECT_EQ(failure.reason, "Permission denied");
  EXPECT_EQ(built.converter.in_avail(), pending);
}

TEST(Saving, CopiesOnlyTheBytesNotYetRead) {
  Built built;
  const std::vector<std::uint8_t>& file = built.converter.outputBytes;
  std::vector<char> skipped(5000);
  // Reading through the stream buffer moves the position the copy starts from, so the file must
  // begin at byte 5000.
  ASSERT_EQ(built.converter.sgetn(skipped.data(), 5000), 5000);
  MemoryFileSystem files;
  auto out = files.createForWriting("rest", noInput);
  BufferedWriter archive(**out);
  copyToArchive(archive, built.converter);
  EXPECT_TRUE(archive.close());
  EXPECT_EQ(files.files["rest"], std::vector<std::uint8_t>(file.begin() + 5000, file.end()));
  EXPECT_EQ(built.converter.in_avail(), 0);
}

TEST(Saving, NothingReadableWritesNothing) {
  C3DStream empty;
  MemoryFileSystem files;
  auto file = files.createForWriting("x", noInput);
  BufferedWriter archive(**file);
  copyToArchive(archive, empty);
  EXPECT_TRUE(archive.close());
  EXPECT_TRUE(files.files["x"].empty());
  EXPECT_TRUE(files.writeSizes.empty());
}

TEST(WriteBehind, WritesEverythingInOrderOrSaysWhyNot) {
  std::vector<std::uint8_t> written;
  for (std::size_t size : {1u, 4096u, 300000u, 7u, 5000000u, 0u, 12u}) {
    for (std::size_t i = 0; i < size; ++i) {
      written.push_back(static_cast<std::uint8_t>(written.size() * 13 + 5));
    }
  }
  for (std::size_t limit : {SIZE_MAX, std::size_t{400000}}) {
    MemoryFileSystem files;
    files.files["out.c3d"] = {1};
    files.writeLimit = limit;
    auto target = files.createForWriting("out.c3d", noInput);
    WriteBehindFile behind(**target);
    // Writes go on until one has failed; the failure shows at the latest in close().
    bool accepted = true;
    // The 5,304,116 bytes go over as 53 pieces of 100,000 and one of 4,116. The smaller limit is
    // used up by the first four pieces, so a later one has to fail.
    for (std::size_t at = 0; at < written.size() && accepted; at += 100000) {
      accepted =
          behind.write(written.data() + at, std::min<std::size_t>(100000, written.size() - at));
    }
    const bool closed = behind.close();
    if (limit == SIZE_MAX) {
      EXPECT_TRUE(closed);
      EXPECT_TRUE(files.files["out.c3d"] == written);
    } else {
      EXPECT_FALSE(closed);
      EXPECT_EQ(behind.failure(), test::kNoSpace);
      EXPECT_EQ(files.files["out.c3d"], std::vector<std::uint8_t>{1});
    }
  }
}

}  // namespace
}  // namespace vantrel
