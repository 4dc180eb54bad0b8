/*
 * Takes a new file from first bytes to its target's place. Writes feed a background flush,
 * makeWhole() flushes and closes, and close() or placeUndoably() then moves the file. If one of
 * those steps fails, discard() removes it.
 */
#include "files/replacing_file.h"

#include <utility>

namespace vantrel {

ReplacingFile::ReplacingFile(BackgroundFlush::Flush flush) : flush_(std::move(flush)) {}

bool ReplacingFile::succeeded(std::optional<Failure> failure) {
  return !failure || fail(std::move(*failure));
}

bool ReplacingFile::write(const std::uint8_t* bytes, std::size_t count) {
  if (!succeeded(writeBytes(bytes, count))) {
    return false;
  }
  written_ += count;
  // Takes the running total: two writes of 10 bytes report 10, then 20.
  flush_.written(written_);
  return true;
}

bool ReplacingFile::makeWhole() {
  if (finished_ || whole_) {
    return failure().empty();
  }
  const bool flushed = failure().empty() && succeeded(flush_.finish()) && succeeded(flushToDisk());
  // Outside the && chain above, so the file is closed even when a flush failed.
  const bool closed = succeeded(closeFile());
  whole_ = flushed && closed;
  if (!whole_) {
    discard();
  }
  return whole_;
}

bool ReplacingFile::close() {
  if (finished_) {
    return failure().empty();
  }
  if (makeWhole() && succeeded(putInPlace())) {
    finished_ = true;
    return true;
  }
  discard();
  return false;
}

bool ReplacingFile::placeUndoably() {
  if (finished_) {
    return failure().empty();
  }
  if (makeWhole() && succeeded(putInPlaceUndoably())) {
    finished_ = true;
    undoable_ = true;
    return true;
  }
  discard();
  return false;
}

std::optional<Failure> ReplacingFile::undoPlacement() {
  // Clearing the flag here means only the first of undo and settle acts.
  return std::exchange(undoable_, false) ? takeBackPlacement() : std::nullopt;
}

std::optional<Failure> ReplacingFile::settlePlacement() {
  return std::exchange(undoable_, false) ? dropReplaced() : std::nullopt;
}

void ReplacingFile::discard() {
  if (finished_) {
    return;
  }
  // The flush callback uses the file's handle, so it finishes before removeFile() closes that.
  flush_.finish();
  removeFile();
  finished_ = true;
}

}  // namespace vantrel
