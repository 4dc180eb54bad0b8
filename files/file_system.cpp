/*
 * Holds what the file systems share: errno as a failure, the input buffer, and closing several
 * outputs as one save. closeTogether() makes the files whole, places them in order, then lets go
 * of what they replaced. A failed placement undoes the earlier ones.
 */
#include "files/file_system.h"

#include <system_error>

#include "files/ending_held.h"

namespace vantrel {

Failure systemFailure(int error) {
  return {std::generic_category().message(error), error};
}

// The bytes come from the member source_, since the parameter is already moved from; source_ must
// therefore stay declared before bytes_.
InputBuffer::InputBuffer(std::unique_ptr<InputSource> source, FileIdentity identity)
    : source_(std::move(source)), bytes_(source_->bytes()), identity_(identity) {}

std::optional<Failure> InputBuffer::damage() const {
  return source_ ? source_->damage() : std::nullopt;
}

bool OutputFile::fail(Failure failure) {
  if (failure_.empty()) {
    failure_ = std::move(failure.reason);
  }
  return false;
}

namespace {

constexpr std::string_view kEndingReason = "The program is ending";

ClosedTogether failedAt(std::size_t failed, std::string reason) {
  return {.failed = failed, .reason = std::move(reason), .notPutBack = {}, .leftBehind = {}};
}

// Takes back, newest first, the files before `failed` that were put in place.
ClosedTogether takeBack(std::span<OutputFile* const> files, std::size_t failed) {
  ClosedTogether closed = failedAt(failed, files[failed]->failure());
  // With `failed` at 2, this undoes file 1, then file 0; the failed file itself is not undone
  // here.
  for (std::size_t i = failed; i-- > 0;) {
    if (std::optional<Failure> kept = files[i]->undoPlacement()) {
      closed.notPutBack.emplace_back(i, std::move(*kept));
    }
  }
  return closed;
}

}  // namespace

ClosedTogether closeTogether(std::span<OutputFile* const> files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i]->makeWhole()) {
      return failedAt(i, files[i]->failure());
    }
  }
  // One file alone replaces its target in one step, as every save does.
  if (files.size() == 1) {
    return files[0]->close() ? ClosedTogether{} : failedAt(0, files[0]->failure());
  }
  // Lives until the return, so taking back and settling are covered as well as placing.
  const EndingHeld ending;
  if (!ending.held()) {
    return failedAt(0, std::string(kEndingReason));
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i]->placeUndoably()) {
      return takeBack(files, i);
    }
  }
  ClosedTogether closed;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // What is left behind is only reported: `failed` stays empty, as the new files are in place.
    if (std::optional<Failure> left = files[i]->settlePlacement()) {
      closed.leftBehind.emplace_back(i, std::move(*left));
    }
  }
  return closed;
}

}  // namespace vantrel
