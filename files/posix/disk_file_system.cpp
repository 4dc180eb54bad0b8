// The file layer on a POSIX file system: inputs mapped read-only, outputs written beside their
// target and renamed over it.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string_view>
#include <utility>

#include "files/file_system.h"
#include "files/paths.h"
#include "files/posix/signal_guard.h"
#include "files/replacing_file.h"

namespace vantrel {

namespace {

constexpr std::string_view kChangedReason = "The file changed while it was being read";
constexpr std::string_view kShrankReason =
    "The file shrank or could not be read while it was being read";
// As many links as the system itself follows before it gives up.
constexpr int kMaxLinkHops = 40;
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 0777;

struct FileKind {
  mode_t type;
  std::string_view reason;
};

constexpr FileKind kUnreadableKinds[] = {
    {S_IFIFO, "Is a FIFO, not a regular file"},
    {S_IFCHR, "Is a device, not a regular file"},
    {S_IFBLK, "Is a device, not a regular file"},
    {S_IFSOCK, "Is a socket, not a regular file"},
};

Failure notRegular(mode_t mode) {
  if (S_ISDIR(mode)) {
    return systemFailure(EISDIR);
  }
  for (const FileKind& kind : kUnreadableKinds) {
    if ((mode & S_IFMT) == kind.type) {
      return {std::string(kind.reason)};
    }
  }
  return {"Not a regular file"};
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes the file; false with errno set when closing reported an error.
  bool reset() { return fd_ < 0 || ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

// Repeats the write until every byte is written or it fails; errno tells why.
bool writeAll(int fd, const std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      errno = n == 0 ? EIO : errno;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

class Mapping {
 public:
  Mapping(void* address, std::size_t length) : address_(address), length_(length) {}
  ~Mapping() {
    if (address_ != nullptr) {
      ::munmap(address_, length_);
    }
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  std::span<const std::uint8_t> bytes() const {
    return {static_cast<const std::uint8_t*>(address_), length_};
  }

 private:
  void* address_;
  std::size_t length_;
};

// The file mapped read-only. A file that shrinks while mapped would end the program at the
// next read of a lost page; the guard turns that into zeros and a damage report, and the file
// is watched for changes through its descriptor.
class MappedInput : public InputSource {
 public:
  MappedInput(FileDescriptor fd, const struct stat& status, void* address)
      : fd_(std::move(fd)),
        mapping_(address, static_cast<std::size_t>(status.st_size)),
        modified_(status.st_mtim),
        guard_(address, static_cast<std::size_t>(status.st_size)) {}

  bool guarded() const { return guard_.active(); }

  std::span<const std::uint8_t> bytes() const override { return mapping_.bytes(); }

  std::optional<Failure> damage() const override {
    if (guard_.faulted()) {
      return Failure{std::string(kShrankReason)};
    }
    struct stat now;
    if (::fstat(fd_.get(), &now) != 0 || static_cast<std::size_t>(now.st_size) != bytes().size() ||
        now.st_mtim.tv_sec != modified_.tv_sec || now.st_mtim.tv_nsec != modified_.tv_nsec) {
      return Failure{std::string(kChangedReason)};
    }
    return std::nullopt;
  }

 private:
  // Destroyed in reverse: the guard goes before the mapping it watches.
  FileDescriptor fd_;
  Mapping mapping_;
  struct timespec modified_;
  MappingGuard guard_;
};

// Written as it is and never removed: a device, a FIFO, standard output.
class StraightFile : public OutputFile {
 public:
  StraightFile(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~StraightFile() override { close(); }

  bool write(const std::uint8_t* bytes, std::size_t count) override {
    return writeAll(fd_, bytes, count) || fail(systemFailure(errno));
  }

  bool close() override {
    if (owned_ && fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0) {
      return fail(systemFailure(errno));
    }
    return failure().empty();
  }

 private:
  int fd_;
  bool owned_;
};

// The new file beside the target, which a termination signal removes too.
class PosixReplacingFile : public ReplacingFile {
 public:
  PosixReplacingFile(FileDescriptor fd, std::string temporary, std::string target)
      : ReplacingFile([fd = fd.get()] {
          return ::fdatasync(fd) == 0 ? std::nullopt : std::optional(systemFailure(errno));
        }),
        fd_(std::move(fd)),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        guard_(temporary_.c_str()) {}

  ~PosixReplacingFile() override { discard(); }

  bool active() const { return guard_.active(); }

 private:
  // The reason in errno when the call was not done.
  static std::optional<Failure> failureUnless(bool done) {
    return done ? std::nullopt : std::optional(systemFailure(errno));
  }

  std::optional<Failure> writeBytes(const std::uint8_t* bytes, std::size_t count) override {
    return failureUnless(writeAll(fd_.get(), bytes, count));
  }
  std::optional<Failure> flushToDisk() override { return failureUnless(::fsync(fd_.get()) == 0); }
  std::optional<Failure> closeFile() override { return failureUnless(fd_.reset()); }

  std::optional<Failure> putInPlace() override {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      return systemFailure(errno);
    }
    guard_.release();
    return std::nullopt;
  }

  void removeFile() override {
    fd_.reset();
    ::unlink(temporary_.c_str());
    guard_.release();
  }

  FileDescriptor fd_;
  std::string temporary_;
  std::string target_;
  TemporaryFileGuard guard_;
};

// The file that `path` finally names, following symlinks in its last part as open() would; a
// name that does not exist (yet) is where the file will be made.
Expected<std::string> resolveLinks(std::string path) {
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) {
      return errno == ENOENT ? Expected<std::string>(path) : systemFailure(errno);
    }
    if (!S_ISLNK(status.st_mode)) {
      return path;
    }
    std::string link(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0 || static_cast<std::size_t>(length) >= link.size()) {
      return systemFailure(length < 0 ? errno : ENAMETOOLONG);
    }
    link.resize(static_cast<std::size_t>(length));
    path = link.starts_with('/') ? link : folderOf(path) + link;
  }
  return systemFailure(ELOOP);
}

// Gives the new file the owner and the permission bits of the one it replaces. Only the
// superuser may give a file away: for anyone else the new file stays theirs.
void takeOver(int fd, const struct stat& replaced) {
  [[maybe_unused]] const int owned = ::fchown(fd, replaced.st_uid, replaced.st_gid);
  ::fchmod(fd, replaced.st_mode & kPermissionBits);
}

// A new file beside the target, made with the target's permission bits when it replaces one.
Expected<std::unique_ptr<OutputFile>> createReplacing(const std::string& target,
                                                      const struct stat* replaced) {
  std::mt19937_64 random{std::random_device{}()};
  // The file and its guard come into being together, so a signal never leaves it behind.
  const TerminationSignalsHeld held;
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    std::string temporary = temporaryNameBeside(target, random);
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                             kNewFileMode));
    if (!fd.valid() && errno == EEXIST) {
      continue;
    }
    if (!fd.valid()) {
      return systemFailure(errno);
    }
    if (replaced != nullptr) {
      takeOver(fd.get(), *replaced);
    }
    auto file = std::make_unique<PosixReplacingFile>(std::move(fd), temporary, target);
    // A path that open() took fits a guard, so only a full set of guards is left to fail.
    if (!file->active()) {
      return systemFailure(EMFILE);
    }
    return std::unique_ptr<OutputFile>(std::move(file));
  }
  return systemFailure(EEXIST);
}

Expected<std::unique_ptr<OutputFile>> openStraight(const std::string& target) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return systemFailure(errno);
  }
  return std::unique_ptr<OutputFile>(std::make_unique<StraightFile>(fd, true));
}

class DiskFileSystem : public FileSystem {
 public:
  Expected<InputBuffer> readWholeFile(const std::string& path) override {
    // Looked at before it is opened, since opening a FIFO or a device can block or act.
    struct stat named;
    if (::stat(path.c_str(), &named) != 0) {
      return systemFailure(errno);
    }
    if (!S_ISREG(named.st_mode)) {
      return notRegular(named.st_mode);
    }
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status;
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0) {
      return systemFailure(errno);
    }
    if (!S_ISREG(status.st_mode)) {
      return notRegular(status.st_mode);
    }
    if (static_cast<std::uint64_t>(status.st_size) > kMaxInputLength) {
      return Failure{std::string(kTooLongReason)};
    }
    void* address = nullptr;
    if (status.st_size > 0) {
      address = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE,
                       fd.get(), 0);
      if (address == MAP_FAILED) {
        return systemFailure(errno);
      }
    }
    auto input = std::make_unique<MappedInput>(std::move(fd), status, address);
    if (!input->guarded()) {
      return systemFailure(EMFILE);
    }
    return InputBuffer(std::move(input), FileIdentity{status.st_dev, status.st_ino});
  }

  Expected<std::unique_ptr<OutputFile>> createForWriting(const std::string& path) override {
    Expected<std::string> target = resolveLinks(path);
    if (!target) {
      return Failure{target.reason()};
    }
    struct stat status;
    if (::lstat(target->c_str(), &status) != 0) {
      return errno == ENOENT ? createReplacing(*target, nullptr) : systemFailure(errno);
    }
    if (S_ISDIR(status.st_mode)) {
      return systemFailure(EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
      return openStraight(*target);
    }
    // Renaming would replace a file that the user may not write, so it is refused as opening
    // it for writing would be.
    if (::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) {
      return systemFailure(errno);
    }
    return createReplacing(*target, &status);
  }

  std::unique_ptr<OutputFile> standardOutput() override {
    return std::make_unique<StraightFile>(STDOUT_FILENO, false);
  }

  std::optional<FileIdentity> identify(const std::string& path) override {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
      return std::nullopt;
    }
    return FileIdentity{status.st_dev, status.st_ino};
  }

  std::optional<Failure> makeFolder(const std::string& path) override {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return error ? std::optional(Failure{error.message()}) : std::nullopt;
  }
};

}  // namespace

FileSystem& diskFileSystem() {
  static DiskFileSystem files;
  return files;
}

}  // namespace vantrel
