// The file layer on Windows: inputs mapped read-only and shared with readers alone, outputs
// written beside their target and moved over it. Paths are UTF-8 in the program and UTF-16 in
// every call to the system.
#include <windows.h>

#include <cwchar>
#include <filesystem>
#include <random>
#include <string_view>
#include <utility>

#include "files/file_system.h"
#include "files/paths.h"
#include "files/replacing_file.h"
#include "files/windows/guarded_view.h"
#include "files/windows/system_text.h"
#include "files/windows/temporary_files.h"

namespace vantrel {

namespace {

constexpr std::string_view kFolderReason = "Is a folder, not a regular file";
constexpr std::string_view kDeviceReason = "Is a device, not a regular file";
constexpr std::string_view kPipeReason = "Is a pipe, not a regular file";
constexpr std::string_view kDiskThroughDeviceReason =
    "Is a file on a disk named as a device; name it by its path";
// WriteFile counts in 32 bits.
constexpr std::size_t kMostPerWrite = std::size_t{1} << 30;
constexpr std::string_view kUnreadableReason = "The file could not be read while it was being read";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Where the system puts NUL, CON, COM1 and pipes when it makes a path whole, the more
// particular first.
struct DeviceSpace {
  std::wstring_view prefix;
  std::string_view reason;
};

constexpr DeviceSpace kDeviceSpaces[] = {
    {L"\\\\.\\pipe\\", kPipeReason},
    {L"\\\\.\\", kDeviceReason},
};

class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  Handle& operator=(Handle&&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  // Closes the handle; false, with the system's error set, when closing failed.
  bool reset() { return !valid() || ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)); }

 private:
  HANDLE handle_;
};

Expected<std::wstring> systemPath(const std::string& path) {
  std::optional<std::wstring> wide = widened(path);
  if (!wide) {
    return lastWindowsFailure();
  }
  return *wide;
}

// The path as the system makes it whole: from its drive or share, with backslashes. Some
// calls (ReplaceFileW under Wine) take nothing less.
std::optional<std::wstring> fullPathOf(const std::wstring& path) {
  const DWORD length = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) {
    return std::nullopt;
  }
  std::wstring full(length, L'\0');
  full.resize(::GetFullPathNameW(path.c_str(), length, full.data(), nullptr));
  return full;
}

// Why the path names a device or a pipe rather than a file, or nothing. Opening one can wait
// for a peer or make the device act, so this is asked before anything is opened.
std::optional<std::string_view> deviceReason(const std::wstring& path) {
  const std::optional<std::wstring> whole = fullPathOf(path);
  if (!whole) {
    return std::nullopt;
  }
  const std::wstring& full = *whole;
  for (const DeviceSpace& space : kDeviceSpaces) {
    if (full.size() >= space.prefix.size() &&
        ::_wcsnicmp(full.c_str(), space.prefix.data(), space.prefix.size()) == 0) {
      return space.reason;
    }
  }
  return std::nullopt;
}

Failure notOnDisk(DWORD type) {
  return {std::string(type == FILE_TYPE_PIPE ? kPipeReason : kDeviceReason)};
}

bool isFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& information) {
  return {information.dwVolumeSerialNumber,
          (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// Repeats the write until every byte is written; the system's error, or ERROR_SUCCESS.
DWORD writeAll(HANDLE file, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const auto piece = static_cast<DWORD>(std::min(count, kMostPerWrite));
    DWORD written = 0;
    if (!::WriteFile(file, bytes, piece, &written, nullptr)) {
      return ::GetLastError();
    }
    if (written == 0) {
      return ERROR_WRITE_FAULT;
    }
    bytes += written;
    count -= written;
  }
  return ERROR_SUCCESS;
}

// The file mapped read-only. Its handle shares the file with readers alone, so while it is
// open no one can write, shorten, rename or delete the file and the bytes stay as they were;
// a read that fails all the same is turned by the guard into zeros and a damage report.
// Readers stay welcome because the mapping lives as long as the window shows the recording,
// which Open must be able to read again to start over.
class MappedInput : public InputSource {
 public:
  MappedInput(Handle file, const void* address, std::size_t length)
      : file_(std::move(file)), view_(address, length) {}

  bool guarded() const { return view_.active(); }

  std::span<const std::uint8_t> bytes() const override { return view_.bytes(); }
  std::optional<Failure> damage() const override {
    if (view_.faulted()) {
      return Failure{std::string(kUnreadableReason)};
    }
    return std::nullopt;
  }

 private:
  // Destroyed in reverse: the view goes before the handle that keeps writers out.
  Handle file_;
  GuardedView view_;
};

// Maps the open file whole; nothing for an empty file, which cannot be mapped.
Expected<const void*> mapped(const Handle& file, std::uint64_t length) {
  if (length == 0) {
    return static_cast<const void*>(nullptr);
  }
  const HANDLE section = ::CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (section == nullptr) {
    return lastWindowsFailure();
  }
  // The view keeps the section it was made from.
  const Handle owned(section);
  const void* address = ::MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0);
  if (address == nullptr) {
    return lastWindowsFailure();
  }
  return address;
}

// Written as it is and never removed: a device, a pipe, standard output.
class StraightFile : public OutputFile {
 public:
  StraightFile(HANDLE file, bool owned) : file_(file), owned_(owned) {}
  ~StraightFile() override { close(); }

  bool write(const std::uint8_t* bytes, std::size_t count) override {
    const DWORD error = writeAll(file_, bytes, count);
    return error == ERROR_SUCCESS || fail(windowsFailure(error));
  }

  bool close() override {
    if (owned_ && file_ != INVALID_HANDLE_VALUE &&
        !::CloseHandle(std::exchange(file_, INVALID_HANDLE_VALUE))) {
      return fail(lastWindowsFailure());
    }
    return failure().empty();
  }

 private:
  HANDLE file_;
  bool owned_;
};

// The new file beside the target, which a console event that ends the program removes too.
class WindowsReplacingFile : public ReplacingFile {
 public:
  WindowsReplacingFile(Handle file, std::wstring temporary, std::wstring target, bool targetExists)
      : ReplacingFile([handle = file.get()] { return failureUnless(::FlushFileBuffers(handle)); }),
        file_(std::move(file)),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        targetExists_(targetExists) {}

  ~WindowsReplacingFile() override { discard(); }

 private:
  // The reason of the thread's last error when the call was not done.
  static std::optional<Failure> failureUnless(bool done) {
    return done ? std::nullopt : std::optional(lastWindowsFailure());
  }

  std::optional<Failure> writeBytes(const std::uint8_t* bytes, std::size_t count) override {
    const DWORD error = writeAll(file_.get(), bytes, count);
    return error == ERROR_SUCCESS ? std::nullopt : std::optional(windowsFailure(error));
  }
  std::optional<Failure> flushToDisk() override {
    return failureUnless(::FlushFileBuffers(file_.get()));
  }
  // The file's identity is kept, to know it again before an undoable move is taken back.
  std::optional<Failure> closeFile() override {
    if (file_.valid() && !::GetFileInformationByHandle(file_.get(), &closed_)) {
      return lastWindowsFailure();
    }
    return failureUnless(file_.reset());
  }

  std::optional<Failure> putInPlace() override {
    return movedOrWhyNot(putTemporaryFileInPlace(temporary_, [this] { return move(); }));
  }
  std::optional<Failure> putInPlaceUndoably() override {
    return movedOrWhyNot(putTemporaryFileInPlace(temporary_, [this] { return moveUndoably(); }));
  }

  static std::optional<Failure> movedOrWhyNot(DWORD error) {
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
      return Failure{std::string(kExistsReason)};
    }
    return error == ERROR_SUCCESS ? std::nullopt : std::optional(windowsFailure(error));
  }

  // Where nothing is, the file is moved there; a file that is there is replaced and kept under
  // a temporary name of its own until the save is settled.
  DWORD moveUndoably() {
    if (keepsExisting() || !targetExists_) {
      const DWORD error = ::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_WRITE_THROUGH)
                              ? ERROR_SUCCESS
                              : ::GetLastError();
      if (error == ERROR_SUCCESS) {
        placement_ = Placement::Fresh;
      }
      if (keepsExisting() || (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)) {
        return error;
      }
    }
    // A folder that has taken the target's place since the save began is no file to replace;
    // Windows refuses to move a file over one, and so does this.
    if (isFolder(target_)) {
      return ERROR_ACCESS_DENIED;
    }
    std::mt19937_64 random{std::random_device{}()};
    const std::optional<std::wstring> backup =
        widened(temporaryNameBeside(narrowed(target_), random));
    if (!backup) {
      return ERROR_INVALID_NAME;
    }
    if (!::ReplaceFileW(target_.c_str(), temporary_.c_str(), backup->c_str(),
                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      return ::GetLastError();
    }
    backup_ = *backup;
    placement_ = Placement::Backup;
    return ERROR_SUCCESS;
  }

  std::optional<Failure> takeBackPlacement() override {
    switch (std::exchange(placement_, Placement::None)) {
      case Placement::Fresh:
        return isStillPlaced() ? failureUnless(::DeleteFileW(target_.c_str())) : std::nullopt;
      case Placement::Backup:
        return failureUnless(::MoveFileExW(backup_.c_str(), target_.c_str(),
                                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
      case Placement::None:
        break;
    }
    return std::nullopt;
  }

  // The save is done by then; a failure to remove what it replaced is more likely passing than
  // the moves that just succeeded in the same folder.
  std::optional<Failure> dropReplaced() override {
    if (std::exchange(placement_, Placement::None) != Placement::Backup) {
      return std::nullopt;
    }
    return failureUnless(::DeleteFileW(backup_.c_str()) || ::DeleteFileW(backup_.c_str()));
  }

  // Only the file put there is taken back: one that has taken its place since is someone else's.
  bool isStillPlaced() const {
    const Handle now(::CreateFileW(target_.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    return now.valid() && ::GetFileInformationByHandle(now.get(), &information) &&
           identityOf(information) == identityOf(closed_);
  }

  // A file that is there keeps its attributes, its security and its creation time. Keeping
  // existing files, the move fails where a file is.
  DWORD move() const {
    if (keepsExisting()) {
      return ::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_WRITE_THROUGH)
                 ? ERROR_SUCCESS
                 : ::GetLastError();
    }
    const BOOL moved = targetExists_
                           ? ::ReplaceFileW(target_.c_str(), temporary_.c_str(), nullptr,
                                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                           : ::MoveFileExW(temporary_.c_str(), target_.c_str(),
                                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return moved ? ERROR_SUCCESS : ::GetLastError();
  }

  void removeFile() override {
    file_.reset();
    removeTemporaryFile(temporary_);
  }

  // Where an undoable move left the file and what it replaced.
  enum class Placement { None, Fresh, Backup };

  Handle file_;
  std::wstring temporary_;
  std::wstring target_;
  bool targetExists_;
  BY_HANDLE_FILE_INFORMATION closed_{};
  Placement placement_ = Placement::None;
  std::wstring backup_;
};

// The new file beside `target`, a full path, so that every call made with either name means
// the same folder.
Expected<std::unique_ptr<OutputFile>> createReplacing(const std::wstring& target,
                                                      bool targetExists) {
  const std::string utf8Target = narrowed(target);
  std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    Expected<std::wstring> temporary = systemPath(temporaryNameBeside(utf8Target, random));
    if (!temporary) {
      return Failure{temporary.reason()};
    }
    HANDLE file = INVALID_HANDLE_VALUE;
    const DWORD error = createTemporaryFile(*temporary, file);
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      continue;
    }
    if (error != ERROR_SUCCESS) {
      return windowsFailure(error);
    }
    return std::unique_ptr<OutputFile>(std::make_unique<WindowsReplacingFile>(
        Handle(file), std::move(*temporary), target, targetExists));
  }
  return windowsFailure(ERROR_FILE_EXISTS);
}

Expected<std::unique_ptr<OutputFile>> openStraight(const std::wstring& target) {
  Handle file(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    return lastWindowsFailure();
  }
  // Written straight into, a file on a disk would keep whatever lies past the new bytes.
  if (::GetFileType(file.get()) == FILE_TYPE_DISK) {
    return Failure{std::string(kDiskThroughDeviceReason)};
  }
  return std::unique_ptr<OutputFile>(std::make_unique<StraightFile>(file.release(), true));
}

class DiskFileSystem : public FileSystem {
 public:
  Expected<InputBuffer> readWholeFile(const std::string& path) override {
    Expected<std::wstring> wide = systemPath(path);
    if (!wide) {
      return Failure{wide.reason()};
    }
    if (const std::optional<std::string_view> reason = deviceReason(*wide)) {
      return Failure{std::string(*reason)};
    }
    if (isFolder(*wide)) {
      return Failure{std::string(kFolderReason)};
    }
    Handle file(::CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
      return lastWindowsFailure();
    }
    if (const DWORD type = ::GetFileType(file.get()); type != FILE_TYPE_DISK) {
      return notOnDisk(type);
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!::GetFileInformationByHandle(file.get(), &information)) {
      return lastWindowsFailure();
    }
    const std::uint64_t length =
        (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    if (length > kMaxInputLength) {
      return Failure{std::string(kTooLongReason)};
    }
    Expected<const void*> address = mapped(file, length);
    if (!address) {
      return Failure{address.reason()};
    }
    auto input =
        std::make_unique<MappedInput>(std::move(file), *address, static_cast<std::size_t>(length));
    if (!input->guarded()) {
      return windowsFailure(ERROR_TOO_MANY_OPEN_FILES);
    }
    return InputBuffer(std::move(input), identityOf(information));
  }

  Expected<std::unique_ptr<OutputFile>> createForWriting(const std::string& path,
                                                         const IsInput& isInput) override {
    Expected<std::wstring> given = systemPath(path);
    if (!given) {
      return Failure{given.reason()};
    }
    if (deviceReason(*given)) {
      return openStraight(*given);
    }
    const std::optional<std::wstring> wide = fullPathOf(*given);
    if (!wide) {
      return lastWindowsFailure();
    }
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = ::GetLastError();
      return error == ERROR_FILE_NOT_FOUND ? createReplacing(*wide, false) : windowsFailure(error);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return Failure{std::string(kFolderReason)};
    }
    // Moving over it would replace a file that the user may not write, or that its program
    // holds open against writers, so it is refused as opening it for writing would be.
    const Handle target(::CreateFileW(wide->c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!target.valid() || !::GetFileInformationByHandle(target.get(), &information)) {
      return lastWindowsFailure();
    }
    if (isInput(identityOf(information))) {
      return Failure{std::string(kIsInputReason)};
    }
    return createReplacing(*wide, true);
  }

  bool writesStraightInto(const std::string& path) override {
    const Expected<std::wstring> wide = systemPath(path);
    return wide && deviceReason(*wide).has_value();
  }

  // Written through its handle, not the C runtime, so that no line end is ever translated.
  Expected<std::unique_ptr<OutputFile>> standardOutput(const IsInput& isInput) override {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    BY_HANDLE_FILE_INFORMATION information;
    if (::GetFileType(output) == FILE_TYPE_DISK &&
        ::GetFileInformationByHandle(output, &information) && isInput(identityOf(information))) {
      return Failure{std::string(kIsInputReason)};
    }
    return std::unique_ptr<OutputFile>(std::make_unique<StraightFile>(output, false));
  }

  std::optional<FileIdentity> identify(const std::string& path) override {
    const std::optional<std::wstring> wide = widened(path);
    if (!wide || deviceReason(*wide)) {
      return std::nullopt;
    }
    // Opened to be looked at alone, so that no share mode stands in its way; folders too.
    const Handle file(::CreateFileW(wide->c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!file.valid() || !::GetFileInformationByHandle(file.get(), &information)) {
      return std::nullopt;
    }
    return identityOf(information);
  }

  std::optional<FileIdentity> identifyStandardOutput() override {
    BY_HANDLE_FILE_INFORMATION information;
    if (!::GetFileInformationByHandle(::GetStdHandle(STD_OUTPUT_HANDLE), &information)) {
      return std::nullopt;
    }
    return identityOf(information);
  }

  // A console, or another character device that a program's bytes would be lost to.
  bool standardOutputIsTerminal() override {
    return ::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
  }

  std::optional<Failure> makeFolder(const std::string& path) override {
    Expected<std::wstring> wide = systemPath(path);
    if (!wide) {
      return Failure{wide.reason()};
    }
    // Each level below the drive or share, from the top.
    const std::size_t root = std::filesystem::path(*wide).root_path().native().size();
    std::size_t end = root;
    do {
      end = wide->find_first_of(L"/\\", end + 1);
      const std::wstring level = wide->substr(0, end);
      if (level.size() > root && !isFolder(level) && !::CreateDirectoryW(level.c_str(), nullptr)) {
        return lastWindowsFailure();
      }
    } while (end != std::wstring::npos);
    return std::nullopt;
  }

  // Links are followed as the system's own functions follow them: a link to a file reads as
  // a file.
  Expected<std::vector<std::string>> filesInFolder(const std::string& path) override {
    Expected<std::wstring> wide = systemPath(path);
    if (!wide) {
      return Failure{wide.reason()};
    }
    if (!isFolder(*wide)) {
      return Failure{"Not a folder"};
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((*wide + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      return lastWindowsFailure();
    }
    std::vector<std::string> names;
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        names.push_back(narrowed(found.cFileName));
      }
    } while (::FindNextFileW(search, &found));
    const DWORD ended = ::GetLastError();
    ::FindClose(search);
    if (ended != ERROR_NO_MORE_FILES) {
      return lastWindowsFailure();
    }
    return names;
  }
};

}  // namespace

// Windows hands a file no standard handle's place and has no signals for writes: nothing to do.
void prepareProcess() {}

FileSystem& diskFileSystem() {
  static DiskFileSystem files;
  return files;
}

}  // namespace vantrel
