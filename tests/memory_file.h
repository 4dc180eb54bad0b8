// A file written into memory, for checks that read back what the program writes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "conversion/saving.h"
#include "files/file_system.h"

namespace vantrel::test {

class MemoryFile : public OutputFile {
 public:
  bool write(const std::uint8_t* bytes, std::size_t count) override {
    bytes_.insert(bytes_.end(), bytes, bytes + count);
    return true;
  }
  bool close() override { return true; }
  // Empty again, keeping the room for the next file.
  void clear() { bytes_.clear(); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The C3D file of an analysis as every front end writes it; empty when it was not written.
inline std::vector<std::uint8_t> writtenC3D(std::span<const std::uint8_t> stream,
                                            const Analysis& analysis) {
  MemoryFile file;
  return writeC3D(stream, analysis, file, {}).done() ? file.bytes() : std::vector<std::uint8_t>{};
}

}  // namespace vantrel::test
