#include "conversion/saving.h"

#include <algorithm>

namespace vantrel {

BufferedWriter::BufferedWriter(OutputFile& file) : file_(file), buffer_(kBufferSize) {}

void BufferedWriter::writeOut(std::span<const std::uint8_t> bytes) {
  if (!failed_ && !bytes.empty() && !file_.write(bytes.data(), bytes.size())) {
    failed_ = true;
  }
}

void BufferedWriter::flush() {
  writeOut({buffer_.data(), used_});
  used_ = 0;
}

bool BufferedWriter::makeWhole() {
  flush();
  const bool whole = file_.makeWhole();
  return !failed_ && whole;
}

bool BufferedWriter::close() {
  flush();
  const bool closed = file_.close();
  return !failed_ && closed;
}

// Copies as many bytes as the buffer has room for and returns the rest.
std::span<const std::uint8_t> BufferedWriter::store(std::span<const std::uint8_t> bytes) {
  const std::size_t taken = std::min(bytes.size(), kBufferSize - used_);
  std::copy_n(bytes.begin(), taken, buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
  used_ += taken;
  if (used_ == kBufferSize) {
    flush();
  }
  return bytes.subspan(taken);
}

void BufferedWriter::write(std::span<const std::uint8_t> bytes) {
  // Bytes already waiting go first, so that the file keeps the order of the writes.
  if (used_ > 0) {
    bytes = store(bytes);
  }
  if (bytes.size() >= kBufferSize) {
    writeOut(bytes);
  } else {
    store(bytes);
  }
}

}  // namespace vantrel
