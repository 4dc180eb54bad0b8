// A file system in memory whose reads and writes can be made to fail. A save replaces its
// file only when it is closed whole, as the disk's does. Conversions running at once may use
// it; tests look at its members once they are done.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "files/file_system.h"

namespace vantrel {

// Failures print as their reason in test messages.
inline void PrintTo(const Failure& failure, std::ostream* out) {
  *out << failure.reason;
}

}  // namespace vantrel

namespace vantrel::test {

// For saves that read no recording.
inline bool noInput(const FileIdentity&) {
  return false;
}

inline constexpr std::string_view kNoSpace = "No space left on device";
inline constexpr std::string_view kChanged = "The file changed while it was being read";
inline constexpr std::string_view kNoPermission = "Permission denied";

class MemoryFileSystem : public FileSystem {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // Standard output is a terminal.
  bool terminal = false;
  std::map<std::string, std::vector<std::uint8_t>> files;
  // Paths that name another path's file, as links do.
  std::map<std::string, std::string> links;
  // Reads of these paths fail with the reason given.
  std::map<std::string, std::string> unreadable;
  // Lengths reported in place of the real ones.
  std::map<std::string, std::uint64_t> claimedLength;
  // Inputs whose loaded bytes report that their file changed.
  std::set<std::string> changing;
  // When set, creating a file fails with this reason.
  std::string createFailure;
  // Writes fail once a file holds this many bytes.
  std::size_t writeLimit = SIZE_MAX;
  // Writes into these paths fail for want of room.
  std::set<std::string> full;
  // When set, reading or creating runs out of memory.
  bool outOfMemory = false;
  // Paths that identify() finds nothing at, as a link that named no file yet when it was
  // looked at.
  std::set<std::string> unseen;
  // Paths that name a device, written straight into: what is written goes to `deviceBytes`.
  std::set<std::string> devices;
  std::map<std::string, std::vector<std::uint8_t>> deviceBytes;
  // Files saved to these paths are whole but cannot take their target's place.
  std::set<std::string> unplaceable;
  // Folders made; a name in `files` is no folder.
  std::set<std::string> folders;
  std::vector<std::size_t> writeSizes;
  std::vector<std::uint8_t> standardOutputBytes;

  Expected<InputBuffer> readWholeFile(const std::string& name) override {
    const std::lock_guard lock(mutex_);
    const std::string path = resolve(name);
    throwWhenOutOfMemory();
    if (const auto failing = unreadable.find(path); failing != unreadable.end()) {
      return Failure{failing->second};
    }
    const auto found = files.find(path);
    if (found == files.end()) {
      return Failure{"No such file or directory"};
    }
    const auto claimed = claimedLength.find(path);
    if ((claimed == claimedLength.end() ? found->second.size() : claimed->second) >
        kMaxInputLength) {
      return Failure{std::string(kTooLongReason)};
    }
    return InputBuffer(std::make_unique<Source>(*this, path, found->second), identityOf(path));
  }

  Expected<std::unique_ptr<OutputFile>> createForWriting(const std::string& name,
                                                         const IsInput& isInput) override {
    const std::lock_guard lock(mutex_);
    throwWhenOutOfMemory();
    if (!createFailure.empty()) {
      return Failure{createFailure};
    }
    const std::string path = resolve(name);
    if (files.contains(path) && isInput(identityOf(path))) {
      return Failure{std::string(kIsInputReason)};
    }
    if (devices.contains(path)) {
      return std::unique_ptr<OutputFile>(std::make_unique<Writer>(
          *this, false, [this, path](Bytes b) { deviceBytes[path] = std::move(b); },
          [] { return false; }));
    }
    auto writer = std::make_unique<Writer>(
        *this, full.contains(path), [this, path](Bytes b) { files[path] = std::move(b); },
        [this, path] { return files.contains(path); });
    writer->path = path;
    return std::unique_ptr<OutputFile>(std::move(writer));
  }

  bool writesStraightInto(const std::string& name) override {
    const std::lock_guard lock(mutex_);
    return devices.contains(resolve(name));
  }

  Expected<std::unique_ptr<OutputFile>> standardOutput(const IsInput&) override {
    return std::unique_ptr<OutputFile>(std::make_unique<Writer>(
        *this, false, [this](Bytes b) { standardOutputBytes = std::move(b); },
        [] { return false; }));
  }

  std::optional<FileIdentity> identify(const std::string& name) override {
    const std::lock_guard lock(mutex_);
    const std::string path = resolve(name);
    return files.contains(path) && !unseen.contains(name) ? std::optional(identityOf(path))
                                                          : std::nullopt;
  }

  // Standard output is no file here.
  std::optional<FileIdentity> identifyStandardOutput() override { return std::nullopt; }
  bool standardOutputIsTerminal() override { return terminal; }

  // A folder holds the files whose names begin with its name and a '/'.
  Expected<std::vector<std::string>> filesInFolder(const std::string& name) override {
    const std::lock_guard lock(mutex_);
    if (!folders.contains(name)) {
      return Failure{"Not a directory"};
    }
    std::vector<std::string> names;
    const std::string prefix = name + "/";
    for (const auto& [path, bytes] : files) {
      if (path.starts_with(prefix) && path.find('/', prefix.size()) == std::string::npos) {
        names.push_back(path.substr(prefix.size()));
      }
    }
    return names;
  }

  std::optional<Failure> makeFolder(const std::string& name) override {
    const std::lock_guard lock(mutex_);
    if (files.contains(name)) {
      return Failure{"Not a directory"};
    }
    folders.insert(name);
    return std::nullopt;
  }

 private:
  std::mutex mutex_;

  std::string resolve(const std::string& name) const {
    const auto link = links.find(name);
    return link == links.end() ? name : link->second;
  }

  static FileIdentity identityOf(const std::string& path) {
    return {1, std::hash<std::string>{}(path)};
  }

  void throwWhenOutOfMemory() const {
    if (outOfMemory) {
      throw std::bad_alloc();
    }
  }

  // A copy, so that the loaded bytes stay while the test changes the files.
  struct Source : InputSource {
    const MemoryFileSystem& fs;
    std::string path;
    std::vector<std::uint8_t> copy;
    Source(const MemoryFileSystem& f, std::string p, const std::vector<std::uint8_t>& b)
        : fs(f), path(std::move(p)), copy(b) {}
    std::span<const std::uint8_t> bytes() const override { return copy; }
    std::optional<Failure> damage() const override {
      return fs.changing.contains(path) ? std::optional(Failure{std::string(kChanged)})
                                        : std::nullopt;
    }
  };

  // Collects the bytes and hands them over when closed whole.
  struct Writer : OutputFile {
    MemoryFileSystem& fs;
    bool isFull;
    std::function<void(Bytes)> keep;
    // Whether the target is a file that is there.
    std::function<bool()> exists;
    Bytes bytes;
    // The file's path, where it makes a file of its own.
    std::string path;
    // What an undoable placement replaced: nothing where no file was.
    std::optional<std::optional<Bytes>> replaced;
    Writer(MemoryFileSystem& f, bool full, std::function<void(Bytes)> k, std::function<bool()> e)
        : fs(f), isFull(full), keep(std::move(k)), exists(std::move(e)) {}
    bool placeUndoably() override {
      std::optional<Bytes> before;
      {
        const std::lock_guard lock(fs.mutex_);
        if (const auto found = fs.files.find(path); found != fs.files.end()) {
          before = found->second;
        }
      }
      if (!close()) {
        return false;
      }
      replaced = std::move(before);
      return true;
    }
    std::optional<Failure> undoPlacement() override {
      if (replaced) {
        const std::lock_guard lock(fs.mutex_);
        if (*replaced) {
          fs.files[path] = std::move(**replaced);
        } else {
          fs.files.erase(path);
        }
        replaced.reset();
      }
      return std::nullopt;
    }
    std::optional<Failure> settlePlacement() override {
      replaced.reset();
      return std::nullopt;
    }
    bool write(const std::uint8_t* data, std::size_t count) override {
      const std::lock_guard lock(fs.mutex_);
      fs.writeSizes.push_back(count);
      if (isFull || bytes.size() + count > fs.writeLimit) {
        return fail({std::string(kNoSpace)});
      }
      bytes.insert(bytes.end(), data, data + count);
      return true;
    }
    bool close() override {
      if (!failure().empty()) {
        return false;
      }
      const std::lock_guard lock(fs.mutex_);
      if (keepsExisting() && exists()) {
        return fail({std::string(kExistsReason)});
      }
      if (fs.unplaceable.contains(path)) {
        return fail({std::string(kNoPermission)});
      }
      keep(std::move(bytes));
      return true;
    }
  };
};

}  // namespace vantrel::test
