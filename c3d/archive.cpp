#include "c3d/archive.h"

namespace vantrel {

Archive::Archive(OutputFile& file) : file_(file), buffer_(kBufferSize) {}

void Archive::flush() {
  if (!failed_ && used_ > 0 && !file_.write(buffer_.data(), used_)) {
    failed_ = true;
  }
  used_ = 0;
}

bool Archive::close() {
  flush();
  const bool closed = file_.close();
  return !failed_ && closed;
}

Archive& copyToArchive(Archive& archive, C3DStream& converter) {
  const std::streamsize count = converter.in_avail();
  for (std::streamsize i = 0; i < count; ++i) {
    archive.put(static_cast<std::uint8_t>(converter.sbumpc()));
  }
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
