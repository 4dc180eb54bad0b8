/*
 * Appends to the built bytes and serves them back as a stream buffer. Reading rests on three
 * pointers into outputBytes, with readBegin <= readPos <= readEnd, or all null while nothing is
 * built. The base class's own get area is left unset, so its public read calls come through to the
 * overrides here. takeUnread moves the same readPos, so both ways of reading can be mixed.
 */
#include <algorithm>
#include <cstring>

#include "c3d/output_bytes.h"
#include "conversion/legacy/c3d_stream.h"

namespace vantrel {

std::int32_t C3DStream::appendByte(std::uint8_t value) {
  return vantrel::appendByte(outputBytes, value);
}

std::int32_t C3DStream::appendWord(std::uint16_t value) {
  return vantrel::appendWord(outputBytes, value);
}

std::int32_t C3DStream::appendFloat(float value) {
  return vantrel::appendFloat(outputBytes, value);
}

std::int32_t C3DStream::appendZeroWords(std::int32_t count) {
  return vantrel::appendZeroWords(outputBytes, count);
}

std::int32_t C3DStream::padToBlock() {
  return vantrel::padToBlock(outputBytes);
}

// The pointers hold only while outputBytes is left alone; a later append may move its storage.
void C3DStream::openReadRange() {
  readBegin = readPos = outputBytes.data();
  readEnd = outputBytes.data() + outputBytes.size();
}

void C3DStream::rewindReadRange() {
  readPos = readBegin;
}

// With 10 asked for and 4 left the span has 4 bytes; at the end it is empty. It is a view of
// outputBytes, not a copy.
std::span<const std::uint8_t> C3DStream::takeUnread(std::size_t most) {
  const std::span<const std::uint8_t> unread(
      readPos, std::min(most, static_cast<std::size_t>(readEnd - readPos)));
  readPos += unread.size();
  return unread;
}

// in_avail() returns this count. At the end it is 0, which ends the loop in copyToArchive.
std::streamsize C3DStream::showmanyc() {
  return readEnd - readPos;
}

C3DStream::int_type C3DStream::underflow() {
  if (readPos == readEnd) {
    return traits_type::eof();
  }
  // The byte 0xFF becomes 255 here, not -1, so it is not taken for the end of the stream. Unlike
  // uflow, this leaves readPos where it is.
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
  // Also covers a converter with nothing built: the null pointers differ by 0, and memcpy is not
  // reached.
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
  // An eof argument asks for a plain step back. Another character must equal the byte before,
  // since the built bytes are not written to from here.
  if (!traits_type::eq_int_type(c, traits_type::eof()) &&
      !traits_type::eq(traits_type::to_char_type(c), previous)) {
    return traits_type::eof();
  }
  --readPos;
  return traits_type::to_int_type(previous);
}

}  // namespace vantrel
