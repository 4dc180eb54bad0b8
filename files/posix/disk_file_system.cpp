// The file layer on a POSIX file system: inputs mapped read-only, outputs written beside their
// target and renamed over it.
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <filesystem>
#include <string_view>
#include <utility>

#include "files/file_system.h"
#include "files/paths.h"
#include "files/posix/file_descriptor.h"
#include "files/posix/signal_guard.h"
#include "files/replacing_file.h"

namespace vantrel {

namespace {

constexpr std::string_view kChangedReason = "The file changed while it was being read";
constexpr std::string_view kShrankReason =
    "The file shrank or could not be read while it was being read";
constexpr std::string_view kChangedWhileOpenedReason = "The file changed while it was being opened";
constexpr std::string_view kProcessLinkReason =
    "Is a link of the process file system; name the file itself";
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
  explicit PosixReplacingFile(TemporaryFile file)
      : ReplacingFile([fd = file.descriptor()] {
          return ::fdatasync(fd) == 0 ? std::nullopt : std::optional(systemFailure(errno));
        }),
        file_(std::move(file)) {}

  ~PosixReplacingFile() override { discard(); }

 private:
  // The reason in errno when the call was not done.
  static std::optional<Failure> failureUnless(bool done) {
    return done ? std::nullopt : std::optional(systemFailure(errno));
  }

  std::optional<Failure> writeBytes(const std::uint8_t* bytes, std::size_t count) override {
    return failureUnless(writeAll(file_.descriptor(), bytes, count));
  }
  std::optional<Failure> flushToDisk() override {
    return failureUnless(::fsync(file_.descriptor()) == 0);
  }
  std::optional<Failure> closeFile() override { return failureUnless(file_.close()); }
  std::optional<Failure> putInPlace() override {
    return movedOrWhyNot(file_.moveToTarget(!keepsExisting()));
  }
  std::optional<Failure> putInPlaceUndoably() override {
    return movedOrWhyNot(file_.moveToTargetUndoably(!keepsExisting()));
  }
  std::optional<Failure> takeBackPlacement() override { return failureUnless(file_.takeBack()); }
  std::optional<Failure> dropReplaced() override { return failureUnless(file_.dropReplaced()); }

  static std::optional<Failure> movedOrWhyNot(bool moved) {
    if (moved) {
      return std::nullopt;
    }
    return errno == EEXIST ? Failure{std::string(kExistsReason)} : systemFailure(errno);
  }
  void removeFile() override { file_.remove(); }

  TemporaryFile file_;
};

FileIdentity identityOf(const struct stat& status) {
  return {status.st_dev, status.st_ino};
}

// Where a save goes: an entry of an open folder that is no link, with its status when it
// exists, or one of the program's own open descriptors.
struct Destination {
  FileDescriptor folder;
  std::string name;
  std::optional<struct stat> status;
  std::optional<int> descriptor;
};

bool inProcessFileSystem(int folder) {
  struct statfs system;
  return ::fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// Whether a folder of the process file system is the one that lists the program's own
// descriptors, whatever path led to it (/dev/fd, /proc/self/fd).
bool isOwnDescriptorFolder(int folder) {
  struct stat opened;
  struct stat own;
  return ::fstat(folder, &opened) == 0 && ::stat("/proc/self/fd", &own) == 0 &&
         identityOf(opened) == identityOf(own);
}

// Whether the link leads to a folder, as /proc/self/cwd does.
bool isFolderThrough(int folder, const std::string& name) {
  struct stat status;
  return ::fstatat(folder, name.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode);
}

std::optional<int> descriptorNumber(std::string_view name) {
  int number = -1;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
  return error == std::errc{} && end == name.data() + name.size() && number >= 0
             ? std::optional(number)
             : std::nullopt;
}

// The kernel's rule for links in a sticky folder that anyone may write (/tmp): one is followed
// only when its owner is the folder's or the caller's, so that no one can plant a link that
// sends another user's save into a file of their choosing.
bool mayFollow(int folder, const struct stat& link) {
  struct stat status;
  if (::fstat(folder, &status) != 0) {
    return false;
  }
  const bool shared = (status.st_mode & S_ISVTX) != 0 && (status.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == status.st_uid || link.st_uid == ::geteuid();
}

Expected<std::string> linkText(int folder, const std::string& name) {
  std::string text(PATH_MAX, '\0');
  const ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
  if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
    return systemFailure(length < 0 ? errno : ENAMETOOLONG);
  }
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Follows the links of the path's last part as open() would, one at a time, each read once:
// what is checked is what is written. A save then works in the folder it holds open, so a
// folder moved or a link changed meanwhile never sends the file elsewhere.
Expected<Destination> destinationOf(const std::string& path) {
  std::string rest = path;
  int base = AT_FDCWD;
  FileDescriptor folder;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    const std::string folderPart = folderOf(rest);
    std::string name = rest.substr(folderPart.size());
    FileDescriptor next(::openat(base, folderPart.empty() ? "." : folderPart.c_str(),
                                 O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!next.valid()) {
      return systemFailure(errno);
    }
    folder = std::move(next);
    if (name.empty()) {
      return systemFailure(EISDIR);
    }
    struct stat status;
    if (::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) {
        return systemFailure(errno);
      }
      return Destination{std::move(folder), std::move(name), std::nullopt, std::nullopt};
    }
    if (!S_ISLNK(status.st_mode)) {
      return Destination{std::move(folder), std::move(name), status, std::nullopt};
    }
    // /dev/stdout, /dev/fd/3 and the like name a descriptor, not a file to replace; what the
    // system shows as their text is no path.
    if (inProcessFileSystem(folder.get())) {
      const std::optional<int> number = descriptorNumber(name);
      if (!number || !isOwnDescriptorFolder(folder.get())) {
        return isFolderThrough(folder.get(), name) ? systemFailure(EISDIR)
                                                   : Failure{std::string(kProcessLinkReason)};
      }
      return Destination{std::move(folder), std::move(name), std::nullopt, number};
    }
    if (!mayFollow(folder.get(), status)) {
      return systemFailure(EACCES);
    }
    Expected<std::string> text = linkText(folder.get(), name);
    if (!text) {
      return text.failure();
    }
    rest = std::move(*text);
    base = folder.get();
  }
  return systemFailure(ELOOP);
}

Expected<std::unique_ptr<OutputFile>> writeIntoDescriptor(int fd, const IsInput& isInput) {
  const int flags = ::fcntl(fd, F_GETFL);
  struct stat status;
  if (flags < 0 || ::fstat(fd, &status) != 0) {
    return systemFailure(errno);
  }
  if ((flags & O_ACCMODE) == O_RDONLY) {
    return systemFailure(EBADF);
  }
  if (isInput(identityOf(status))) {
    return Failure{std::string(kIsInputReason)};
  }
  return std::unique_ptr<OutputFile>(std::make_unique<StraightFile>(fd, false));
}

// Gives the new file the owner and the permission bits of the one it replaces. Only the
// superuser may give a file away: for anyone else the new file stays theirs.
void takeOver(int fd, const struct stat& replaced) {
  [[maybe_unused]] const int owned = ::fchown(fd, replaced.st_uid, replaced.st_gid);
  ::fchmod(fd, replaced.st_mode & kPermissionBits);
}

// A new file beside the target, made with the target's permission bits when it replaces one.
Expected<std::unique_ptr<OutputFile>> createReplacing(Destination destination) {
  Expected<TemporaryFile> file = TemporaryFile::create(std::move(destination.folder),
                                                       std::move(destination.name), kNewFileMode);
  if (!file) {
    return file.failure();
  }
  if (destination.status) {
    takeOver(file->descriptor(), *destination.status);
  }
  return std::unique_ptr<OutputFile>(std::make_unique<PosixReplacingFile>(std::move(*file)));
}

// A device or a FIFO, opened as it was found: one that has turned into a regular file since
// would keep whatever lies past the new bytes.
Expected<std::unique_ptr<OutputFile>> openStraight(const Destination& destination) {
  FileDescriptor fd(::openat(destination.folder.get(), destination.name.c_str(),
                             O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
  struct stat status;
  if (!fd.valid() || ::fstat(fd.get(), &status) != 0) {
    return systemFailure(errno);
  }
  if (S_ISREG(status.st_mode)) {
    return Failure{std::string(kChangedWhileOpenedReason)};
  }
  return std::unique_ptr<OutputFile>(std::make_unique<StraightFile>(fd.release(), true));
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
    return InputBuffer(std::move(input), identityOf(status));
  }

  Expected<std::unique_ptr<OutputFile>> createForWriting(const std::string& path,
                                                         const IsInput& isInput) override {
    Expected<Destination> destination = destinationOf(path);
    if (!destination) {
      return destination.failure();
    }
    if (destination->descriptor) {
      return writeIntoDescriptor(*destination->descriptor, isInput);
    }
    if (!destination->status) {
      return createReplacing(std::move(*destination));
    }
    const struct stat& status = *destination->status;
    if (S_ISDIR(status.st_mode)) {
      return systemFailure(EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
      return openStraight(*destination);
    }
    if (isInput(identityOf(status))) {
      return Failure{std::string(kIsInputReason)};
    }
    // Renaming would replace a file that the user may not write, so it is refused as opening
    // it for writing would be.
    if (::faccessat(destination->folder.get(), destination->name.c_str(), W_OK, AT_EACCESS) != 0) {
      return systemFailure(errno);
    }
    return createReplacing(std::move(*destination));
  }

  bool writesStraightInto(const std::string& path) override {
    const Expected<Destination> destination = destinationOf(path);
    return destination && (destination->descriptor ||
                           (destination->status && !S_ISREG(destination->status->st_mode) &&
                            !S_ISDIR(destination->status->st_mode)));
  }

  Expected<std::unique_ptr<OutputFile>> standardOutput(const IsInput& isInput) override {
    return writeIntoDescriptor(STDOUT_FILENO, isInput);
  }

  std::optional<FileIdentity> identify(const std::string& path) override {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
      return std::nullopt;
    }
    return identityOf(status);
  }

  std::optional<FileIdentity> identifyStandardOutput() override {
    struct stat status;
    if (::fstat(STDOUT_FILENO, &status) != 0) {
      return std::nullopt;
    }
    return identityOf(status);
  }

  bool standardOutputIsTerminal() override { return ::isatty(STDOUT_FILENO) == 1; }

  std::optional<Failure> makeFolder(const std::string& path) override {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return error ? std::optional(Failure{error.message()}) : std::nullopt;
  }

  Expected<std::vector<std::string>> filesInFolder(const std::string& path) override {
    std::error_code error;
    std::filesystem::directory_iterator entry(path, error);
    std::vector<std::string> names;
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
      std::error_code kind;
      if (entry->is_regular_file(kind)) {
        names.push_back(entry->path().filename().native());
      }
    }
    if (error) {
      return Failure{error.message()};
    }
    return names;
  }
};

}  // namespace

FileSystem& diskFileSystem() {
  static DiskFileSystem files;
  return files;
}

}  // namespace vantrel
