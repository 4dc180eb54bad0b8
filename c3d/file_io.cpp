/*
 * Wraps POSIX descriptors in objects that each own one and close it when destroyed. Reads and
 * writes loop until the full count has passed, so callers see success or failure, never a partial
 * transfer. readWholeFile goes through the FileSystem interface alone: open, ask the length,
 * allocate, read once.
 */
#include "c3d/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vantrel {

namespace {

// Repeats a read or write call until `count` bytes have passed or it fails.
template <typename Call>
bool transferAll(Call call, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = call(done, count - done);
    // A signal came before any byte moved, so `done` still holds and the same call is repeated.
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // Zero from a read means the file ended early; failing here also keeps the loop from spinning.
    if (n <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

class DiskInputFile : public InputFile {
 public:
  explicit DiskInputFile(int fd) : fd_(fd) {}
  ~DiskInputFile() override { ::close(fd_); }

  std::optional<std::uint64_t> length() override {
    struct stat status;
    // Only a regular file's st_size tells how much can be read, so pipes and directories give no
    // length.
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
  }

  bool read(std::uint8_t* into, std::size_t count) override {
    return transferAll(
        [&](std::size_t done, std::size_t left) { return ::read(fd_, into + done, left); }, count);
  }

 private:
  int fd_;
};

class DiskOutputFile : public OutputFile {
 public:
  explicit DiskOutputFile(int fd) : fd_(fd) {}
  // The result is lost here, so a caller that must know whether closing worked calls close()
  // first.
  ~DiskOutputFile() override { close(); }

  bool write(const std::uint8_t* bytes, std::size_t count) override {
    return fd_ >= 0 &&
           transferAll(
               [&](std::size_t done, std::size_t left) { return ::write(fd_, bytes + done, left); },
               count);
  }

  bool close() override {
    if (fd_ < 0) {
      return true;
    }
    const bool closed = ::close(fd_) == 0;
    // Cleared even after a failed close, so the destructor cannot close a number that has since
    // been reused.
    fd_ = -1;
    return closed;
  }

 private:
  int fd_;
};

class DiskFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd < 0 ? nullptr : std::make_unique<DiskInputFile>(fd);
  }

  std::unique_ptr<OutputFile> createForWriting(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd < 0 ? nullptr : std::make_unique<DiskOutputFile>(fd);
  }

  void remove(const std::string& path) override { ::unlink(path.c_str()); }
};

}  // namespace

FileSystem& diskFileSystem() {
  static DiskFileSystem files;
  return files;
}

std::optional<InputBuffer> readWholeFile(FileSystem& files, const std::string& path) {
  std::unique_ptr<InputFile> file = files.openForReading(path);
  if (!file) {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> length = file->length();
  // Checked before the cast to 32 bits, which would wrap a longer length.
  if (!length || *length > kMaxInputLength) {
    return std::nullopt;
  }
  InputBuffer buffer;
  buffer.length = static_cast<std::uint32_t>(*length);
  // Left uninitialised, since the read fills it or the buffer is dropped. An empty file gives a
  // buffer of length 0, not a failure.
  buffer.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(buffer.length);
  if (!file->read(buffer.bytes.get(), buffer.length)) {
    return std::nullopt;
  }
  return buffer;
}

}  // namespace vantrel
