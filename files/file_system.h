// Our own file layer: whole input files read-only, and output files that replace their target
// in one step, behind an interface so that tests can make reads and writes fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/result.h"

namespace vantrel {

// Which file a path names: two paths with the same identity, through links or not, name one
// file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// Whether a file is one that the program reads: no save may write into it or replace it,
// whatever a path names by the time the save is made.
using IsInput = std::function<bool(const FileIdentity&)>;

inline constexpr std::string_view kIsInputReason = "Is the recording being read";
// Why a save that keeps existing files did not put its file in place.
inline constexpr std::string_view kExistsReason = "The file exists";

// The bytes of an input file, however they are held.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual std::span<const std::uint8_t> bytes() const = 0;
  // Why the bytes can no longer be trusted (the file shrank, changed or could not be read
  // while it was in use), or nothing while they can.
  virtual std::optional<Failure> damage() const = 0;
};

// The whole content of a file, as Open reads it; empty when nothing is loaded.
class InputBuffer {
 public:
  InputBuffer() = default;
  InputBuffer(std::unique_ptr<InputSource> source, FileIdentity identity);

  const std::uint8_t* data() const { return bytes_.data(); }
  std::uint32_t length() const { return static_cast<std::uint32_t>(bytes_.size()); }
  const FileIdentity& identity() const { return identity_; }
  std::optional<Failure> damage() const;

 private:
  std::unique_ptr<InputSource> source_;
  std::span<const std::uint8_t> bytes_;
  FileIdentity identity_;
};

// A file being written. One dropped before close() succeeded is discarded: a file that was to
// replace another is removed and the other stays as it was; nothing else is ever removed.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual bool write(const std::uint8_t* bytes, std::size_t count) = 0;
  // Makes the file whole and puts it on disk, but leaves its target as it is, so that several
  // files can be made whole before any of them replaces its target. A file written straight
  // into is whole once every write succeeded.
  virtual bool makeWhole() { return failure().empty(); }
  // Makes the file whole, when that is not done yet, and puts it in its target's place when it
  // replaces one.
  virtual bool close() = 0;
  // For files saved together (closeTogether): puts the whole file in its target's place but
  // keeps what it replaced, so that undoPlacement() can put that back until settlePlacement()
  // lets it go. A file written straight into, such as a device, has nothing to put back.
  virtual bool placeUndoably() { return close(); }
  // Puts back what the file replaced, or takes the file away where nothing was; why that could
  // not be done, or nothing.
  virtual std::optional<Failure> undoPlacement() { return std::nullopt; }
  // Lets go of what the file replaced; why it is still there, or nothing.
  virtual std::optional<Failure> settlePlacement() { return std::nullopt; }
  // Why the first write or close that failed did.
  const std::string& failure() const { return failure_; }
  // From now on the file takes no existing file's place: close() fails with kExistsReason when
  // its target exists by then, and the target stays as it was. A file written straight into,
  // such as a device, replaces nothing and goes on being written.
  void keepExisting() { keepExisting_ = true; }

 protected:
  // Keeps the first reason; returns false so that callers can return it.
  bool fail(Failure failure);
  bool keepsExisting() const { return keepExisting_; }

 private:
  std::string failure_;
  bool keepExisting_ = false;
};

// What closing several files together came to.
struct ClosedTogether {
  // The file that could not be made whole or put in place, and why; nothing when every file
  // took its target's place.
  std::optional<std::size_t> failed;
  std::string reason;
  // After a failure: files already in place whose targets could not be put back, and why.
  std::vector<std::pair<std::size_t, Failure>> notPutBack;
  // After success: what the files replaced and could not be let go, and why.
  std::vector<std::pair<std::size_t, Failure>> leftBehind;
};

// Closes files that belong together (a table and its events table, a file and its picture) as
// one save: each is made whole first, then they take their targets' places one after the other
// while nothing that ends the program may strike, and when one cannot, the targets already
// replaced get back what they held. Either every target is new or every one is as it was.
ClosedTogether closeTogether(std::span<OutputFile* const> files);

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The whole of a regular file shorter than 4 GiB; anything else is refused at once.
  virtual Expected<InputBuffer> readWholeFile(const std::string& path) = 0;
  // Binary. A regular or missing target (found through symlinks) is replaced when the file
  // is closed; a device, a FIFO or an open descriptor named by its path is written straight
  // into. The path is read once: the file refused as an input is the one that would be
  // written.
  virtual Expected<std::unique_ptr<OutputFile>> createForWriting(const std::string& path,
                                                                 const IsInput& isInput) = 0;
  // Whether a save to the path writes straight into what is there (a device, a FIFO, an open
  // descriptor) rather than making a file of its own, which companion files could sit beside.
  virtual bool writesStraightInto(const std::string& path) = 0;
  // The program's standard output, written straight into; refused when it is an input.
  virtual Expected<std::unique_ptr<OutputFile>> standardOutput(const IsInput& isInput) = 0;
  // Nothing when the path names no file.
  virtual std::optional<FileIdentity> identify(const std::string& path) = 0;
  // The file that standard output is open on; nothing when it is closed or cannot be told.
  virtual std::optional<FileIdentity> identifyStandardOutput() = 0;
  // Whether standard output is a terminal, where the bytes of a file are of no use.
  virtual bool standardOutputIsTerminal() = 0;
  // Makes the folder and any missing folder above it; nothing to do when it is there already.
  virtual std::optional<Failure> makeFolder(const std::string& path) = 0;
  // The names of the regular files right in the folder, found through links, in no order;
  // refused when the path names no folder that can be read.
  virtual Expected<std::vector<std::string>> filesInFolder(const std::string& path) = 0;
};

FileSystem& diskFileSystem();

// Run first in main, before any other thread starts: standard streams that are closed are
// opened on the null device, so that no file the program opens takes their place, and a
// closed pipe or a file-size limit fails the write with a reason instead of ending the
// program.
void prepareProcess();

// Input lengths are 32-bit: files of 4 GiB or more are refused.
inline constexpr std::uint64_t kMaxInputLength = 0xFFFFFFFFull;
inline constexpr std::string_view kTooLongReason = "Files of 4 GiB or more cannot be read";

}  // namespace vantrel
