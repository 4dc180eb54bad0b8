/*
 * Exercises C3DStream as a growing byte vector and as a standard stream buffer that can only be
 * read. The append and padding calls extend outputBytes directly, while the reading calls find
 * nothing until a recording has been processed and built. From then on single reads, runs and
 * put-backs share one read position, which the tests follow through in_avail. Writes and seeks
 * through the stream buffer interface must fail and leave both the bytes and that position alone.
 */
#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace vantrel {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr auto kEof = std::char_traits<char>::eof();

// Each call returns the number of bytes it added, 13 in all. 12345 is 0x3039 and lands as 39 30;
// -1.0f is 0xBF800000 and lands as 00 00 80 BF. A count of zero or below adds nothing.
TEST(ByteStream, AppendsLittleEndianValues) {
  C3DStream c;
  EXPECT_EQ(c.appendWord(static_cast<std::uint16_t>(-1)), 2);
  EXPECT_EQ(c.appendWord(12345), 2);
  EXPECT_EQ(c.appendFloat(-1.0f), 4);
  EXPECT_EQ(c.appendByte(static_cast<std::uint8_t>(-4)), 1);
  EXPECT_EQ(c.appendZeroWords(0), 0);
  EXPECT_EQ(c.appendZeroWords(-3), 0);
  EXPECT_EQ(c.appendZeroWords(2), 4);
  EXPECT_EQ(c.outputBytes,
            (Bytes{0xFF, 0xFF, 0x39, 0x30, 0x00, 0x00, 0x80, 0xBF, 0xFC, 0, 0, 0, 0}));
}

// The padding follows from the length of the whole vector: 1000 bytes need 24 to reach 1024, while
// 0 and 512 are whole blocks already and get none.
TEST(ByteStream, PadsTheWholeVectorToBlocks) {
  const struct {
    std::size_t length;
    std::int32_t padding;
  } cases[] = {{0, 0}, {1, 511}, {512, 0}, {513, 511}, {1000, 24}};
  for (const auto& c : cases) {
    C3DStream converter;
    converter.outputBytes.assign(c.length, 7);
    EXPECT_EQ(converter.padToBlock(), c.padding) << c.length;
    EXPECT_EQ(converter.outputBytes.size() % 512, 0u);
    EXPECT_EQ(converter.outputBytes.size(), c.length + static_cast<std::size_t>(c.padding));
  }
}

TEST(ByteStream, NothingReadableBeforeABuild) {
  C3DStream c;
  EXPECT_EQ(c.in_avail(), 0);
  EXPECT_EQ(c.sbumpc(), kEof);
  EXPECT_EQ(c.sgetc(), kEof);
  EXPECT_EQ(c.sungetc(), kEof);
  EXPECT_EQ(c.sputc('x'), kEof);
  EXPECT_TRUE(c.outputBytes.empty());
}

// A converter whose built file is readable.
struct Readable : test::Loaded {
  // Processing has to come before the build. The checks are EXPECT because the ASSERT macros
  // return from the function, which a constructor does not allow.
  Readable()
      : Loaded(RecordingWriter(kOrvanta, {ODATA_POS}).record(test::at(1, -1.0f, 2.0f, 3.0f)),
               kOrvanta, {ODATA_POS}) {
    EXPECT_TRUE(process());
    EXPECT_TRUE(converter.buildC3D());
  }
};

TEST(ByteStream, ReadsTheBuiltBytesInOrder) {
  Readable r;
  C3DStream& c = r.converter;
  const Bytes& file = c.outputBytes;
  const auto n = static_cast<std::streamsize>(file.size());
  ASSERT_EQ(c.in_avail(), n);
  // Looking at a byte does not move the read position, so the loop below still starts at byte 0.
  EXPECT_EQ(c.sgetc(), file[0]);
  Bytes read;
  for (std::streamsize i = 0; i < n; ++i) {
    const auto b = c.sbumpc();
    // Stops before the cast, which would turn an end marker of -1 into the ordinary byte 0xFF.
    ASSERT_GE(b, 0) << i;
    read.push_back(static_cast<std::uint8_t>(b));
  }
  EXPECT_EQ(read, file);
  EXPECT_EQ(c.sbumpc(), kEof);
  EXPECT_EQ(c.in_avail(), 0);
  // The failed read left the position at the end, so one step back gives the last byte and makes
  // it readable again.
  EXPECT_EQ(c.sungetc(), file.back());
  EXPECT_EQ(c.in_avail(), 1);
}

// A byte from 0x80 up must come back as a positive int: 0xBF as 191, where a signed char would
// give -65. The x of -1 in the fixture puts such a byte into the file.
TEST(ByteStream, HighBytesAreNeverEndOfFile) {
  Readable r;
  C3DStream& c = r.converter;
  // The point data begin with the float -1.0: 00 00 80 BF.
  const std::size_t data = 1536;
  ASSERT_EQ(c.outputBytes[data + 3], 0xBF);
  Bytes skipped(data + 3);
  ASSERT_EQ(c.sgetn(reinterpret_cast<char*>(skipped.data()), data + 3),
            static_cast<std::streamsize>(data + 3));
  EXPECT_EQ(c.sgetc(), 0xBF);
  EXPECT_EQ(c.sbumpc(), 0xBF);
}

// The position goes from 1 after the single read to 1001 after the run, then back to 1000, so the
// second run has n - 1000 bytes left to give.
TEST(ByteStream, ReadsRunsWhereSingleReadsLeftOff) {
  Readable r;
  C3DStream& c = r.converter;
  const Bytes& file = c.outputBytes;
  const auto n = static_cast<std::streamsize>(file.size());
  ASSERT_EQ(c.sbumpc(), file[0]);
  std::vector<char> run(1000);
  ASSERT_EQ(c.sgetn(run.data(), 1000), 1000);
  EXPECT_EQ(Bytes(run.begin(), run.end()), Bytes(file.begin() + 1, file.begin() + 1001));
  EXPECT_EQ(c.in_avail(), n - 1001);
  EXPECT_EQ(c.sungetc(), file[1000]);
  // More than is left gives the rest, then nothing.
  std::vector<char> rest(file.size() + 10);
  ASSERT_EQ(c.sgetn(rest.data(), static_cast<std::streamsize>(rest.size())), n - 1000);
  EXPECT_EQ(Bytes(rest.begin(), rest.begin() + (n - 1000)), Bytes(file.begin() + 1000, file.end()));
  EXPECT_EQ(c.sgetn(rest.data(), 10), 0);
  EXPECT_EQ(c.sbumpc(), kEof);
  EXPECT_EQ(c.sungetc(), file.back());
  C3DStream empty;
  EXPECT_EQ(empty.sgetn(rest.data(), 10), 0);
}

// Nothing can be put back at the start. After one read, a different character is refused without
// moving the position, and the matching one moves it back to the start.
TEST(ByteStream, PutBackOnlyOverTheSameCharacter) {
  Readable r;
  C3DStream& c = r.converter;
  EXPECT_EQ(c.sputbackc('\x02'), kEof);
  const int first = c.sbumpc();
  ASSERT_EQ(first, 2);
  EXPECT_EQ(c.sputbackc('\x03'), kEof);
  EXPECT_EQ(c.in_avail(), static_cast<std::streamsize>(c.outputBytes.size() - 1));
  EXPECT_EQ(c.sputbackc('\x02'), 2);
  EXPECT_EQ(c.in_avail(), static_cast<std::streamsize>(c.outputBytes.size()));
}

TEST(ByteStream, WritingAndSeekingFail) {
  Readable r;
  C3DStream& c = r.converter;
  const Bytes before = c.outputBytes;
  EXPECT_EQ(c.sputc('x'), kEof);
  EXPECT_EQ(c.sputn("abc", 3), 0);
  EXPECT_EQ(c.pubseekoff(0, std::ios_base::beg), std::streampos(-1));
  EXPECT_EQ(c.pubseekpos(10), std::streampos(-1));
  EXPECT_EQ(c.outputBytes, before);
  EXPECT_EQ(c.in_avail(), static_cast<std::streamsize>(before.size()));
}

}  // namespace
}  // namespace vantrel
