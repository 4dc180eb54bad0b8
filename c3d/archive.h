// A buffered byte writer over an output file, and the saving of a built C3D file.
#pragma once

#include <cstdint>
#include <streambuf>
#include <string>
#include <vector>

#include "c3d/file_io.h"
#include "input/c3d_stream.h"

namespace vantrel {

class Archive {
 public:
  // With 4 KiB the write calls, not the copying, took most of a save's time: about six times
  // that of one write of the whole file.
  static constexpr std::size_t kBufferSize = 256 * 1024;

  explicit Archive(OutputFile& file);
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // Takes up to `count` bytes from `source`, as many at a time as the buffer has room for.
  void putFrom(std::streambuf& source, std::streamsize count);

  // Writes out what the buffer holds and closes the file; false when any write failed.
  bool close();
  bool failed() const { return failed_; }

 private:
  void flush();

  OutputFile& file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// Writes every byte that the converter still has to read, in order.
Archive& copyToArchive(Archive& archive, C3DStream& converter);

// Saves the converter's readable bytes to `path`. On failure no partial file is left and the
// bytes are readable from the first one again.
bool saveC3D(C3DStream& converter, FileSystem& files, const std::string& path);

}  // namespace vantrel
