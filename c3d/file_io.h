// Our own file layer: files opened for reading or for writing, behind an interface so that
// tests can make reads and writes fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vantrel {

class InputFile {
 public:
  virtual ~InputFile() = default;
  virtual std::optional<std::uint64_t> length() = 0;
  // Reads exactly `count` bytes or fails.
  virtual bool read(std::uint8_t* into, std::size_t count) = 0;
};

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual bool write(const std::uint8_t* bytes, std::size_t count) = 0;
  virtual bool close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual std::unique_ptr<InputFile> openForReading(const std::string& path) = 0;
  // Created, or emptied when it exists; binary.
  virtual std::unique_ptr<OutputFile> createForWriting(const std::string& path) = 0;
  virtual void remove(const std::string& path) = 0;
};

FileSystem& diskFileSystem();

// The whole content of a file, as Open reads it.
struct InputBuffer {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::uint32_t length = 0;
};

// Input lengths are 32-bit: files of 4 GiB or more are refused.
inline constexpr std::uint64_t kMaxInputLength = 0xFFFFFFFFull;

// Nothing when the file cannot be opened or read whole, or is too long.
std::optional<InputBuffer> readWholeFile(FileSystem& files, const std::string& path);

}  // namespace vantrel
