/*
 * Runs the conversion's decoding and stores what it finds. tryProcess() sets the run up, needs a
 * record layout before it decodes, and turns memory running out into an outcome. process() gives
 * the same run as a bool and throws.
 */
#include <new>

#include "conversion/c3d_stream.h"
#include "input/decoding.h"
#include "input/plausibility.h"

namespace vantrel {

bool C3DStream::process(bool degrees, bool inches, float rate) {
  const Outcome outcome = tryProcess(degrees, inches, rate);
  if (outcome.kind == OutcomeKind::OutOfMemory) {
    throw std::bad_alloc();
  }
  return outcome.done();
}

Outcome C3DStream::tryProcess(bool degrees, bool inches, float rate) {
  beginProcessing(degrees, inches, rate);
  if (!buildRecordLayout()) {
    return {OutcomeKind::NoRecordLayout};
  }
  try {
    const Outcome decoded = decode();
    if (decoded.done()) {
      // Only a finished decoding gets here. The warnings come last, so they judge the settings
      // with the findings and this frame rate stored.
      frameRate = processedFrameRate(trackerCode, frameRate, sensorCount);
      checkSettings();
    }
    return decoded;
  } catch (const std::bad_alloc&) {
    clearResults();
    return {OutcomeKind::OutOfMemory};
  }
}

bool C3DStream::buildRecordLayout() {
  const std::optional<RecordLayout> layout = recordLayoutFor(trackerCode, outputItems, streamBytes);
  if (layout) {
    recordLayout = *layout;
  }
  return layout.has_value();
}

bool C3DStream::decodeSamples() {
  return decode().done();
}

// A stopped decoding leaves the converter as processing began it.
Outcome C3DStream::decode() {
  // Decoding fills this local object, so a stopped run has stored no findings.
  Analysis found = analysis();
  const Outcome outcome = decodeRecords(stream(), found, forcedAnglesInDegrees, progress);
  if (outcome.kind == OutcomeKind::Stopped) {
    clearResults();
  } else {
    // Outcomes other than Stopped come here too, failures included.
    takeFindings(found);
  }
  return outcome;
}

void C3DStream::checkSettings() {
  const Analysis settled = analysis();
  warnings = plausibilityWarnings(checkPlausibility(stream(), settled), settled);
}

bool isRecordStart(const C3DStream& converter, RecordLayout& layout) {
  return isRecordStartIn(converter.stream(), layout);
}

}  // namespace vantrel
