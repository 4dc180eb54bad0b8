// A file written beside its target, which takes the target's place only once it is whole and
// on disk. Until then the target stays as it was, and a failure removes the new file alone.
// Each system supplies the calls; the order of the steps is the same everywhere.
#pragma once

#include <cstdint>
#include <optional>

#include "files/background_flush.h"
#include "files/file_system.h"

namespace vantrel {

class ReplacingFile : public OutputFile {
 public:
  bool write(const std::uint8_t* bytes, std::size_t count) final;
  bool makeWhole() final;
  bool close() final;
  bool placeUndoably() final;
  std::optional<Failure> undoPlacement() final;
  std::optional<Failure> settlePlacement() final;

 protected:
  // `flush` puts what is written so far on disk while the file is still being written.
  explicit ReplacingFile(BackgroundFlush::Flush flush);
  // Removes the new file unless it took its target's place. The system's class calls it in its
  // destructor, while the calls below are still there.
  void discard();

  // Each returns why the system's call failed, or nothing.
  virtual std::optional<Failure> writeBytes(const std::uint8_t* bytes, std::size_t count) = 0;
  virtual std::optional<Failure> flushToDisk() = 0;
  virtual std::optional<Failure> closeFile() = 0;
  // Moves the closed file to its target. Until then the file is whole and on disk.
  virtual std::optional<Failure> putInPlace() = 0;
  // Moves the closed file to its target and keeps the file it replaced where
  // takeBackPlacement() can put it back, until dropReplaced() removes it.
  virtual std::optional<Failure> putInPlaceUndoably() = 0;
  virtual std::optional<Failure> takeBackPlacement() = 0;
  virtual std::optional<Failure> dropReplaced() = 0;
  // Closes the file when it is open and removes it.
  virtual void removeFile() = 0;

 private:
  // Keeps the reason of a failure; true when there was none.
  bool succeeded(std::optional<Failure> failure);

  // Flushed and closed: only the move is left.
  bool whole_ = false;
  // In its target's place, or removed: nothing is left to do.
  bool finished_ = false;
  // In its target's place, which can still be taken back.
  bool undoable_ = false;
  std::uint64_t written_ = 0;
  // A long file goes to disk while the caller makes the rest, not all of it in the last flush.
  BackgroundFlush flush_;
};

}  // namespace vantrel
