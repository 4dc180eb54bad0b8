// A file system in memory whose reads and writes can be made to fail.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "c3d/file_io.h"

namespace vantrel::testing {

class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::vector<std::uint8_t>> files;
  // Writes fail once a file holds this many bytes.
  std::size_t writeLimit = SIZE_MAX;
  bool failReads = false;
  bool failCreate = false;
  std::uint64_t reportedLength = 0;  // 0: the real length
  std::vector<std::size_t> writeSizes;

  std::unique_ptr<InputFile> openForReading(const std::string& path) override {
    const auto found = files.find(path);
    if (found == files.end()) {
      return nullptr;
    }
    return std::make_unique<Reader>(*this, found->second);
  }

  std::unique_ptr<OutputFile> createForWriting(const std::string& path) override {
    if (failCreate) {
      return nullptr;
    }
    files[path].clear();
    return std::make_unique<Writer>(*this, files[path]);
  }

  void remove(const std::string& path) override { files.erase(path); }

 private:
  struct Reader : InputFile {
    MemoryFileSystem& fs;
    const std::vector<std::uint8_t>& bytes;
    Reader(MemoryFileSystem& f, const std::vector<std::uint8_t>& b) : fs(f), bytes(b) {}
    std::optional<std::uint64_t> length() override {
      return fs.reportedLength != 0 ? fs.reportedLength : bytes.size();
    }
    bool read(std::uint8_t* into, std::size_t count) override {
      if (fs.failReads || count > bytes.size()) {
        return false;
      }
      std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count), into);
      return true;
    }
  };

  struct Writer : OutputFile {
    MemoryFileSystem& fs;
    std::vector<std::uint8_t>& bytes;
    Writer(MemoryFileSystem& f, std::vector<std::uint8_t>& b) : fs(f), bytes(b) {}
    bool write(const std::uint8_t* data, std::size_t count) override {
      fs.writeSizes.push_back(count);
      const std::size_t room = fs.writeLimit > bytes.size() ? fs.writeLimit - bytes.size() : 0;
      bytes.insert(bytes.end(), data, data + std::min(room, count));
      return count <= room;
    }
    bool close() override { return true; }
  };
};

}  // namespace vantrel::testing
