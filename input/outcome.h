// How a step of a conversion ended, so that every caller can say why it failed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace vantrel {

enum class OutcomeKind : std::uint8_t {
  Done,
  // A .tmot recording whose settings do not fit the file.
  NoSettings,
  // The output items describe no record that can be read, or one with nothing to draw.
  NoRecordLayout,
  // No sensor, or no frame in which every sensor has a record.
  NoCompleteFrame,
  // The caller's progress hook asked to stop.
  Stopped,
  OutOfMemory,
  // A file could not be read or written; the reason is the system's.
  FileFailure,
};

struct Outcome {
  Outcome() = default;
  Outcome(OutcomeKind what, std::string why = {}) : kind(what), reason(std::move(why)) {}

  OutcomeKind kind = OutcomeKind::Done;
  // The system's words for a file failure ("No space left on device").
  std::string reason;

  bool done() const { return kind == OutcomeKind::Done; }
  explicit operator bool() const { return done(); }
};

}  // namespace vantrel
