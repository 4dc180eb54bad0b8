#include "conversion/saving.h"

#include <algorithm>
#include <new>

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

// The read range is one run of memory, so the file gets it in long runs rather than through
// the stream a byte or a buffer at a time; between two runs the converter's progress hook
// learns how far the copy has come, and may stop it.
BufferedWriter& copyToArchive(BufferedWriter& archive, C3DStream& converter) {
  const auto total = static_cast<double>(converter.in_avail());
  double copied = 0;
  while (converter.in_avail() > 0 && converter.reportProgress(copied / total)) {
    const std::span<const std::uint8_t> run = converter.takeUnread(kProgressStride);
    archive.write(run);
    copied += static_cast<double>(run.size());
  }
  return archive;
}

namespace {

Outcome save(C3DStream& converter, FileSystem& files, const std::string& path,
             const IsInput& isInput) {
  Expected<std::unique_ptr<OutputFile>> file = files.createForWriting(path, isInput);
  if (!file) {
    return {OutcomeKind::FileFailure, file.reason()};
  }
  BufferedWriter writer(**file);
  copyToArchive(writer, converter);
  // Stopped before the file was whole: dropped unclosed, the new file is removed.
  if (converter.in_avail() > 0 || !converter.reportProgress(1.0)) {
    return {OutcomeKind::Stopped};
  }
  if (!writer.close()) {
    return {OutcomeKind::FileFailure, (*file)->failure()};
  }
  return {};
}

}  // namespace

Outcome saveC3D(C3DStream& converter, FileSystem& files, const std::string& path,
                const IsInput& isInput) {
  Outcome outcome;
  try {
    outcome = save(converter, files, path, isInput);
  } catch (const std::bad_alloc&) {
    outcome = {OutcomeKind::OutOfMemory};
  }
  if (!outcome) {
    converter.rewindReadRange();
  }
  return outcome;
}

}  // namespace vantrel
