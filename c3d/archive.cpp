/*
 * Collects bytes in a fixed buffer on their way from a converter to an output file. putFrom()
 * fills the buffer and flushes it when full; close() writes the rest and reports whether the
 * writes and the closing succeeded, so it has to be called last. saveC3D() runs the whole path and
 * undoes it on failure.
 */
#include "c3d/archive.h"

#include <algorithm>

namespace vantrel {

Archive::Archive(OutputFile& file) : file_(file), buffer_(kBufferSize) {}

void Archive::flush() {
  if (!failed_ && used_ > 0 && !file_.write(buffer_.data(), used_)) {
    // The failure sticks: later flushes write nothing but still empty the buffer, so putFrom()
    // keeps running to its end.
    failed_ = true;
  }
  used_ = 0;
}

bool Archive::close() {
  flush();
  const bool closed = file_.close();
  return !failed_ && closed;
}

void Archive::putFrom(std::streambuf& source, std::streamsize count) {
  while (count > 0) {
    if (used_ == kBufferSize) {
      flush();
    }
    const auto room = static_cast<std::streamsize>(kBufferSize - used_);
    const std::streamsize got =
        source.sgetn(reinterpret_cast<char*>(buffer_.data() + used_), std::min(count, room));
    if (got <= 0) {
      return;
    }
    used_ += static_cast<std::size_t>(got);
    count -= got;
  }
}

Archive& copyToArchive(Archive& archive, C3DStream& converter) {
  archive.putFrom(converter, converter.in_avail());
  return archive;
}

bool saveC3D(C3DStream& converter, FileSystem& files, const std::string& path) {
  std::unique_ptr<OutputFile> file = files.createForWriting(path);
  if (!file) {
    return false;
  }
  Archive archive(*file);
  copyToArchive(archive, converter);
  if (archive.close()) {
    return true;
  }
  files.remove(path);
  converter.rewindReadRange();
  return false;
}

}  // namespace vantrel
