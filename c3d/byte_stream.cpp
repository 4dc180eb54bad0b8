#include <algorithm>
#include <bit>
#include <cstring>

#include "input/bytes.h"
#include "input/c3d_stream.h"

namespace vantrel {

namespace {

constexpr std::size_t kBlockSize = 512;

// Floats are appended as they lie in memory, which is the little-endian order of the file.
static_assert(std::endian::native == std::endian::little);

}  // namespace

std::int32_t C3DStream::appendByte(std::uint8_t value) {
  outputBytes.push_back(value);
  return 1;
}

std::int32_t C3DStream::appendWord(std::uint16_t value) {
  pushU16(outputBytes, value);
  return 2;
}

std::int32_t C3DStream::appendFloat(float value) {
  appendFloats({&value, 1});
  return 4;
}

// One insert for the whole run: one per byte costs more than the point data's arithmetic.
void C3DStream::appendFloats(std::span<const float> values) {
  const std::span<const std::byte> bytes = std::as_bytes(values);
  const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data());
  outputBytes.insert(outputBytes.end(), first, first + bytes.size());
}

std::int32_t C3DStream::appendZeroWords(std::int32_t count) {
  if (count <= 0) {
    return 0;
  }
  outputBytes.insert(outputBytes.end(), 2 * static_cast<std::size_t>(count), 0);
  return 2 * count;
}

std::int32_t C3DStream::padToBlock() {
  const std::size_t padding = (kBlockSize - outputBytes.size() % kBlockSize) % kBlockSize;
  outputBytes.insert(outputBytes.end(), padding, 0);
  return static_cast<std::int32_t>(padding);
}

void C3DStream::openReadRange() {
  readBegin = readPos = outputBytes.data();
  readEnd = outputBytes.data() + outputBytes.size();
}

// Everything appended so far is final once the point data have begun. Clearing keeps the
// vector's memory, so the next piece is built in memory already touched.
void C3DStream::handOverFinishedBytes() {
  if (finishedBytes && outputBytes.size() >= kHandOverBytes) {
    finishedBytes(outputBytes);
    outputBytes.clear();
  }
}

void C3DStream::rewindReadRange() {
  readPos = readBegin;
}

std::span<const std::uint8_t> C3DStream::takeUnread(std::size_t most) {
  const std::span<const std::uint8_t> unread(
      readPos, std::min(most, static_cast<std::size_t>(readEnd - readPos)));
  readPos += unread.size();
  return unread;
}

std::streamsize C3DStream::showmanyc() {
  return readEnd - readPos;
}

C3DStream::int_type C3DStream::underflow() {
  if (readPos == readEnd) {
    return traits_type::eof();
  }
  return traits_type::to_int_type(static_cast<char>(*readPos));
}

C3DStream::int_type C3DStream::uflow() {
  if (readPos == readEnd) {
    return traits_type::eof();
  }
  return traits_type::to_int_type(static_cast<char>(*readPos++));
}

// A run straight from the read range, where the base would call uflow once per byte.
std::streamsize C3DStream::xsgetn(char* s, std::streamsize count) {
  const std::streamsize run = std::min<std::streamsize>(count, readEnd - readPos);
  if (run <= 0) {
    return 0;
  }
  std::memcpy(s, readPos, static_cast<std::size_t>(run));
  readPos += run;
  return run;
}

C3DStream::int_type C3DStream::pbackfail(int_type c) {
  if (readPos == readBegin) {
    return traits_type::eof();
  }
  const char previous = static_cast<char>(readPos[-1]);
  if (!traits_type::eq_int_type(c, traits_type::eof()) &&
      !traits_type::eq(traits_type::to_char_type(c), previous)) {
    return traits_type::eof();
  }
  --readPos;
  return traits_type::to_int_type(previous);
}

}  // namespace vantrel
